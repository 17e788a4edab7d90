/*
 * Parses and writes BMP files. ReadLayout checks the file header and the info header and stores
 * what they say in a BmpLayout; it compares every palette and pixel range with the file length
 * before any pixel is touched. ReadBmp then fills a 32-bit QImage using a palette, bit-field
 * masks, plain BGR bytes or a run-length decoder. ReadBmpSize runs only the layout step on a
 * header prefix and turns its exceptions into no size. WriteBmp writes an uncompressed 24-bit
 * bottom-up file with a 40-byte info header.
 */
#include "platform/image/PictureFile.h"

#include "platform/ui/sysutils/SysUtils.h"

#include <QtEndian>

#include <array>
#include <bit>
#include <cstring>

namespace {

// The header holds the "BM" signature, the file size, reserved words and the pixel offset, which
// is read at byte 10.
constexpr qint64 kBmpFileHeaderSize = 14;
constexpr quint32 BI_RGB = 0;
constexpr quint32 BI_RLE8 = 1;
constexpr quint32 BI_RLE4 = 2;
constexpr quint32 BI_BITFIELDS = 3;
constexpr quint32 BI_ALPHABITFIELDS = 6;

[[noreturn]] void Fail(const QString &reason)
{
    throw Exception(reason);
}

// The caller must make sure that offset and the byte after it lie inside bytes.
quint16 Read16(const QByteArray &bytes, qint64 offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

quint32 Read32(const QByteArray &bytes, qint64 offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// One colour channel of a bit-field pixel, widened or narrowed to 8 bits.
struct Channel
{
    quint32 mask = 0;
    int shift = 0;
    int bits = 0;

    // shift is the position of the lowest set bit and bits is the number of set bits; a zero mask
    // leaves both at 0, and the channel then reads as 0.
    explicit Channel(quint32 channelMask = 0) : mask(channelMask)
    {
        if (mask == 0)
            return;
        shift = std::countr_zero(mask);
        bits = std::popcount(mask);
    }

    int Value(quint32 pixel) const
    {
        if (bits == 0)
            return 0;
        const quint32 value = (pixel & mask) >> shift;
        // Channels of 8 or more bits keep their top 8 bits. Narrower ones are scaled so that their
        // maximum becomes 255: with 5 bits, 31 gives 255 and 16 gives 16 * 255 / 31 = 131.
        if (bits >= 8)
            return int(value >> (bits - 8));
        return int(value * 255 / ((1u << bits) - 1));
    }
};

// Where and how the pixels are stored. height is always positive and topDown gives the row order;
// stride is one stored row padded to a multiple of 4 bytes.
struct BmpLayout
{
    qint64 width = 0;
    qint64 height = 0;
    bool topDown = false;
    int bitCount = 0;
    quint32 compression = BI_RGB;
    std::array<quint32, 3> masks{};
    qint64 paletteOffset = 0;
    int paletteEntries = 0;
    int paletteEntrySize = 4;
    qint64 pixelOffset = 0;
    qint64 stride = 0;
};

// Run-length data counts only with the bit depth it is defined for; RLE8 at 4 bits is not
// run-length data, and ReadInfoHeader refuses it.
bool IsRunLength(const BmpLayout &layout)
{
    return (layout.compression == BI_RLE8 && layout.bitCount == 8)
        || (layout.compression == BI_RLE4 && layout.bitCount == 4);
}

// The info header sizes accepted; the 12-byte core header is handled separately.
bool IsKnownInfoHeaderSize(quint32 size)
{
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// The core header stores 16-bit unsigned sizes, so its pictures are always bottom-up, and its
// palette entries take 3 bytes; only 1, 4, 8 and 24 bits are accepted.
void ReadCoreHeader(const QByteArray &head, BmpLayout &layout)
{
    layout.width = Read16(head, kBmpFileHeaderSize + 4);
    layout.height = Read16(head, kBmpFileHeaderSize + 6);
    layout.bitCount = Read16(head, kBmpFileHeaderSize + 10);
    layout.paletteEntrySize = 3;
    if (layout.bitCount != 1 && layout.bitCount != 4 && layout.bitCount != 8 && layout.bitCount != 24)
        Fail(QStringLiteral("Unsupported BMP bit count %1").arg(layout.bitCount));
    if (layout.bitCount <= 8)
        layout.paletteEntries = 1 << layout.bitCount;
}

void ReadMasks(const QByteArray &head, quint32 headerSize, BmpLayout &layout, qint64 &afterHeader)
{
    // The masks start right after the first 40 header bytes. A larger header holds them itself; a
    // 40-byte header is followed by them.
    qint64 maskOffset = kBmpFileHeaderSize + 40;
    if (headerSize == 40) {
        // Masks follow a plain info header.
        const qint64 maskCount = layout.compression == BI_ALPHABITFIELDS ? 4 : 3;
        // Only three masks are read, so only 12 bytes are checked.
        if (head.size() < maskOffset + 12)
            Fail(QStringLiteral("The BMP file is cut short"));
        // Only after a 40-byte header do the masks move the palette further: 12 bytes, or 16 for
        // BI_ALPHABITFIELDS.
        afterHeader += maskCount * 4;
    }
    for (int channel = 0; channel < 3; ++channel)
        layout.masks[channel] = Read32(head, maskOffset + 4 * channel);
    // With all masks zero every pixel would read as black.
    if ((layout.masks[0] | layout.masks[1] | layout.masks[2]) == 0)
        Fail(QStringLiteral("The BMP file has no colour masks"));
}

void ReadInfoHeader(const QByteArray &head, quint32 headerSize, BmpLayout &layout, qint64 &afterHeader)
{
    // Width and height are signed 32-bit values; a negative height marks top-down rows, and its
    // size is kept.
    layout.width = qint32(Read32(head, kBmpFileHeaderSize + 4));
    const qint64 height = qint32(Read32(head, kBmpFileHeaderSize + 8));
    layout.topDown = height < 0;
    layout.height = height < 0 ? -height : height;
    layout.bitCount = Read16(head, kBmpFileHeaderSize + 14);
    layout.compression = Read32(head, kBmpFileHeaderSize + 16);
    const quint32 colorsUsed = Read32(head, kBmpFileHeaderSize + 32);

    switch (layout.bitCount) {
    case 1:
    case 2:
    case 4:
    case 8:
        if (layout.compression != BI_RGB && !IsRunLength(layout))
            Fail(QStringLiteral("Unsupported BMP compression %1").arg(layout.compression));
        if (IsRunLength(layout) && layout.topDown)
            Fail(QStringLiteral("A run-length BMP picture cannot be stored top-down"));
        // The palette holds 2^bits entries unless colorsUsed names fewer. At 8 bits, colorsUsed 16
        // reads 16 entries, while 0 or 300 reads 256.
        layout.paletteEntries = 1 << layout.bitCount;
        if (colorsUsed != 0 && colorsUsed < quint32(layout.paletteEntries))
            layout.paletteEntries = int(colorsUsed);
        break;
    case 16:
    case 32:
        // Uncompressed 16-bit pixels default to 5-5-5 masks and 32-bit pixels to 8-8-8.
        if (layout.compression == BI_BITFIELDS || layout.compression == BI_ALPHABITFIELDS)
            ReadMasks(head, headerSize, layout, afterHeader);
        else if (layout.compression == BI_RGB && layout.bitCount == 16)
            layout.masks = {0x7C00, 0x03E0, 0x001F};
        else if (layout.compression == BI_RGB)
            layout.masks = {0xFF0000, 0x00FF00, 0x0000FF};
        else
            Fail(QStringLiteral("Unsupported BMP compression %1").arg(layout.compression));
        break;
    case 24:
        if (layout.compression != BI_RGB)
            Fail(QStringLiteral("Unsupported BMP compression %1").arg(layout.compression));
        break;
    default:
        Fail(QStringLiteral("Unsupported BMP bit count %1").arg(layout.bitCount));
    }
}

BmpLayout ReadLayout(const QByteArray &head, qint64 fileSize)
{
    // The first 18 bytes hold the file header and the header-size field.
    if (head.size() < kBmpFileHeaderSize + 4 || head[0] != 'B' || head[1] != 'M')
        Fail(QStringLiteral("Not a BMP file"));
    const quint32 headerSize = Read32(head, kBmpFileHeaderSize);
    if (headerSize != 12 && !IsKnownInfoHeaderSize(headerSize))
        Fail(QStringLiteral("Unknown BMP header size %1").arg(headerSize));
    // head may be only a prefix of the file (see ReadBmpSize), so header bytes come from it while
    // the ends of ranges are compared with fileSize.
    if (head.size() < kBmpFileHeaderSize + headerSize)
        Fail(QStringLiteral("The BMP file is cut short"));

    BmpLayout layout;
    qint64 afterHeader = kBmpFileHeaderSize + headerSize;
    if (headerSize == 12)
        ReadCoreHeader(head, layout);
    else
        ReadInfoHeader(head, headerSize, layout, afterHeader);

    if (layout.width <= 0 || layout.height <= 0)
        Fail(QStringLiteral("The BMP file has no pixels"));
    if (!IsPictureSizeAllowed(layout.width, layout.height))
        Fail(QStringLiteral("The BMP picture is too large (%1 x %2)").arg(layout.width).arg(layout.height));

    layout.paletteOffset = afterHeader;
    const qint64 paletteEnd = afterHeader + qint64(layout.paletteEntries) * layout.paletteEntrySize;
    layout.pixelOffset = Read32(head, 10);
    // Rows are padded to 32-bit words: 10 pixels at 24 bits is 240 bits, and (240 + 31) / 32 * 4 =
    // 32 bytes.
    layout.stride = (layout.width * layout.bitCount + 31) / 32 * 4;
    // The last row needs only its own bytes, 30 in the example above, not the padded stride.
    const qint64 lastRowBytes = (layout.width * layout.bitCount + 7) / 8;
    // Runs take as many bytes as they take; the decoder checks them as it goes.
    const qint64 pixelEnd = IsRunLength(layout)
        ? layout.pixelOffset + 2
        : layout.pixelOffset + layout.stride * (layout.height - 1) + lastRowBytes;
    // The pixel offset must not point into the headers, and both the palette and the pixels must
    // end within the file.
    if (paletteEnd > fileSize || layout.pixelOffset < afterHeader || pixelEnd > fileSize)
        Fail(QStringLiteral("The BMP file is cut short"));
    return layout;
}

// The palette is sized for every index the bit count can hold, so ReadIndexedRow never indexes
// past it.
QVector<QRgb> ReadPalette(const QByteArray &file, const BmpLayout &layout)
{
    // Indexes past the stored palette show black.
    QVector<QRgb> palette(1 << layout.bitCount, qRgb(0, 0, 0));
    for (int entry = 0; entry < layout.paletteEntries; ++entry) {
        const auto *bgr = reinterpret_cast<const uchar *>(file.constData())
            + layout.paletteOffset + qint64(entry) * layout.paletteEntrySize;
        // Entries are stored blue, green, red; the fourth byte of a 4-byte entry is skipped.
        palette[entry] = qRgb(bgr[2], bgr[1], bgr[0]);
    }
    return palette;
}

void ReadIndexedRow(const uchar *source, QRgb *target, const BmpLayout &layout, const QVector<QRgb> &palette)
{
    const int bits = layout.bitCount;
    const int perByte = 8 / bits;
    const int indexMask = (1 << bits) - 1;
    for (qint64 x = 0; x < layout.width; ++x) {
        // Pixels are packed from the high bits down: at 4 bits, x = 3 lies in byte 1 with shift 8
        // - 4 * 2 = 0, the low nibble.
        const int shift = 8 - bits * (int(x % perByte) + 1);
        target[x] = palette[(source[x / perByte] >> shift) & indexMask];
    }
}

void ReadMaskedRow(const uchar *source, QRgb *target, const BmpLayout &layout, const Channel (&channels)[3])
{
    const int bytes = layout.bitCount / 8;
    for (qint64 x = 0; x < layout.width; ++x) {
        // A 16-bit pixel is two little-endian bytes and a 32-bit pixel is four.
        const quint32 pixel = bytes == 2 ? qFromLittleEndian<quint16>(source + 2 * x)
                                         : qFromLittleEndian<quint32>(source + 4 * x);
        target[x] = qRgb(channels[0].Value(pixel), channels[1].Value(pixel), channels[2].Value(pixel));
    }
}

void ReadBgrRow(const uchar *source, QRgb *target, qint64 width)
{
    for (qint64 x = 0; x < width; ++x, source += 3)
        target[x] = qRgb(source[2], source[1], source[0]);
}

// Run-length data, rows from the bottom: pairs of a count and an index (two
// alternating indexes for 4 bits), or a 0 and an escape: end of row, end of
// picture, a jump, or indexes stored as they are. Pixels the data never
// reaches keep the palette's first colour; runs past a row's end are cut.
class RunLengthReader
{
public:
    RunLengthReader(const QByteArray &file, const BmpLayout &layout, const QVector<QRgb> &palette, QImage &picture)
        : m_data(reinterpret_cast<const uchar *>(file.constData())), m_size(file.size()),
          m_at(layout.pixelOffset), m_layout(layout), m_palette(palette), m_picture(picture)
    {
    }

    // Bytes are taken in pairs. A zero count makes the second byte an escape: 0 for the next row,
    // 1 for the end, 2 for a jump given by two more bytes, and 3 or more for that many stored
    // indexes.
    void Read()
    {
        m_picture.fill(m_palette[0]);
        // Running out of rows ends decoding even without an end-of-picture escape, and so does a
        // jump past the top.
        while (m_y < m_layout.height) {
            const int count = Next();
            const int value = Next();
            if (count > 0)
                Run(count, [&](int index) { return Nibble(value, index); });
            else if (value == 0)
                NextRow();
            else if (value == 1)
                return;
            else if (value == 2)
                Jump();
            else
                Absolute(value);
        }
    }

private:
    int Next()
    {
        // Any read past the end of the file throws instead of reading outside the data.
        if (m_at >= m_size)
            Fail(QStringLiteral("The BMP file is cut short"));
        return m_data[m_at++];
    }

    int Nibble(int byte, int index) const
    {
        if (m_layout.bitCount == 8)
            return byte;
        // In a 4-bit run the two nibbles alternate, high nibble first: count 5 with value 0x12
        // gives 1, 2, 1, 2, 1.
        return index % 2 == 0 ? byte >> 4 : byte & 0x0F;
    }

    template <class IndexAt>
    void Run(int count, IndexAt indexAt)
    {
        for (int index = 0; index < count; ++index, ++m_x)
            if (m_x < m_layout.width)
                Row()[m_x] = m_palette[indexAt(index)];
    }

    // Rows are stored bottom-up, so data row m_y is scan line height - 1 - m_y; Run is reached
    // only after the loop has checked that m_y < height.
    QRgb *Row() { return reinterpret_cast<QRgb *>(m_picture.scanLine(int(m_layout.height - 1 - m_y))); }

    void NextRow()
    {
        m_x = 0;
        ++m_y;
    }

    void Jump()
    {
        // The two bytes move right and up; a jump may leave m_x past the width, and the pixels
        // there are then cut.
        m_x += Next();
        m_y += Next();
    }

    void Absolute(int count)
    {
        // 4-bit indexes take half a byte each, rounded up, so 5 indexes take 3 bytes.
        const int bytes = m_layout.bitCount == 8 ? count : (count + 1) / 2;
        if (m_at + bytes > m_size)
            Fail(QStringLiteral("The BMP file is cut short"));
        const uchar *stored = m_data + m_at;
        Run(count, [&](int index) {
            return m_layout.bitCount == 8 ? stored[index] : Nibble(stored[index / 2], index);
        });
        // Stored indexes are padded to an even number of bytes, so 3 bytes use 4.
        m_at += bytes + bytes % 2;
    }

    const uchar *m_data;
    qint64 m_size;
    qint64 m_at;
    const BmpLayout &m_layout;
    const QVector<QRgb> &m_palette;
    QImage &m_picture;
    qint64 m_x = 0;
    qint64 m_y = 0;
};

} // namespace

// The && order checks both sides against the limit before the 64-bit product of width and height
// is tested.
bool IsPictureSizeAllowed(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide
        && width * height <= kMaxPicturePixels;
}

// Only the leading bytes are compared; JPEG needs its start-of-image marker followed by the 0xFF
// of the next marker.
PictureFormat PictureFormatOfData(const QByteArray &head)
{
    if (head.startsWith("BM"))
        return PictureFormat::Bmp;
    if (head.startsWith("\xFF\xD8\xFF"))
        return PictureFormat::Jpeg;
    return PictureFormat::Unknown;
}

// Only the headers are parsed, head may be a prefix of the file, and any failure gives no size.
std::optional<QSize> ReadBmpSize(const QByteArray &head, qint64 fileSize)
{
    try {
        const BmpLayout layout = ReadLayout(head, fileSize);
        return QSize(int(layout.width), int(layout.height));
    } catch (const Exception &) {
        return std::nullopt;
    }
}

// ReadLayout is given the whole file here, so its range checks cover every palette and
// uncompressed pixel byte read below.
QImage ReadBmp(const QByteArray &file)
{
    const BmpLayout layout = ReadLayout(file, file.size());
    QImage picture(int(layout.width), int(layout.height), QImage::Format_RGB32);
    // A null QImage means the allocation failed.
    if (picture.isNull())
        Fail(QStringLiteral("Out of memory for a %1 x %2 picture").arg(layout.width).arg(layout.height));

    QVector<QRgb> palette;
    if (layout.bitCount <= 8)
        palette = ReadPalette(file, layout);
    // The masks are used only for 16-bit and 32-bit pixels; at other depths they stay zero.
    const Channel channels[3] = {Channel(layout.masks[0]), Channel(layout.masks[1]), Channel(layout.masks[2])};

    if (IsRunLength(layout)) {
        RunLengthReader(file, layout, palette, picture).Read();
        return picture;
    }
    const auto *pixels = reinterpret_cast<const uchar *>(file.constData()) + layout.pixelOffset;
    for (qint64 y = 0; y < layout.height; ++y) {
        // A bottom-up file stores the picture's last row first.
        const qint64 storedRow = layout.topDown ? y : layout.height - 1 - y;
        const uchar *source = pixels + storedRow * layout.stride;
        auto *target = reinterpret_cast<QRgb *>(picture.scanLine(int(y)));
        if (layout.bitCount <= 8)
            ReadIndexedRow(source, target, layout, palette);
        else if (layout.bitCount == 24)
            ReadBgrRow(source, target, layout.width);
        else
            ReadMaskedRow(source, target, layout, channels);
    }
    return picture;
}

QByteArray WriteBmp(const QImage &picture)
{
    // Converted so that every scan line can be read as QRgb values.
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    const qint64 width = source.width();
    const qint64 height = source.height();
    // 24-bit rows are padded to 4 bytes: width 10 gives 30 bytes, rounded up to 32.
    const qint64 stride = (width * 3 + 3) / 4 * 4;
    const qint64 headersSize = kBmpFileHeaderSize + 40;
    // The buffer is zero-filled, so padding bytes and the fields not written below (compression
    // BI_RGB, colour counts) are 0.
    QByteArray file(headersSize + stride * height, '\0');
    auto *bytes = reinterpret_cast<uchar *>(file.data());

    bytes[0] = 'B';
    bytes[1] = 'M';
    // There is no palette, so the pixel offset is the 54 header bytes.
    qToLittleEndian<quint32>(quint32(file.size()), bytes + 2);
    qToLittleEndian<quint32>(quint32(headersSize), bytes + 10);
    uchar *info = bytes + kBmpFileHeaderSize;
    qToLittleEndian<quint32>(40, info);
    qToLittleEndian<qint32>(qint32(width), info + 4);
    qToLittleEndian<qint32>(qint32(height), info + 8);
    // One plane at 24 bits.
    qToLittleEndian<quint16>(1, info + 12);
    qToLittleEndian<quint16>(24, info + 14);
    qToLittleEndian<quint32>(quint32(stride * height), info + 20);
    qToLittleEndian<qint32>(2835, info + 24); // 72 dpi
    qToLittleEndian<qint32>(2835, info + 28);

    for (qint64 y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(source.constScanLine(int(y)));
        // A positive height is written, so rows go bottom-up.
        uchar *target = bytes + headersSize + (height - 1 - y) * stride;
        for (qint64 x = 0; x < width; ++x, target += 3) {
            target[0] = uchar(qBlue(row[x]));
            target[1] = uchar(qGreen(row[x]));
            target[2] = uchar(qRed(row[x]));
        }
    }
    return file;
}
