#include "platform/image/PictureFile.h"

#include "platform/ui/sysutils/SysUtils.h"

#include <QFile>

#include <algorithm>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <jpeglib.h>
#include <jerror.h>

// libjpeg reports fatal errors through a callback that must not return; it
// jumps back to the setjmp of the function that started the work. Those
// functions keep no object with a destructor alive across the jump.

namespace {

struct ErrorManager
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool refused; // by a limit of ours, not for damage
};

[[noreturn]] void OnError(j_common_ptr info)
{
    auto *errors = reinterpret_cast<ErrorManager *>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Damaged data is decoded on as well as it goes, but a file that ends early
// would come out as grey padding: that is an error here.
void OnMessage(j_common_ptr info, int level)
{
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        OnError(info);
}

void InstallErrorManager(jpeg_common_struct &info, ErrorManager &errors)
{
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnError;
    errors.manager.emit_message = OnMessage;
    errors.message[0] = '\0';
    errors.refused = false;
}

[[noreturn]] void Refuse(j_common_ptr info, const char *reason)
{
    auto *errors = reinterpret_cast<ErrorManager *>(info->err);
    std::snprintf(errors->message, JMSG_LENGTH_MAX, "%s", reason);
    errors->refused = true;
    std::longjmp(errors->jump, 1);
}

// Every scan of a progressive file passes over the whole picture again, so a
// small file of a thousand scans costs seconds; cameras write fewer than 20.
void LimitScans(j_common_ptr info)
{
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxProgressiveScans)
        Refuse(info, "The JPEG file has too many scans");
}

// The 8 x 8 blocks a component is coded in when it has a scan of its own:
// its share of the picture, sampled down, rounded up to whole blocks.
qint64 ComponentBlockCount(const jpeg_decompress_struct &info, const jpeg_component_info &component)
{
    const qint64 width = (qint64(info.image_width) * component.h_samp_factor + info.max_h_samp_factor - 1)
        / info.max_h_samp_factor;
    const qint64 height = (qint64(info.image_height) * component.v_samp_factor + info.max_v_samp_factor - 1)
        / info.max_v_samp_factor;
    return ((width + 7) / 8) * ((height + 7) / 8);
}

// Huffman coding spends at least one bit on every 8 x 8 block of every
// component, so data shorter than a byte for 64 blocks of the largest
// component cannot hold the declared picture: refused before the decoder
// allocates for it.
bool HoldsDataForDeclaredSize(const jpeg_decompress_struct &info, size_t dataBytes)
{
    qint64 largestBlockCount = 0;
    for (int index = 0; index < info.num_components; ++index)
        largestBlockCount = std::max(largestBlockCount, ComponentBlockCount(info, info.comp_info[index]));
    return qint64(dataBytes) >= largestBlockCount / kBlocksPerDataByteAtMost;
}

// A progressive file sends the DC of every block of every component before
// any AC, each as a Huffman code of at least one bit; a later scan may skip
// thousands of blocks in one run, the DC scans cannot. Less data than that
// is no whole picture, however little the picture holds.
bool HoldsDataForEveryBlock(const jpeg_decompress_struct &info, size_t dataBytes)
{
    qint64 blockCount = 0;
    for (int index = 0; index < info.num_components; ++index)
        blockCount += ComponentBlockCount(info, info.comp_info[index]);
    return qint64(dataBytes) * 8 >= blockCount;
}

// The data from the first scan up to the end marker: whatever follows the
// marker is not part of the picture. Inside scans a 0xFF byte is always
// followed by 0x00 or a restart marker, so the first end marker found is the
// end of the picture.
size_t DataBytesBeforeEnd(const jpeg_decompress_struct &info)
{
    const JOCTET *data = info.src->next_input_byte;
    const size_t size = info.src->bytes_in_buffer;
    for (size_t index = 0; index + 1 < size; ++index)
        if (data[index] == 0xFF && data[index + 1] == JPEG_EOI)
            return index;
    return size;
}

// What the decoder keeps of the whole picture at once: the coefficients of
// every block, for a progressive file; a sequential one is decoded a band of
// rows at a time. Each component is counted with an MCU to spare each way,
// never below what libjpeg allocates for it.
qint64 WholePictureBytes(const jpeg_decompress_struct &info)
{
    if (!jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&info)))
        return 0;
    qint64 bytes = 0;
    for (int index = 0; index < info.num_components; ++index) {
        const jpeg_component_info &component = info.comp_info[index];
        const qint64 columns = (qint64(info.image_width) * component.h_samp_factor
                                + qint64(info.max_h_samp_factor) * 8 - 1)
            / (qint64(info.max_h_samp_factor) * 8);
        const qint64 rows = (qint64(info.image_height) * component.v_samp_factor
                             + qint64(info.max_v_samp_factor) * 8 - 1)
            / (qint64(info.max_v_samp_factor) * 8);
        bytes += (columns + component.h_samp_factor) * (rows + component.v_samp_factor) * qint64(sizeof(JBLOCK));
    }
    return bytes;
}

// The memory the decoders' whole-picture buffers may hold together. A
// decode waits until its share is free, so a folder of large progressive
// files is decoded one or a few at a time whatever the number of workers.
class DecodeMemory
{
public:
    void Take(qint64 bytes)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_freed.wait(lock, [&] { return m_taken + bytes <= kMaxDecodeMemory; });
        m_taken += bytes;
    }

    void Give(qint64 bytes)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_taken -= bytes;
        }
        m_freed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_freed;
    qint64 m_taken = 0;
};

DecodeMemory &SharedDecodeMemory()
{
    static DecodeMemory memory;
    return memory;
}

// Smallest eighth-scale that keeps the picture at least twice the size it gets
// fitted into the box, so that the linear resample after it still sees every
// source pixel.
unsigned ScaleNumerator(const jpeg_decompress_struct &info, QSize fitBox)
{
    if (fitBox.isEmpty())
        return 8;
    const QSize wanted = QSize(int(info.image_width), int(info.image_height)).scaled(fitBox, Qt::KeepAspectRatio);
    for (unsigned numerator = 1; numerator < 8; ++numerator) {
        const qint64 scaledWidth = (qint64(info.image_width) * numerator + 7) / 8;
        const qint64 scaledHeight = (qint64(info.image_height) * numerator + 7) / 8;
        if (scaledWidth >= 2 * wanted.width() && scaledHeight >= 2 * wanted.height())
            return numerator;
    }
    return 8;
}

// Ink to light, in place, four bytes a pixel. Adobe's programs store the inks
// inverted (0 for full ink), and so do the files that carry their marker.
void CmykRowToRgb(JSAMPROW row, JDIMENSION width, bool inverted)
{
    for (JDIMENSION x = 0; x < width; ++x, row += 4) {
        const int c = inverted ? row[0] : 255 - row[0];
        const int m = inverted ? row[1] : 255 - row[1];
        const int y = inverted ? row[2] : 255 - row[2];
        const int k = inverted ? row[3] : 255 - row[3];
        const QRgb pixel = qRgb(c * k / 255, m * k / 255, y * k / 255);
        std::memcpy(row, &pixel, sizeof pixel);
    }
}

// Besides the whole picture the decoder keeps a few rows of it and its tables.
constexpr qint64 kDecoderWorkingMemory = qint64(16) << 20;

// What the file makes the decoder keep of its whole picture, once checked
// against the limits and against the data the file holds, before anything is
// allocated for it; a failed check jumps to the caller's setjmp as a refusal.
qint64 AffordableWholePictureBytes(jpeg_decompress_struct &info)
{
    const auto common = reinterpret_cast<j_common_ptr>(&info);
    if (!IsPictureSizeAllowed(info.image_width, info.image_height)) {
        char reason[JMSG_LENGTH_MAX];
        std::snprintf(reason, sizeof reason, "The JPEG picture is too large (%u x %u)", info.image_width,
                      info.image_height);
        Refuse(common, reason);
    }
    const size_t dataBytes = DataBytesBeforeEnd(info);
    if (!HoldsDataForDeclaredSize(info, dataBytes))
        Refuse(common, "The JPEG file ends long before its picture");
    const qint64 wholePicture = WholePictureBytes(info);
    if (wholePicture > kMaxDecodeMemory)
        Refuse(common, "The JPEG picture needs too much memory to decode");
    if (wholePicture > 0 && !HoldsDataForEveryBlock(info, dataBytes))
        Refuse(common, "The JPEG file holds too little data for the memory its picture needs");
    return wholePicture;
}

enum class DecodeOutcome { Decoded, Refused, Failed };

struct DecodeRequest
{
    const QByteArray *file;
    QSize fitBox;
    QImage *picture;
    QSize *sourceSize;
};

// The reason is filled in when the file is not decoded; the source size
// once the header has been read.
DecodeOutcome DecodeWithin(const DecodeRequest &request, char *reason, qint64 &memoryTaken)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = LimitScans;
    InstallErrorManager(*reinterpret_cast<jpeg_common_struct *>(&info), errors);
    if (setjmp(errors.jump)) {
        std::snprintf(reason, JMSG_LENGTH_MAX, "%s", errors.message);
        jpeg_destroy_decompress(&info);
        return errors.refused ? DecodeOutcome::Refused : DecodeOutcome::Failed;
    }
    jpeg_create_decompress(&info);
    // A backstop: the decoder refuses rather than grow its buffers past it.
    info.mem->max_memory_to_use = long(kMaxDecodeMemory + kDecoderWorkingMemory);
    info.progress = &progress;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(request.file->constData()),
                 static_cast<unsigned long>(request.file->size()));
    jpeg_read_header(&info, TRUE);
    *request.sourceSize = QSize(int(info.image_width), int(info.image_height));
    const qint64 wholePicture = AffordableWholePictureBytes(info);
    SharedDecodeMemory().Take(wholePicture);
    memoryTaken = wholePicture;
    info.scale_num = ScaleNumerator(info, request.fitBox);
    info.scale_denom = 8;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    jpeg_start_decompress(&info);

    *request.picture = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB32);
    if (request.picture->isNull()) {
        std::snprintf(reason, JMSG_LENGTH_MAX, "Out of memory for a %u x %u picture", info.output_width,
                      info.output_height);
        jpeg_destroy_decompress(&info);
        return DecodeOutcome::Failed;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = request.picture->scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
        if (cmyk)
            CmykRowToRgb(row, info.output_width, info.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return DecodeOutcome::Decoded;
}

DecodeOutcome Decode(const DecodeRequest &request, char *reason)
{
    qint64 memoryTaken = 0;
    const DecodeOutcome outcome = DecodeWithin(request, reason, memoryTaken);
    SharedDecodeMemory().Give(memoryTaken);
    return outcome;
}

struct EncodeRequest
{
    const QImage *picture;
    int quality;
    unsigned char **output;
    unsigned long *outputSize;
};

bool Encode(const EncodeRequest &request, char *reason)
{
    jpeg_compress_struct info;
    ErrorManager errors;
    InstallErrorManager(*reinterpret_cast<jpeg_common_struct *>(&info), errors);
    if (setjmp(errors.jump)) {
        std::snprintf(reason, JMSG_LENGTH_MAX, "%s", errors.message);
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, request.output, request.outputSize);
    info.image_width = JDIMENSION(request.picture->width());
    info.image_height = JDIMENSION(request.picture->height());
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, request.quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto row = const_cast<JSAMPROW>(request.picture->constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

bool ReadHeaderFromFile(std::FILE *stream, QSize *size)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    InstallErrorManager(*reinterpret_cast<jpeg_common_struct *>(&info), errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, stream);
    jpeg_read_header(&info, TRUE);
    // Only these convert to RGB; anything else is left to the decoder to refuse.
    const bool convertible = info.jpeg_color_space == JCS_GRAYSCALE || info.jpeg_color_space == JCS_YCbCr
        || info.jpeg_color_space == JCS_RGB || info.jpeg_color_space == JCS_CMYK
        || info.jpeg_color_space == JCS_YCCK;
    *size = QSize(int(info.image_width), int(info.image_height));
    jpeg_destroy_decompress(&info);
    return convertible;
}

} // namespace

QImage ReadJpeg(const QByteArray &file, QSize fitBox, QSize *sourceSize)
{
    QImage picture;
    QSize size;
    char reason[JMSG_LENGTH_MAX] = {};
    switch (Decode({&file, fitBox, &picture, &size}, reason)) {
    case DecodeOutcome::Decoded:
        break;
    case DecodeOutcome::Refused:
        throw PictureRefused(QString::fromLocal8Bit(reason), size);
    case DecodeOutcome::Failed:
        throw Exception(QString::fromLocal8Bit(reason));
    }
    if (sourceSize)
        *sourceSize = size;
    return picture;
}

std::optional<QSize> ReadJpegSize(const QString &path)
{
    std::FILE *stream = std::fopen(FileNameBytes(path).constData(), "rb");
    if (!stream)
        return std::nullopt;
    const std::optional<QSize> size = ReadJpegSize(stream);
    std::fclose(stream);
    return size;
}

std::optional<QSize> ReadJpegSize(std::FILE *stream)
{
    QSize size;
    if (!ReadHeaderFromFile(stream, &size) || !IsPictureSizeAllowed(size.width(), size.height()))
        return std::nullopt;
    return size;
}

QByteArray WriteJpeg(const QImage &picture, int quality)
{
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    unsigned char *output = nullptr;
    unsigned long outputSize = 0;
    char reason[JMSG_LENGTH_MAX] = {};
    const bool encoded = Encode({&source, quality, &output, &outputSize}, reason);
    QByteArray file;
    if (encoded)
        file = QByteArray(reinterpret_cast<const char *>(output), qsizetype(outputSize));
    std::free(output);
    if (!encoded)
        throw Exception(QString::fromLocal8Bit(reason));
    return file;
}
