/*
 * Tests the image component (TImageEn with its IO and processing parts), PictureSizeFromHeader,
 * ResampleFastLinear and PictureBlock under Qt Test. The helpers in the anonymous namespace build
 * every input by hand, so each expected pixel or size is known in advance. BMP files come in each
 * header, depth and compression layout, with pixels drawn from the eight colour-cube corners.
 * JPEGs come from libjpeg or the cjpeg tool and are then patched in their frame size, scan count
 * or table references. Memory limits are read from Linux's /proc/self/status, either in a forked
 * child for address space or by resetting the resident peak around the work. The cjpeg and djpeg
 * programs must be on the path.
 */
#include "platform/image/ImageEn.h"
#include "platform/image/PictureBlock.h"
#include "platform/image/PictureFile.h"
#include "platform/image/Resample.h"
#include "platform/ui/sysutils/SysUtils.h"
#include "ProgressivePhoto.h"
#include "TestSlowdown.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <array>
#include <cstdio>
#include <functional>
#include <thread>

#include <jpeglib.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The eight corners of the colour cube: exact in every BMP layout.
const std::array<QRgb, 8> Corners = {qRgb(0, 0, 0),     qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(0, 0, 255),
                                     qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(255, 0, 255), qRgb(255, 255, 255)};

// One BMP variant for MakeBmp: headerSize 12 is the core header, 40 the info header and larger
// sizes keep masks at the same offset; compression 0 is plain, 1 and 2 run-length, 3 bit fields;
// topDown stores a negative height. The masks place red, green and blue for 16 and 32 bits even
// when compression is 0, so those rows must match the default layout a reader assumes.
struct BmpLayout
{
    int headerSize = 40;
    int bitCount = 24;
    quint32 compression = 0;
    std::array<quint32, 3> masks{};
    bool topDown = false;
};

// A 1-bit palette shows only two colours, so it cycles through the first two corners. Every other
// depth uses all eight, e.g. 4 bits gives min(8, 16) = 8.
int ColourCount(const BmpLayout &layout)
{
    return layout.bitCount <= 8 ? std::min(8, 1 << layout.bitCount) : 8;
}

// Moves one corner per column and three per row, so neighbouring rows differ: with 8 colours, x =
// 2 and y = 1 give index 5, which is cyan.
int ColourIndexAt(const BmpLayout &layout, int x, int y)
{
    return (x + 3 * y) % ColourCount(layout);
}

QRgb ExpectedPixel(const BmpLayout &layout, int x, int y)
{
    return Corners[ColourIndexAt(layout, x, y)];
}

// Stores in BMP's little-endian order; the caller keeps offset plus two inside bytes.
void Put16(QByteArray &bytes, int offset, quint16 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

void Put32(QByteArray &bytes, int offset, quint32 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

// Each corner has every channel at 0 or 255, so a set channel takes its whole mask and an empty
// one takes nothing. Yellow under 565 masks gives 0xF800 | 0x7E0 = 0xFFE0.
quint32 MaskedPixel(const BmpLayout &layout, QRgb colour)
{
    return (qRed(colour) ? layout.masks[0] : 0) | (qGreen(colour) ? layout.masks[1] : 0)
        | (qBlue(colour) ? layout.masks[2] : 0);
}

// At 8 bits or fewer the palette index is ORed into a zeroed row with the leftmost pixel in the
// high bits: at 4 bits x = 0 shifts by 4 and x = 1 by 0; at 1 bit x = 3 shifts by 4. 24 bits are
// stored blue, green, red; 16 and 32 bits take the masked value.
void PutPixel(QByteArray &row, const BmpLayout &layout, int x, int index)
{
    const QRgb colour = Corners[index];
    const int bits = layout.bitCount;
    if (bits <= 8) {
        const int perByte = 8 / bits;
        row[x / perByte] = char(row[x / perByte] | (index << (8 - bits * (x % perByte + 1))));
    } else if (bits == 24) {
        row[3 * x] = char(qBlue(colour));
        row[3 * x + 1] = char(qGreen(colour));
        row[3 * x + 2] = char(qRed(colour));
    } else if (bits == 16) {
        Put16(row, 2 * x, quint16(MaskedPixel(layout, colour)));
    } else {
        Put32(row, 4 * x, MaskedPixel(layout, colour));
    }
}

// Bottom row first; every row holds runs for its first two pixels, then its
// other pixels stored as they are (padded to an even count of bytes) and an
// end of row; the picture ends with its end marker.
QByteArray RunLengthPixels(const BmpLayout &layout, int width, int height)
{
    // Uses BMP run-length codes: a count and a value repeat that value, 0 and n start n literal
    // pixels, 0,0 ends a row and 0,1 ends the picture.
    const bool fourBits = layout.bitCount == 4;
    QByteArray data;
    for (int y = height - 1; y >= 0; --y) {
        const int first = ColourIndexAt(layout, 0, y);
        const int second = ColourIndexAt(layout, 1, y);
        // Four bits: one run of the two colours alternating.
        data += char(fourBits ? 2 : 1);
        data += char(fourBits ? first << 4 | second : first);
        // Eight bits need one run of a single pixel for each of the two colours.
        if (!fourBits) {
            data += char(1);
            data += char(second);
        }
        // Codes 0,0 to 0,2 are escapes, so a literal run needs at least three pixels, and the
        // width must be at least 5.
        const int stored = width - 2;
        data += char(0);
        data += char(stored);
        QByteArray pixels;
        // At 4 bits two pixels share a byte with the even column high; x starts at 2, so every
        // even x opens a new byte.
        for (int x = 2; x < width; ++x) {
            const int index = ColourIndexAt(layout, x, y);
            if (!fourBits)
                pixels += char(index);
            else if (x % 2 == 0)
                pixels += char(index << 4);
            else
                pixels[pixels.size() - 1] = char(pixels[pixels.size() - 1] | index);
        }
        // Literal runs end on a 16-bit boundary: 13 wide at 8 bits stores 11 bytes plus one pad,
        // while 11 pixels at 4 bits take 6 bytes and need none.
        if (pixels.size() % 2)
            pixels += char(0);
        data += pixels;
        data += QByteArray("\0\0", 2);
    }
    return data + QByteArray("\0\1", 2);
}

// A hand-made BMP file whose pixels are ExpectedPixel.
QByteArray MakeBmp(const BmpLayout &layout, int width, int height)
{
    // Laid out field by field at fixed BMP offsets: 2 file size, 10 pixel offset, 14 header size,
    // then the header itself.
    const bool core = layout.headerSize == 12;
    const bool masksAfterHeader = layout.headerSize == 40 && layout.compression == 3;
    const int paletteEntrySize = core ? 3 : 4;
    const int paletteEntries = layout.bitCount <= 8 ? 1 << layout.bitCount : 0;
    // With a 40-byte header at 8 bits this is 14 + 40 + 256 * 4 = 1078; a core header at 24 bits
    // gives 14 + 12 = 26.
    const int pixelOffset = 14 + layout.headerSize + (masksAfterHeader ? 12 : 0) + paletteEntries * paletteEntrySize;
    // Rows round up to whole 32-bit words: 13 wide at 24 bits gives (312 + 31) / 32 * 4 = 40
    // bytes, one of padding; at 1 bit it gives 4 bytes.
    const int stride = (width * layout.bitCount + 31) / 32 * 4;
    // Zero-filled, so planes aside, unset header fields, palette fourth bytes and row padding all
    // stay zero.
    QByteArray file(pixelOffset + stride * height, '\0');
    file[0] = 'B';
    file[1] = 'M';
    Put32(file, 2, quint32(file.size()));
    Put32(file, 10, quint32(pixelOffset));
    Put32(file, 14, quint32(layout.headerSize));
    if (core) {
        // The core header holds 16-bit width and height, then planes and bit count.
        Put16(file, 18, quint16(width));
        Put16(file, 20, quint16(height));
        Put16(file, 22, 1);
        Put16(file, 24, quint16(layout.bitCount));
    } else {
        Put32(file, 18, quint32(width));
        // A negative height tells readers the first stored row is the top one.
        Put32(file, 22, quint32(layout.topDown ? -height : height));
        Put16(file, 26, 1);
        Put16(file, 28, quint16(layout.bitCount));
        Put32(file, 30, layout.compression);
        // Masks go at 54, right after an info header's 40 bytes; for the 124-byte header this
        // lands inside its own mask fields, and only the 40-byte case counts them in the offsets.
        if (layout.compression == 3)
            for (int channel = 0; channel < 3; ++channel)
                Put32(file, 54 + 4 * channel, layout.masks[channel]);
    }
    const int paletteOffset = 14 + layout.headerSize + (masksAfterHeader ? 12 : 0);
    // Entries beyond eight repeat the corners, yet only the first eight are referenced, since
    // ColourIndexAt stays below 8.
    for (int entry = 0; entry < paletteEntries; ++entry) {
        const QRgb colour = Corners[entry % 8];
        const int at = paletteOffset + entry * paletteEntrySize;
        file[at] = char(qBlue(colour));
        file[at + 1] = char(qGreen(colour));
        file[at + 2] = char(qRed(colour));
    }
    // Run-length pixels have no fixed stride, so the zeroed area is dropped, the encoded bytes
    // appended and the size field rewritten to the new length.
    if (layout.compression == 1 || layout.compression == 2) {
        file.truncate(pixelOffset);
        file += RunLengthPixels(layout, width, height);
        Put32(file, 2, quint32(file.size()));
        return file;
    }
    for (int y = 0; y < height; ++y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < width; ++x)
            PutPixel(row, layout, x, ColourIndexAt(layout, x, y));
        // Bottom-up files store the picture's last row first, so y = 0 goes to the final stride.
        const int storedRow = layout.topDown ? y : height - 1 - y;
        file.replace(pixelOffset + storedRow * stride, stride, row);
    }
    return file;
}

// qFatal ends the whole run when the file cannot be opened or is written short, so no test goes on
// with a missing input.
QString WriteFile(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Red grows left to right, green top to bottom, blue stays 128; the integer division keeps the
// last column below 255, e.g. width 37 gives 36 * 255 / 37 = 248.
QImage Gradient(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 128));
    return picture;
}

// Walks the first picture's size only, so callers pass pictures whose sizes they have checked or
// know to match. A result of 0 means every channel is equal.
int LargestChannelDifference(const QImage &first, const QImage &second)
{
    int largest = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x) {
            const QRgb a = first.pixel(x, y);
            const QRgb b = second.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                std::abs(qBlue(a) - qBlue(b))});
        }
    return largest;
}

// Encodes through WriteJpeg at quality 80, the quality the round-trip test expects from saves.
QByteArray JpegOf(const QImage &picture)
{
    return WriteJpeg(picture, 80);
}

// The inks of the picture, black drawn out as far as it goes.
QByteArray CmykOf(const QImage &picture, bool inverted)
{
    QByteArray inks;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            // The strongest channel sets black, and the floor of 1 keeps pure black from dividing
            // by zero. For (200, 100, 50) light is 200, giving inks 0, 127, 191 and 55; for (0, 0,
            // 0) they are 255, 255, 255 and 254.
            const int light = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel), 1});
            for (const int ink : {255 * (light - qRed(pixel)) / light, 255 * (light - qGreen(pixel)) / light,
                                  255 * (light - qBlue(pixel)) / light, 255 - light})
                inks += char(inverted ? 255 - ink : ink);
        }
    return inks;
}

// A CMYK JPEG as print programs write it: stored as CMYK or YCCK; with
// Adobe's marker the inks are stored inverted, as Adobe's programs do.
QByteArray InkJpeg(const QImage &picture, J_COLOR_SPACE stored, bool adobe)
{
    // With Adobe's marker every ink is stored as 255 minus itself.
    const QByteArray inks = CmykOf(picture, adobe);
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // libjpeg's standard error manager ends the process on a fatal error, so no failure returns
    // here.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *output = nullptr;
    unsigned long outputSize = 0;
    // jpeg_mem_dest allocates and grows the output buffer itself; it is copied and released with
    // std::free once compression finishes.
    jpeg_mem_dest(&info, &output, &outputSize);
    info.image_width = JDIMENSION(picture.width());
    info.image_height = JDIMENSION(picture.height());
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    // Defaults must come first, as jpeg_set_defaults picks a stored colour space from
    // in_color_space that jpeg_set_colorspace then overrides.
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, stored);
    // Set after jpeg_set_colorspace, which switches the Adobe marker on by itself for CMYK and
    // YCCK; otherwise plain CMYK could not be written without it.
    info.write_Adobe_marker = adobe;
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Rows are taken straight from inks at width * 4 bytes each; the cast drops const because
        // libjpeg's row type is not const, and it only reads from it.
        auto row = reinterpret_cast<JSAMPROW>(const_cast<char *>(inks.constData()))
            + qsizetype(info.next_scanline) * picture.width() * 4;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray file(reinterpret_cast<const char *>(output), qsizetype(outputSize));
    std::free(output);
    return file;
}

// A JPEG whose frame header (sequential or progressive) claims another size.
QByteArray WithFrameSize(QByteArray jpeg, int width, int height)
{
    const int sequential = jpeg.indexOf("\xFF\xC0");
    const int frame = sequential >= 0 ? sequential : jpeg.indexOf("\xFF\xC2");
    // A frame header has the marker, a 2-byte length and a precision byte, then height at +5 and
    // width at +7 in big-endian order. Only the claim changes; the scan data still encodes the
    // real size.
    qToBigEndian(quint16(height), jpeg.data() + frame + 5);
    qToBigEndian(quint16(width), jpeg.data() + frame + 7);
    return jpeg;
}

// A progressive JPEG by libjpeg's own cjpeg (10 scans); with extraScans its
// last scan comes again that many times, which libjpeg decodes with a warning.
QByteArray ProgressiveJpeg(const QTemporaryDir &folder, int extraScans, const QImage &picture = Gradient(64, 48),
                           const QStringList &options = {})
{
    // The picture goes to cjpeg as a BMP, and cjpeg writes it with its default progressive script.
    const QString source = WriteFile(folder, QStringLiteral("source.bmp"), WriteBmp(picture));
    const QString output = folder.filePath(QStringLiteral("progressive.jpg"));
    if (QProcess::execute(QStringLiteral("cjpeg"), QStringList{QStringLiteral("-progressive")} + options
                                                       + QStringList{QStringLiteral("-outfile"), output, source})
        != 0)
        qFatal("cjpeg failed");
    QFile file(output);
    QByteArray jpeg = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const QByteArray endOfImage("\xFF\xD9");
    // The final scan runs from the last start-of-scan marker up to, but not including, the 2-byte
    // end marker.
    const QByteArray lastScan = jpeg.mid(jpeg.lastIndexOf("\xFF\xDA")).chopped(2);
    // The file loses its end marker, gets the copies and takes the marker back: extraScans 90
    // gives 10 + 90 = 100 scans.
    return jpeg.chopped(2) + lastScan.repeated(extraScans) + endOfImage;
}

qint64 StatusKilobytes(const char *field)
{
    // Lines read like "VmPeak:   123456 kB": the text after the field is trimmed and its first
    // word parsed, giving kilobytes. A missing file or field gives 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

qint64 PeakAddressSpace()
{
    return StatusKilobytes("VmPeak:") * 1024;
}

// Megabytes of address space a load adds at its peak (untouched allocations
// count too), measured in a child process that starts from this one's size.
int LoadPeakGrowthMegabytes(const QString &path)
{
    // A process's peak only ever rises, so earlier loads would hide this one; the forked child
    // measures from its own starting point and leaves the test process untouched.
    const pid_t child = fork();
    if (child == 0) {
        const qint64 before = PeakAddressSpace();
        try {
            TImageEn image;
            image.GetImageEnIO()->LoadFromFile(path);
        } catch (const Exception &) {
        }
        // An exit status holds 8 bits, so growth caps at 255 MB. _exit skips destructors and exit
        // handlers of the copied process state, and refused loads are caught so they report too.
        _exit(int(std::min<qint64>(255, (PeakAddressSpace() - before) >> 20)));
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child that crashed or was killed reports 255, which fails any limit a test sets.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

// Megabytes of resident memory that work adds at its peak.
int ResidentPeakGrowthMegabytes(const std::function<void()> &work)
{
    // On Linux, writing 5 to clear_refs resets VmHWM, the resident peak, to the current resident
    // size; if this fails the run stops, since the measure would mean nothing.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        qFatal("cannot reset the resident peak");
    clear.close();
    const qint64 before = StatusKilobytes("VmRSS:");
    work();
    // The peak minus the starting size in kilobytes, shifted by 10 into megabytes.
    return int((StatusKilobytes("VmHWM:") - before) >> 10);
}

// A JPEG whose first component names a quantisation table the file never
// defines: every header parses, the decoder refuses it.
QByteArray WithoutQuantisationTable(QByteArray jpeg)
{
    const int frame = jpeg.indexOf("\xFF\xC0");
    // Offset 12 from the frame marker is past length, precision, height, width and component
    // count, then the first component's id and sampling, landing on its quantisation table number.
    jpeg[frame + 12] = char(3);
    return jpeg;
}

// Saves the picture through the component and gives back the bytes on disk.
QByteArray SavedBytes(const QImage &picture, const QString &path)
{
    // Returns empty bytes when the save left no readable file.
    TImageEn image;
    image.SetBitmap(picture);
    image.GetImageEnIO()->SaveToFile(path);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// QTEST_MAIN runs each private slot as a test; a slot ending in _data fills the rows its namesake
// runs once each.
class TestImageEn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsEveryBmpLayout_data();
    void readsEveryBmpLayout();
    void bmpRoundTripIsExactAndReadableByQt();
    void jpegRoundTripUsesQuality80AndDecodesWithDjpeg();
    void reducedJpegLoadKeepsStoredSize();
    void readsInkJpegs_data();
    void readsInkJpegs();
    void brokenFilesRaiseWithoutCrash_data();
    void brokenFilesRaiseWithoutCrash();
    void headerSizeIsTheDecodersSize_data();
    void headerSizeIsTheDecodersSize();
    void costlyFilesAreRefusedCheaply_data();
    void costlyFilesAreRefusedCheaply();
    void largeProgressivePhotosDecodeInTurn();
    void flatProgressivePhotosDecode_data();
    void flatProgressivePhotosDecode();
    void resampleDerivesMissingSide_data();
    void resampleDerivesMissingSide();
    void fastLinearKeepsFlatColoursAndOrder();
    void saveToUnwritablePlaceRaises();
    void pictureBlockCopiesOutliveTheBlock();
};

// Masks matter only for 16 and 32 bits; in the plain rows they give the default layout a reader
// must assume, since no masks are stored.
void TestImageEn::readsEveryBmpLayout_data()
{
    QTest::addColumn<int>("headerSize");
    QTest::addColumn<int>("bitCount");
    QTest::addColumn<int>("compression");
    QTest::addColumn<quint32>("redMask");
    QTest::addColumn<quint32>("greenMask");
    QTest::addColumn<quint32>("blueMask");
    QTest::addColumn<bool>("topDown");

    QTest::newRow("24 bottom-up") << 40 << 24 << 0 << 0u << 0u << 0u << false;
    QTest::newRow("24 top-down") << 40 << 24 << 0 << 0u << 0u << 0u << true;
    QTest::newRow("32 plain") << 40 << 32 << 0 << 0xFF0000u << 0xFF00u << 0xFFu << false;
    QTest::newRow("32 bit fields, odd order") << 40 << 32 << 3 << 0xFF00u << 0xFF000000u << 0xFF0000u << false;
    QTest::newRow("32 bit fields, V5 header") << 124 << 32 << 3 << 0xFF0000u << 0xFF00u << 0xFFu << true;
    QTest::newRow("16 plain 555") << 40 << 16 << 0 << 0x7C00u << 0x3E0u << 0x1Fu << false;
    QTest::newRow("16 bit fields 565") << 40 << 16 << 3 << 0xF800u << 0x7E0u << 0x1Fu << false;
    QTest::newRow("8 palette") << 40 << 8 << 0 << 0u << 0u << 0u << false;
    QTest::newRow("4 palette top-down") << 40 << 4 << 0 << 0u << 0u << 0u << true;
    QTest::newRow("1 palette") << 40 << 1 << 0 << 0u << 0u << 0u << false;
    QTest::newRow("core header 8") << 12 << 8 << 0 << 0u << 0u << 0u << false;
    QTest::newRow("core header 24") << 12 << 24 << 0 << 0u << 0u << 0u << false;
    QTest::newRow("8 run-length") << 40 << 8 << 1 << 0u << 0u << 0u << false;
    QTest::newRow("4 run-length") << 40 << 4 << 2 << 0u << 0u << 0u << false;
}

void TestImageEn::readsEveryBmpLayout()
{
    QFETCH(int, headerSize);
    QFETCH(int, bitCount);
    QFETCH(int, compression);
    QFETCH(quint32, redMask);
    QFETCH(quint32, greenMask);
    QFETCH(quint32, blueMask);
    QFETCH(bool, topDown);
    // Compression goes in as an int column and converts here to the quint32 field.
    const BmpLayout layout{headerSize, bitCount, quint32(compression), {redMask, greenMask, blueMask}, topDown};
    // 13 wide: every row needs padding in every layout.
    const int width = 13;
    const int height = 5;
    QTemporaryDir folder;
    const QString path = WriteFile(folder, QStringLiteral("picture.bmp"), MakeBmp(layout, width, height));

    TImageEn image;
    // Each pixel is compared as a QColor, and the header-only size must agree with the decoded
    // size.
    image.GetImageEnIO()->LoadFromFile(path);
    QCOMPARE(image.Width(), width);
    QCOMPARE(image.Height(), height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            QCOMPARE(QColor(image.GetBitmap().pixel(x, y)), QColor(ExpectedPixel(layout, x, y)));
    QCOMPARE(PictureSizeFromHeader(path), QSize(width, height));
}

void TestImageEn::bmpRoundTripIsExactAndReadableByQt()
{
    QTemporaryDir folder;
    // A space, a dollar sign, quotes and an upper-case extension must all go through to the file
    // system unchanged.
    const QString path = folder.filePath(QStringLiteral("Round Trip $'x'.BMP"));
    const QImage original = Gradient(37, 21);
    const QByteArray bytes = SavedBytes(original, path);
    QVERIFY(!bytes.isEmpty());
    // The bit count at offset 28 must be 24, and the size at offset 2 must match the bytes
    // written.
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 28), quint16(24));
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 2), quint32(bytes.size()));

    // Qt's own BMP reader is an independent check that the saved file follows the format.
    QImageReader qtReader(path, "bmp");
    const QImage readByQt = qtReader.read();
    QCOMPARE(readByQt.size(), original.size());
    QCOMPARE(LargestChannelDifference(readByQt, original), 0);

    TImageEn loaded;
    loaded.GetImageEnIO()->LoadFromFile(path);
    QCOMPARE(LargestChannelDifference(loaded.GetBitmap(), original), 0);
}

void TestImageEn::jpegRoundTripUsesQuality80AndDecodesWithDjpeg()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("photo.jpg"));
    const QImage original = Gradient(160, 90);
    const QByteArray bytes = SavedBytes(original, path);

    // Quality 80 scales the standard luminance table by 40 %: its first entry 16 becomes 6.
    const int table = bytes.indexOf("\xFF\xDB");
    QVERIFY(table > 0);
    // The DQT marker, 2-byte length and table-id byte come first, so +5 is the first entry of the
    // first table.
    QCOMPARE(int(uchar(bytes[table + 5])), 6);

    QProcess djpeg;
    djpeg.start(QStringLiteral("djpeg"), {QStringLiteral("-bmp"), QStringLiteral("-outfile"),
                                          folder.filePath(QStringLiteral("djpeg.bmp")), path});
    QVERIFY(djpeg.waitForFinished());
    QCOMPARE(djpeg.exitCode(), 0);
    const QImage decodedByDjpeg(folder.filePath(QStringLiteral("djpeg.bmp")), "bmp");
    QCOMPARE(decodedByDjpeg.size(), original.size());
    // djpeg is kept within 12 levels of the source, and the loader within 2 of djpeg, so the
    // loader adds almost nothing to the encoding loss.
    QVERIFY(LargestChannelDifference(decodedByDjpeg, original) < 12);

    TImageEn loaded;
    loaded.GetImageEnIO()->LoadFromFile(path);
    QCOMPARE(loaded.GetBitmap().size(), original.size());
    QVERIFY(LargestChannelDifference(loaded.GetBitmap(), decodedByDjpeg) <= 2);
}

void TestImageEn::reducedJpegLoadKeepsStoredSize()
{
    QTemporaryDir folder;
    const QString path = WriteFile(folder, QStringLiteral("big.jpg"), JpegOf(Gradient(1280, 720)));
    TImageEn image;
    // Fitted into 64 x 64 the picture is 64 x 36: an eighth (160 x 90) still has twice that.
    image.GetImageEnIO()->LoadFromFileForSize(path, QSize(64, 64));
    QCOMPARE(image.GetImageEnIO()->FileWidth(), 1280);
    QCOMPARE(image.GetImageEnIO()->FileHeight(), 720);
    QCOMPARE(image.GetBitmap().size(), QSize(160, 90));

    // Fitted into 400 x 400 the picture is 400 x 225; twice that is 800 x 450, which is exactly
    // 5/8. For 700 x 700, twice the fit exceeds the stored size, so it loads at 1280 x 720.
    image.GetImageEnIO()->LoadFromFileForSize(path, QSize(400, 400));
    QCOMPARE(image.GetBitmap().size(), QSize(800, 450));
    image.GetImageEnIO()->LoadFromFileForSize(path, QSize(700, 700));
    QCOMPARE(image.GetBitmap().size(), QSize(1280, 720));
}

void TestImageEn::readsInkJpegs_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("adobe");

    QTest::newRow("CMYK, Adobe's inverted inks") << int(JCS_CMYK) << true;
    QTest::newRow("YCCK, Adobe's inverted inks") << int(JCS_YCCK) << true;
    QTest::newRow("CMYK, plain inks") << int(JCS_CMYK) << false;
}

void TestImageEn::readsInkJpegs()
{
    QFETCH(int, stored);
    QFETCH(bool, adobe);
    QTemporaryDir folder;
    const QImage original = Gradient(96, 64);
    const QString path =
        WriteFile(folder, QStringLiteral("print.jpg"), InkJpeg(original, J_COLOR_SPACE(stored), adobe));
    // The header size must be readable whatever the stored colour space and marker.
    QCOMPARE(PictureSizeFromHeader(path), QSize(96, 64));

    TImageEn image;
    image.GetImageEnIO()->LoadFromFile(path);
    QCOMPARE(image.GetBitmap().size(), original.size());
    QVERIFY2(LargestChannelDifference(image.GetBitmap(), original) < 16,
             qPrintable(QString::number(LargestChannelDifference(image.GetBitmap(), original))));
    // 96 x 64 fitted into 8 x 8 is about 8 x 5; twice that needs 16 columns, 1/8 gives only 12,
    // and 2/8 gives 24 x 16.
    image.GetImageEnIO()->LoadFromFileForSize(path, QSize(8, 8));
    QCOMPARE(image.GetImageEnIO()->FileWidth(), 96);
    QCOMPARE(image.GetBitmap().size(), QSize(24, 16));
}

void TestImageEn::brokenFilesRaiseWithoutCrash_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // Each broken variant copies a good file and changes one field; {} is the 24-bit bottom-up
    // default.
    const QByteArray bmp = MakeBmp({}, 64, 48);
    QByteArray hugeBmp = bmp;
    Put32(hugeBmp, 18, 30000);
    Put32(hugeBmp, 22, 30000);
    QByteArray tooWideBmp = bmp;
    Put32(tooWideBmp, 18, 100000);
    QByteArray zeroWidthBmp = bmp;
    Put32(zeroWidthBmp, 18, 0);
    const QByteArray rleBmp = MakeBmp({40, 8, 1, {}, false}, 8, 8);
    QByteArray topDownRleBmp = rleBmp;
    // Run-length pixels with a negative height, a combination the format does not allow.
    Put32(topDownRleBmp, 22, quint32(-8));
    QByteArray rle24Bmp = bmp;
    Put32(rle24Bmp, 30, 1);
    // The masks come from {}, so all three are zero.
    QByteArray noMasksBmp = MakeBmp({40, 32, 3, {}, false}, 8, 8);
    QByteArray pixelsPastEnd = bmp;
    // The pixel data would start 10 bytes before the end, far short of 48 rows.
    Put32(pixelsPastEnd, 10, quint32(bmp.size() - 10));
    QByteArray oddBitCount = bmp;
    Put16(oddBitCount, 28, 7);

    const QByteArray jpeg = JpegOf(Gradient(320, 240));
    QByteArray badTables = jpeg;
    // Overwrites the byte right after the first Huffman table segment's length.
    badTables[badTables.indexOf("\xFF\xC4") + 4] = char(0x7F);

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("this is not a picture at all");
    QTest::newRow("bmp magic only") << QByteArray("BM");
    QTest::newRow("bmp header cut") << bmp.left(30);
    QTest::newRow("bmp pixels cut") << bmp.left(bmp.size() - 200);
    QTest::newRow("bmp claims 30000 x 30000") << hugeBmp;
    QTest::newRow("bmp wider than allowed") << tooWideBmp;
    QTest::newRow("bmp zero width") << zeroWidthBmp;
    QTest::newRow("bmp run-length cut short") << rleBmp.left(rleBmp.size() - 12);
    QTest::newRow("bmp run-length top-down") << topDownRleBmp;
    QTest::newRow("bmp run-length of 24 bits") << rle24Bmp;
    QTest::newRow("bmp bit fields without masks") << noMasksBmp;
    QTest::newRow("bmp pixel offset past end") << pixelsPastEnd;
    QTest::newRow("bmp 7 bits") << oddBitCount;
    QTest::newRow("jpeg magic only") << QByteArray("\xFF\xD8\xFF");
    QTest::newRow("jpeg cut in the header") << jpeg.left(100);
    QTest::newRow("jpeg cut in the data") << jpeg.left(jpeg.size() / 2);
    QTest::newRow("jpeg claims 60000 x 60000") << WithFrameSize(jpeg, 60000, 60000);
    QTest::newRow("jpeg bad Huffman table") << badTables;
    QTest::newRow("jpeg without its quantisation table") << WithoutQuantisationTable(jpeg);
}

void TestImageEn::brokenFilesRaiseWithoutCrash()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir folder;
    const QString path = WriteFile(folder, QStringLiteral("broken.jpg"), bytes);
    TImageEn image;
    // A picture is set first, so the last check proves that failed loads leave it as it was.
    image.SetBitmap(Gradient(3, 2));
    QVERIFY_THROWS_EXCEPTION(Exception, image.GetImageEnIO()->LoadFromFile(path));
    QVERIFY_THROWS_EXCEPTION(Exception, image.GetImageEnIO()->LoadFromFileForSize(path, QSize(64, 64)));
    QCOMPARE(image.GetBitmap().size(), QSize(3, 2));
}

void TestImageEn::headerSizeIsTheDecodersSize_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");

    const QByteArray jpeg = JpegOf(Gradient(320, 240));
    QTest::newRow("jpeg") << jpeg << QSize(320, 240);
    // Read up to the first scan only: bytes after the end marker change nothing.
    QTest::newRow("jpeg with bytes after its end") << jpeg + QByteArray(100, 'x') << QSize(320, 240);
    QTest::newRow("bmp") << MakeBmp({}, 320, 240) << QSize(320, 240);
    // Empty bytes mean no file is written at all.
    QTest::newRow("missing") << QByteArray() << QSize();
    QTest::newRow("text") << QByteArray("not a picture") << QSize();
    QTest::newRow("jpeg cut in the header") << jpeg.left(100) << QSize();
    QTest::newRow("bmp pixels cut") << MakeBmp({}, 320, 240).left(1000) << QSize();
}

void TestImageEn::headerSizeIsTheDecodersSize()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QTemporaryDir folder;
    const QString path = bytes.isEmpty() ? folder.filePath(QStringLiteral("missing.jpg"))
                                         : WriteFile(folder, QStringLiteral("picture.jpg"), bytes);
    const std::optional<QSize> fromHeader = PictureSizeFromHeader(path);
    // A size must come from the header exactly when one is expected, and then a full load must
    // produce that same size.
    QCOMPARE(fromHeader.has_value(), size.isValid());
    if (!fromHeader)
        return;
    QCOMPARE(*fromHeader, size);
    TImageEn image;
    image.GetImageEnIO()->LoadFromFile(path);
    QCOMPARE(image.GetBitmap().size(), size);
}

void TestImageEn::costlyFilesAreRefusedCheaply_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("sparseSize");
    QTest::addColumn<bool>("loadable");
    QTest::addColumn<QSize>("refusedAs"); // the declared size a refusal gives; none for a plain failure

    QTemporaryDir folder;
    const QByteArray tiny = JpegOf(Gradient(16, 16));
    const QSize small(64, 48);
    const QSize huge(8192, 8192);
    QTest::newRow("progressive, 10 scans") << ProgressiveJpeg(folder, 0) << qint64(0) << true << QSize();
    QTest::newRow("progressive, 100 scans") << ProgressiveJpeg(folder, 90) << qint64(0) << true << QSize();
    // 91 extra scans make 101, one past the 100 the row above loads.
    QTest::newRow("progressive, 101 scans") << ProgressiveJpeg(folder, 91) << qint64(0) << false << small;
    QTest::newRow("progressive, 1000 scans") << ProgressiveJpeg(folder, 990) << qint64(0) << false << small;
    QTest::newRow("small file declaring 8192 x 8192") << WithFrameSize(tiny, 8192, 8192) << qint64(0) << false
                                                      << huge;
    // 10 scans of a 64 x 48 picture claiming 8192 x 8192, and zeros after
    // its end to pass for the data of that size.
    QTest::newRow("progressive 8192 x 8192, zeros after its end")
        << WithFrameSize(ProgressiveJpeg(folder, 0), 8192, 8192) + QByteArray(17000, '\0') << qint64(0) << false
        << huge;
    QImage noise(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 251, (x * y) % 253, (x ^ y) & 255));
    // Data enough for the size claimed, but its blocks alone would take 384 MB.
    const QByteArray dense = ProgressiveJpeg(folder, 0, noise, {QStringLiteral("-sample"), QStringLiteral("1x1")});
    QTest::newRow("progressive 8192 x 8192 over the memory budget")
        << WithFrameSize(dense, 8192, 8192) << qint64(0) << false << huge;
    // Within the budget in 4:2:0 colour (192 MB of blocks), with a byte of
    // data for fewer than 64 blocks, but tens of kilobytes where a photo of
    // that size holds megabytes.
    const QByteArray denseHalfColour = WithFrameSize(ProgressiveJpeg(folder, 0, noise), 8192, 8192);
    QVERIFY(denseHalfColour.size() > 16 * 1024);
    QTest::newRow("progressive 8192 x 8192 4:2:0, tens of kilobytes") << denseHalfColour << qint64(0) << false
                                                                       << huge;
    // A flat page's one bit a block, but for sixteen rows more than it holds.
    QTest::newRow("flat progressive 6000 x 4000 claiming 4016 rows")
        << WithFrameSize(FlatProgressivePhoto(QSize(6000, 4000), QStringLiteral("2x2")), 6000, 4016) << qint64(0)
        << false << QSize(6000, 4016);
    QTest::newRow("200 MB of no picture") << QByteArray("no picture at all") << (qint64(200) << 20) << false
                                          << QSize();
}

void TestImageEn::costlyFilesAreRefusedCheaply()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, sparseSize);
    QFETCH(bool, loadable);
    QFETCH(QSize, refusedAs);
    QTemporaryDir folder;
    const QString path = WriteFile(folder, QStringLiteral("picture.jpg"), bytes);
    // Resizing extends the file with zeros, giving a large file from a tiny write.
    if (sparseSize > 0)
        QVERIFY(QFile::resize(path, sparseSize));

    TImageEn image;
    try {
        image.GetImageEnIO()->LoadFromFile(path);
        QVERIFY(loadable);
        QCOMPARE(image.GetBitmap().size(), QSize(64, 48));
    } catch (const PictureRefused &refused) {
        QVERIFY2(!loadable, qPrintable(refused.Message()));
        QCOMPARE(refused.DeclaredSize(), refusedAs);
    } catch (const Exception &error) {
        QVERIFY2(!loadable && !refusedAs.isValid(), qPrintable(error.Message()));
    }
    // Every row, loaded or not, must add less than 16 MB of address space at its peak.
    QVERIFY(LoadPeakGrowthMegabytes(path) < 16);
}

// A 6000 x 4000 photo in 4:4:4 colour keeps 138 MB of coefficients while it
// decodes; two asked for at once are decoded one after the other.
void TestImageEn::largeProgressivePhotosDecodeInTurn()
{
    QTemporaryDir folder;
    const QString path =
        WriteFile(folder, QStringLiteral("photo.jpg"), ProgressivePhoto(QSize(6000, 4000), QStringLiteral("1x1")));
    QVERIFY(QFileInfo(path).size() > (qint64(1) << 20));
    // Both images load the same file at once from their own threads.
    std::array<TImageEn, 2> images;
    // Exceptions in the threads are swallowed; a failed load shows up in the size checks after.
    const int growth = ResidentPeakGrowthMegabytes([&] {
        std::array<std::thread, 2> threads;
        for (size_t index = 0; index < threads.size(); ++index)
            threads[index] = std::thread([&, index] {
                try {
                    images[index].GetImageEnIO()->LoadFromFileForSize(path, QSize(64, 64));
                } catch (const Exception &) {
                }
            });
        for (std::thread &thread : threads)
            thread.join();
    });
    for (TImageEn &image : images) {
        QCOMPARE(image.GetImageEnIO()->FileWidth(), 6000);
        // 750 x 500 is the 1/8 scale of 6000 x 4000.
        QCOMPARE(image.GetBitmap().size(), QSize(750, 500));
    }
    if (!UnderAddressSanitizer())
        QVERIFY2(growth < 200, qPrintable(QStringLiteral("%1 MB").arg(growth)));
}

// A blank page or a clear sky compresses to little more than a bit a block,
// yet the decoder keeps the coefficients of every block.
void TestImageEn::flatProgressivePhotosDecode_data()
{
    QTest::addColumn<QString>("sampling");
    QTest::addColumn<qint64>("mostBytes"); // a few hundred over a bit a block
    // 4:2:0 at 6000 x 4000 has 750 x 500 luma blocks plus two of 375 x 250, 562500 in all; one bit
    // each is 70312 bytes. 4:4:4 has 3 * 375000 blocks, giving 140625 bytes.
    QTest::newRow("4:2:0") << QStringLiteral("2x2") << qint64(70312 + 500);
    QTest::newRow("4:4:4") << QStringLiteral("1x1") << qint64(140625 + 500);
}

void TestImageEn::flatProgressivePhotosDecode()
{
    QFETCH(QString, sampling);
    QFETCH(qint64, mostBytes);
    QTemporaryDir folder;
    const QString path =
        WriteFile(folder, QStringLiteral("flat.jpg"), FlatProgressivePhoto(QSize(6000, 4000), sampling));
    QVERIFY(QFileInfo(path).size() > 0 && QFileInfo(path).size() <= mostBytes);
    // djpeg must decode the file fully, output discarded, as a check that the file is valid.
    QCOMPARE(
        QProcess::execute(QStringLiteral("djpeg"), {QStringLiteral("-outfile"), QStringLiteral("/dev/null"), path}), 0);
    TImageEn image;
    image.GetImageEnIO()->LoadFromFileForSize(path, QSize(64, 64));
    QCOMPARE(image.GetImageEnIO()->FileWidth(), 6000);
    const QImage picture = image.GetBitmap();
    QCOMPARE(picture.size(), QSize(750, 500));
    // The corners and the centre must all read mid grey.
    for (const QPoint at : {QPoint(0, 0), QPoint(375, 250), QPoint(749, 499)})
        QCOMPARE(qGray(picture.pixel(at)), 128);
}

void TestImageEn::resampleDerivesMissingSide_data()
{
    QTest::addColumn<QSize>("old");
    QTest::addColumn<int>("newWidth");
    QTest::addColumn<int>("newHeight");
    QTest::addColumn<QSize>("expected");

    QTest::newRow("640 x 480 to width 64") << QSize(640, 480) << 64 << -1 << QSize(64, 48);
    QTest::newRow("480 x 640 to height 64") << QSize(480, 640) << -1 << 64 << QSize(48, 64);
    QTest::newRow("100 x 100") << QSize(100, 100) << 64 << -1 << QSize(64, 64);
    // 30 * 64 / 100 = 19.2, so the height is 19.
    QTest::newRow("100 x 30 drops the fraction") << QSize(100, 30) << 64 << -1 << QSize(64, 19);
    // 10 * 64 / 1000 = 0.64 would round to nothing, but one row is kept.
    QTest::newRow("1000 x 10 keeps one row") << QSize(1000, 10) << 64 << -1 << QSize(64, 1);
    QTest::newRow("10 x 1000 keeps one column") << QSize(10, 1000) << -1 << 64 << QSize(1, 64);
    QTest::newRow("32 x 24 enlarged") << QSize(32, 24) << 64 << -1 << QSize(64, 48);
    QTest::newRow("both sides given") << QSize(640, 480) << 10 << 20 << QSize(10, 20);
}

void TestImageEn::resampleDerivesMissingSide()
{
    QFETCH(QSize, old);
    QFETCH(int, newWidth);
    QFETCH(int, newHeight);
    QFETCH(QSize, expected);
    TImageEn image;
    image.SetBitmap(Gradient(old.width(), old.height()));
    // A side of -1 is derived from the other side and the old aspect ratio.
    image.GetImageEnProc()->Resample(newWidth, newHeight, rfFastLinear);
    QCOMPARE(image.GetBitmap().size(), expected);
}

void TestImageEn::fastLinearKeepsFlatColoursAndOrder()
{
    QImage flat(1000, 700, QImage::Format_RGB32);
    flat.fill(qRgb(12, 200, 99));
    // Thin and 1 x 1 sizes must still give the exact colour with no blending drift.
    for (const QSize size : {QSize(64, 44), QSize(3, 2000), QSize(1, 1)}) {
        const QImage scaled = ResampleFastLinear(flat, size);
        QCOMPARE(scaled.size(), size);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                QCOMPARE(scaled.pixel(x, y), qRgb(12, 200, 99));
    }
    // A left-to-right ramp stays a ramp, reduced or enlarged.
    for (const int width : {7, 64, 900}) {
        // Gradient(255, 10) has red equal to x, so the source runs from 0 to 254 along every row.
        const QImage scaled = ResampleFastLinear(Gradient(255, 10), QSize(width, 4));
        for (int x = 1; x < width; ++x)
            QVERIFY(qRed(scaled.pixel(x, 2)) >= qRed(scaled.pixel(x - 1, 2)));
        QVERIFY(qRed(scaled.pixel(0, 2)) < 40);
        QVERIFY(qRed(scaled.pixel(width - 1, 2)) > 215);
    }
}

void TestImageEn::saveToUnwritablePlaceRaises()
{
    QTemporaryDir folder;
    TImageEn image;
    // An image with no picture cannot be saved.
    QVERIFY_THROWS_EXCEPTION(Exception, image.GetImageEnIO()->SaveToFile(folder.filePath(QStringLiteral("empty.bmp"))));
    image.SetBitmap(Gradient(8, 8));
    QVERIFY_THROWS_EXCEPTION(Exception,
                             image.GetImageEnIO()->SaveToFile(folder.filePath(QStringLiteral("no/such/folder.bmp"))));
    // A .png name also raises.
    QVERIFY_THROWS_EXCEPTION(Exception, image.GetImageEnIO()->SaveToFile(folder.filePath(QStringLiteral("x.png"))));
    // Failed saves must leave no file behind.
    QVERIFY(QDir(folder.path()).isEmpty());
}

void TestImageEn::pictureBlockCopiesOutliveTheBlock()
{
    QList<QImage> originals = {Gradient(64, 64), Gradient(64, 64).mirrored(), Gradient(32, 64)};
    QList<QImage> placed;
    {
        PictureBlock block(QSize(64, 64), 2);
        // The block has 64 x 64 slots; here slots 1 and 0 take same-sized pictures, the 32 x 64
        // one does not fit, and slot 2 is past the end.
        placed << block.Place(1, originals[0]) << block.Place(0, originals[1]) << block.Place(1, originals[2])
               << block.Place(2, originals[0]);
    }
    // The two that fit went into the block and stay readable after it; the
    // one of another size and the one past the end are plain copies.
    originals << originals[0];
    for (qsizetype index = 0; index < placed.size(); ++index) {
        QCOMPARE(placed[index].size(), originals[index].size());
        QCOMPARE(LargestChannelDifference(placed[index], originals[index]), 0);
    }
    // The image moves into a pixmap and the list is cleared, yet the pixels must still match after
    // block and list are both gone.
    QPixmap pixmap = QPixmap::fromImage(std::move(placed[0]));
    placed.clear();
    QCOMPARE(LargestChannelDifference(pixmap.toImage(), originals[0]), 0);
}

QTEST_MAIN(TestImageEn)
#include "test_imageen.moc"
