/*
 * Loads, saves and resamples the picture of a TImageEn. A load reads the whole file only after its
 * first bytes show a BMP or JPEG signature. It decodes with ReadBmp or ReadJpeg and only then
 * replaces the held picture and the stored size, wrapping decoder failures in texts that name the
 * file. Saving picks the format from the file suffix and writes through QSaveFile;
 * PictureSizeFromHeader reads only the header.
 */
#include "platform/image/ImageEn.h"

#include "platform/image/PictureFile.h"
#include "platform/image/Resample.h"
#include "platform/ui/sysutils/SysUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <sys/stat.h>

namespace {

// A BMP header with its bit masks and everything before the palette.
constexpr qint64 kHeaderBytes = 256;

// Files larger than the largest picture the readers accept, in the roomiest
// layout (32 bits a pixel) with room for headers, are not read into memory.
constexpr qint64 kMaxPictureFileSize = kMaxPicturePixels * 4 + (qint64(1) << 20);

QString NotAPictureText(const QString &path)
{
    return QStringLiteral("\"%1\" is neither a JPEG nor a BMP picture").arg(path);
}

// The signature is checked before anything more than the header is read.
QByteArray ReadPictureFile(const QString &path)
{
    QFile file;
    if (!OpenForReading(file, path))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    // A file shorter than kHeaderBytes gives what it has; a start that matches neither signature
    // is refused here.
    QByteArray bytes = file.read(kHeaderBytes);
    if (PictureFormatOfData(bytes) == PictureFormat::Unknown)
        throw Exception(NotAPictureText(path));
    const qint64 size = file.size();
    // The size is checked before the buffer grows, so no memory is taken for an oversized file.
    if (size > kMaxPictureFileSize)
        throw Exception(QStringLiteral("\"%1\" is too large for a picture").arg(path));
    const qint64 head = bytes.size();
    // The buffer keeps the header bytes and grows to the file size; the rest of the file is read
    // into its tail.
    bytes.resize(std::max(size, head));
    const qint64 rest = file.read(bytes.data() + head, bytes.size() - head);
    // A short or failed read (-1) shrinks the buffer to what arrived, so the decoder then meets an
    // early end of the data.
    bytes.resize(head + std::max<qint64>(rest, 0));
    return bytes;
}

enum class SaveFormat { Bmp, Jpeg };

// The suffix is compared in lower case; any other suffix throws before anything is written.
SaveFormat SaveFormatOfPath(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("bmp"))
        return SaveFormat::Bmp;
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return SaveFormat::Jpeg;
    throw Exception(QStringLiteral("Unknown picture file type \"%1\"").arg(path));
}

constexpr int kJpegQuality = 80;

} // namespace

void TImageEnIO::LoadFromFile(const QString &path)
{
    LoadFromFileForSize(path, {});
}

void TImageEnIO::LoadFromFileForSize(const QString &path, QSize fitBox)
{
    const QByteArray file = ReadPictureFile(path);
    try {
        // Four bytes are enough for both signatures.
        switch (PictureFormatOfData(file.left(4))) {
        case PictureFormat::Bmp: {
            QImage picture = ReadBmp(file);
            // For BMP the decoded size is the stored size; a JPEG may decode smaller, so its
            // stored size comes back separately.
            m_fileSize = picture.size();
            m_image.SetBitmap(picture);
            return;
        }
        case PictureFormat::Jpeg: {
            QSize stored;
            QImage picture = ReadJpeg(file, fitBox, &stored);
            m_fileSize = stored;
            m_image.SetBitmap(picture);
            return;
        }
        case PictureFormat::Unknown:
            break;
        }
    } catch (const PictureRefused &refused) {
        throw PictureRefused(QStringLiteral("\"%1\" is not read: %2").arg(path, refused.Message()),
                             refused.DeclaredSize());
    } catch (const Exception &error) {
        throw Exception(QStringLiteral("\"%1\" is not a readable picture: %2").arg(path, error.Message()));
    }
    // Reached only when the content matches neither format.
    throw Exception(NotAPictureText(path));
}

void TImageEnIO::SaveToFile(const QString &path)
{
    const QImage &picture = m_image.GetBitmap();
    // A null picture is refused before any file is created.
    if (picture.isNull())
        throw Exception(QStringLiteral("No picture to save to \"%1\"").arg(path));
    // An unknown suffix throws here, before the file is opened.
    const QByteArray bytes = SaveFormatOfPath(path) == SaveFormat::Bmp ? WriteBmp(picture)
                                                                       : WriteJpeg(picture, kJpegQuality);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file that commit puts in place, so a failure leaves the old
    // file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
}

// The filter argument is not used; an empty size from ResampleSize leaves the picture unchanged.
void TImageEnProc::Resample(int newWidth, int newHeight, TResampleFilter)
{
    const QImage &picture = m_image.GetBitmap();
    const QSize size = ResampleSize(picture.size(), newWidth, newHeight);
    if (size.isEmpty())
        return;
    m_image.SetBitmap(ResampleFastLinear(picture, size));
}

std::optional<QSize> PictureSizeFromHeader(const QString &path)
{
    // One opening for both the format and the size: a scan asks this of every picture.
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(
        std::fopen(FileNameBytes(path).constData(), "rb"), std::fclose);
    if (!file)
        return std::nullopt;
    // At most kHeaderBytes are read; a shorter file leaves a shorter head.
    QByteArray head(kHeaderBytes, Qt::Uninitialized);
    head.truncate(qsizetype(std::fread(head.data(), 1, size_t(head.size()), file.get())));
    struct stat status;
    switch (PictureFormatOfData(head)) {
    case PictureFormat::Bmp:
        // The BMP checks compare offsets with the real file length, which is taken from the open
        // file instead of opening it again.
        if (fstat(fileno(file.get()), &status) != 0)
            return std::nullopt;
        return ReadBmpSize(head, qint64(status.st_size));
    case PictureFormat::Jpeg:
        // The JPEG reader parses from the stream itself, so the stream is rewound to its start.
        std::rewind(file.get());
        return ReadJpegSize(file.get());
    case PictureFormat::Unknown:
        break;
    }
    return std::nullopt;
}
