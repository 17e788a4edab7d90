#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// The thumbnail cache of a save folder: the pictures behind the file list's
// thumbnail view, kept in "ThumbImage" so that a start need not decode and
// scale every picture again.

QString ThumbnailCacheFolder(const QString &saveFolder);
// Cache folder + "/Thumb" + the file name of path, extension kept: photo.jpg
// is cached as ThumbImage/Thumbphoto.jpg, a BMP file whatever its name says.
QString ThumbnailCachePath(const QString &saveFolder, const QString &path);
// The name of a video's first-frame file: the video's name with ".bmp" in
// place of its extension (so its cache file is "Thumb" + base name + ".bmp").
QString VideoFrameName(const QString &videoPath);

// The size a picture is scaled to: the longer side becomes the box's
// (portrait by height, landscape and square by width), the other derived.
QSize ThumbnailScaledSize(QSize picture, QSize box);
// Where the scaled picture goes on the thumbnail: centred across its shorter
// side, from the top left along its longer one.
QRect ThumbnailPlacement(QSize scaled);

// The background of the thumbnails: the colour of a list's window.
QColor ThumbnailWindowColour();

struct Thumbnail
{
    QImage picture;    // box-sized, the scaled picture on the window colour
    QSize sourceSize;  // the picture's size in its file
};
// Nothing when the file cannot be read as a JPEG or BMP picture; a null
// picture and the size its header declares when it is too costly to decode.
std::optional<Thumbnail> MakeThumbnailPicture(const QString &path, QSize box, const QColor &window);
// The same from a picture in memory (a video's first frame); nothing for a null one.
std::optional<Thumbnail> MakeThumbnailOfPicture(const QImage &picture, QSize box, const QColor &window);

// Writes the cache file (making the cache folder); false when it could not.
bool StoreThumbnail(const QString &saveFolder, const QString &path, const QImage &thumbnail);
// A cached thumbnail as it is stored, and when the cache file was written
// (nanoseconds since the epoch); nothing when the file is missing or is no BMP picture.
std::optional<QImage> LoadCachedThumbnail(const QString &cachePath, qint64 *written = nullptr);

// True when both files exist and later was last written after earlier.
bool IsWrittenAfter(const QString &later, const QString &earlier);
// The picture's size as a decode finds it, or as the header declares it when
// the decode is refused for its cost; 0 x 0 for a file that is no readable
// picture. A cache file written after the picture was made by a decode of
// that very file, so then the header's size stands without one.
QSize PictureFileSize(const QString &path, const QString &cachePath = QString());
// The same when it is known whether a cache file was written after the picture.
QSize PictureFileSize(const QString &path, bool cacheWrittenAfter);
