/*
 * Makes thumbnails, keeps them as BMP files in the save folder's ThumbImage folder, reads them
 * back, and finds a picture's size cheaply. A picture is resampled so that its longer side fits
 * the box, then copied centred onto a box filled with the window colour; the result carries the
 * source size. Cache files are written through a temporary file and a rename.
 */
#include "library/filelist/Thumbnails.h"

#include "platform/image/ImageEn.h"
#include "platform/image/PictureFile.h"
#include "platform/image/Resample.h"
#include "platform/ui/sysutils/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QRandomGenerator>

#include <cstdio>
#include <cstring>

namespace {

// A cache file is a small BMP; anything far larger is not one of ours.
constexpr qint64 kMaxCacheFileSize = qint64(16) << 20;
constexpr QSize kSizeProbeBox(64, 64);

void CopyInto(QImage &target, const QImage &source, QPoint at)
{
    const QImage pixels = source.convertToFormat(QImage::Format_RGB32);
    const QRect area = QRect(at, pixels.size()).intersected(target.rect());
    // Copies only the part that lies inside target, row by row as 4-byte pixels; target must
    // already be RGB32 for these byte offsets to hold.
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::memcpy(target.scanLine(y) + area.left() * 4, pixels.constScanLine(y - at.y()) + (area.left() - at.x()) * 4,
                    size_t(area.width()) * 4);
}

// The picture held by image, stored at source size, scaled onto a thumbnail.
Thumbnail ThumbnailOf(TImageEn &image, QSize source, QSize box, const QColor &window)
{
    const QSize scaled = ThumbnailScaledSize(source, box);
    // The image is resampled in place, so after this it holds the scaled picture and no longer the
    // source.
    image.GetImageEnProc()->Resample(scaled.width(), scaled.height(), rfFastLinear);
    QImage thumbnail(box, QImage::Format_RGB32);
    thumbnail.fill(window);
    CopyInto(thumbnail, image.GetBitmap(), ThumbnailPlacement(scaled).topLeft());
    return Thumbnail{thumbnail, source};
}

// The cache is only a cache: a file is written beside its final name and put
// in place by a rename, without waiting for the disk. One cut short by a crash
// is no BMP picture and is made anew by the next scan. The temporary name is
// short, so that it fits wherever the final name does.
bool ReplaceFile(const QString &path, const QByteArray &bytes)
{
    // The temporary name is a dot, "Thumb", eight hex digits of a random number and ".part". It
    // sits in the final file's folder, so the rename stays within one file system.
    const QString temporary = QFileInfo(path).absolutePath()
        + QStringLiteral("/.Thumb%1.part").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    QFile file(temporary);
    // NewOnly makes the open fail rather than overwrite a file that happens to have the same
    // random name.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    bool written = file.write(bytes) == bytes.size();
    // Closing flushes the buffered bytes, so a write error may only show in error() after the
    // close.
    file.close();
    written = written && file.error() == QFileDevice::NoError;
    if (written && std::rename(QFile::encodeName(temporary).constData(), FileNameBytes(path).constData()) == 0)
        return true;
    QFile::remove(temporary);
    return false;
}

} // namespace

QString ThumbnailCacheFolder(const QString &saveFolder)
{
    return saveFolder + QStringLiteral("/ThumbImage");
}

QString ThumbnailCachePath(const QString &saveFolder, const QString &path)
{
    // Only the file name counts: "<any folder>/a.jpg" gives "<saveFolder>/ThumbImage/Thumba.jpg".
    return ThumbnailCacheFolder(saveFolder) + QStringLiteral("/Thumb") + QFileInfo(path).fileName();
}

QString VideoFrameName(const QString &videoPath)
{
    const QString name = QFileInfo(videoPath).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Drops everything from the last dot: "clip.avi" gives "clip.bmp", and "clip" also gives
    // "clip.bmp".
    return (dot < 0 ? name : name.left(dot)) + QStringLiteral(".bmp");
}

QSize ThumbnailScaledSize(QSize picture, QSize box)
{
    // The longer side is fitted to the box and the other side is passed as -1 to ResampleSize; a
    // square picture is fitted by its width.
    if (picture.width() < picture.height())
        return ResampleSize(picture, -1, box.height());
    return ResampleSize(picture, box.width(), -1);
}

QRect ThumbnailPlacement(QSize scaled)
{
    const int w = scaled.width();
    const int h = scaled.height();
    // Centres along the longer side as if in a square: 64 x 48 gives a rect at (0, 8), since (64 -
    // 48) / 2 = 8.
    if (w >= h)
        return QRect(0, (w - h) / 2, w, h);
    return QRect((h - w) / 2, 0, w, h);
}

QColor ThumbnailWindowColour()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Base);
}

std::optional<Thumbnail> MakeThumbnailPicture(const QString &path, QSize box, const QColor &window)
{
    TImageEn image;
    try {
        image.GetImageEnIO()->LoadFromFileForSize(path, box);
    } catch (const PictureRefused &refused) {
        // A refused picture still yields its declared size, paired with a null picture where the
        // placeholder stands.
        return Thumbnail{QImage(), refused.DeclaredSize()};
    } catch (const Exception &) {
        return std::nullopt;
    }
    // The size passed on is the file's full size, not the size of the reduced decode.
    return ThumbnailOf(image, QSize(image.GetImageEnIO()->FileWidth(), image.GetImageEnIO()->FileHeight()), box,
                       window);
}

std::optional<Thumbnail> MakeThumbnailOfPicture(const QImage &picture, QSize box, const QColor &window)
{
    if (picture.isNull())
        return std::nullopt;
    TImageEn image;
    image.SetBitmap(picture);
    return ThumbnailOf(image, picture.size(), box, window);
}

bool StoreThumbnail(const QString &saveFolder, const QString &path, const QImage &thumbnail)
{
    const QString folder = ThumbnailCacheFolder(saveFolder);
    // A missing folder is made one level deep; if that fails, ReplaceFile cannot open its file and
    // false is returned.
    if (!QFileInfo(folder).isDir())
        QDir().mkdir(folder);
    return ReplaceFile(ThumbnailCachePath(saveFolder, path), WriteBmp(thumbnail));
}

std::optional<QImage> LoadCachedThumbnail(const QString &cachePath, qint64 *written)
{
    FileStatus status;
    const std::optional<QByteArray> bytes = ReadSmallFile(cachePath, kMaxCacheFileSize, status);
    if (!bytes)
        return std::nullopt;
    if (written)
        *written = status.modified;
    try {
        return ReadBmp(*bytes);
    } catch (const Exception &) {
        return std::nullopt;
    }
}

bool IsWrittenAfter(const QString &later, const QString &earlier)
{
    const std::optional<FileStatus> laterFile = ReadFileStatus(later);
    const std::optional<FileStatus> earlierFile = ReadFileStatus(earlier);
    return laterFile && earlierFile && laterFile->isFile && earlierFile->isFile
        && laterFile->modified > earlierFile->modified;
}

QSize PictureFileSize(const QString &path, const QString &cachePath)
{
    return PictureFileSize(path, !cachePath.isEmpty() && IsWrittenAfter(cachePath, path));
}

QSize PictureFileSize(const QString &path, bool cacheWrittenAfter)
{
    // The header is trusted only when the cache is newer than the picture; without a size from the
    // header, the picture is still decoded.
    if (cacheWrittenAfter)
        if (const std::optional<QSize> fromHeader = PictureSizeFromHeader(path))
            return *fromHeader;
    TImageEn image;
    try {
        // Decoded as for a thumbnail: reduced while decoding, every scan read.
        image.GetImageEnIO()->LoadFromFileForSize(path, kSizeProbeBox);
    } catch (const PictureRefused &refused) {
        return refused.DeclaredSize();
    } catch (const Exception &) {
        return {0, 0};
    }
    return {image.GetImageEnIO()->FileWidth(), image.GetImageEnIO()->FileHeight()};
}
