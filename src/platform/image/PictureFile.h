#pragma once

#include "platform/ui/sysutils/SysUtils.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdio>
#include <optional>

// Readers and writers of the two picture formats the program keeps. Readers
// give RGB32 pictures and raise Exception on anything they cannot vouch for:
// a file cut short, a header that promises more than the file holds, a size
// past the limits below, or data that is no picture at all.

// Larger pictures are refused before anything is allocated for them.
constexpr int kMaxPictureSide = 32767;
constexpr qint64 kMaxPicturePixels = qint64(1) << 26;

bool IsPictureSizeAllowed(qint64 width, qint64 height);

// JPEG files with more scans than this, or with less than a byte of data for
// this many 8 x 8 blocks, are refused before the decoder spends time or memory.
constexpr int kMaxProgressiveScans = 100;
constexpr qint64 kBlocksPerDataByteAtMost = 64;
// The most all JPEG decodes running at once may keep of their whole pictures
// (a progressive file's coefficients, 128 bytes an 8 x 8 block): the largest
// picture allowed fits alone in 4:2:0 colour, and two large ones take turns.
// A file that alone needs more is refused.
constexpr qint64 kMaxDecodeMemory = qint64(200) << 20;
// A picture refused for what its decode would cost (its size, its memory,
// its scans) rather than for damage; its header parsed and gave declaredSize.
class PictureRefused : public Exception
{
public:
    PictureRefused(QString message, QSize declaredSize)
        : Exception(std::move(message)), m_declaredSize(declaredSize)
    {
    }
    QSize DeclaredSize() const { return m_declaredSize; }

private:
    QSize m_declaredSize;
};

enum class PictureFormat { Unknown, Bmp, Jpeg };
PictureFormat PictureFormatOfData(const QByteArray &head);

// BMP: 1, 4, 8 bit palettes, 16, 24 and 32 bit, bottom-up or top-down,
// uncompressed, run-length (4 and 8 bit) or with bit fields.
QImage ReadBmp(const QByteArray &file);
// The size as the header gives it, when the header passes every check that
// ReadBmp makes (so ReadBmp on the same bytes would succeed).
std::optional<QSize> ReadBmpSize(const QByteArray &head, qint64 fileSize);
// The picture as a 24-bit bottom-up BMP file.
QByteArray WriteBmp(const QImage &picture);

// JPEG through libjpeg, grey, colour or ink (CMYK and YCCK). Given the box the picture will be fitted into, the
// decoder may scale down in eighths while decoding, never below twice the
// fitted size; sourceSize receives the size stored in the file. Raises
// PictureRefused for a file over the limits above.
QImage ReadJpeg(const QByteArray &file, QSize fitBox = {}, QSize *sourceSize = nullptr);
// The size the frame header declares, read up to the first scan and no
// further, when the header and its tables parse; whether the data decodes is
// not known from it.
std::optional<QSize> ReadJpegSize(const QString &path);
// The same from an open file, read from where it stands.
std::optional<QSize> ReadJpegSize(std::FILE *stream);
QByteArray WriteJpeg(const QImage &picture, int quality);
