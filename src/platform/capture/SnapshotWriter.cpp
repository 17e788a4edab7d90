#include "platform/capture/SnapshotWriter.h"

#include <QSaveFile>
#include <QtEndian>

#include <cstdio>
#include <csetjmp>
#include <cstdlib>

#include <jpeglib.h>

namespace capture {
namespace {

void PutLittleEndian32(QByteArray &bytes, int offset, quint32 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

void PutLittleEndian16(QByteArray &bytes, int offset, quint16 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

struct JpegErrorExit
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void OnJpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrorExit *>(info->err)->jump, 1);
}

} // namespace

QByteArray EncodeBmp24(const QImage &picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    const int width = rgb.width();
    const int height = rgb.height();
    const int rowBytes = (width * 3 + 3) & ~3;
    const int headerBytes = 14 + 40;
    QByteArray bytes(headerBytes + rowBytes * height, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutLittleEndian32(bytes, 2, quint32(bytes.size()));
    PutLittleEndian32(bytes, 10, headerBytes);
    PutLittleEndian32(bytes, 14, 40);
    PutLittleEndian32(bytes, 18, quint32(width));
    PutLittleEndian32(bytes, 22, quint32(height));
    PutLittleEndian16(bytes, 26, 1);
    PutLittleEndian16(bytes, 28, 24);
    PutLittleEndian32(bytes, 34, quint32(rowBytes * height));
    PutLittleEndian32(bytes, 38, 2835); // 72 dpi
    PutLittleEndian32(bytes, 42, 2835);
    for (int y = 0; y < height; ++y) {
        const uchar *source = rgb.constScanLine(height - 1 - y);
        auto *target = reinterpret_cast<uchar *>(bytes.data()) + headerBytes + y * rowBytes;
        for (int x = 0; x < width; ++x) {
            target[3 * x] = source[3 * x + 2];
            target[3 * x + 1] = source[3 * x + 1];
            target[3 * x + 2] = source[3 * x];
        }
    }
    return bytes;
}

QByteArray EncodeJpeg(const QImage &picture, int quality)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info{};
    JpegErrorExit errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnJpegError;
    unsigned char *memory = nullptr;
    unsigned long size = 0;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(memory);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &memory, &size);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char *>(memory), qsizetype(size));
    std::free(memory);
    return bytes;
}

bool WriteWholeFile(const QString &path, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace capture
