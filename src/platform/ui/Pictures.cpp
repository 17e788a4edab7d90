#include "platform/ui/Pictures.h"

#include <QDir>
#include <QHash>
#include <QImage>
#include <QMutex>

namespace {

constexpr char kPictureFolder[] = ":/images";

QString PicturePath(const QString &name)
{
    return QStringLiteral("%1/%2.png").arg(QLatin1String(kPictureFolder), name);
}

// Pictures decoded ahead and not yet asked for, by file name.
struct DecodedPictures
{
    QMutex mutex;
    QHash<QString, QImage> byName;
};

DecodedPictures &Decoded()
{
    static DecodedPictures decoded;
    return decoded;
}

} // namespace

QPixmap Picture(const QString &name)
{
    const QString path = PicturePath(name);
    QImage decoded;
    {
        DecodedPictures &ahead = Decoded();
        const QMutexLocker lock(&ahead.mutex);
        decoded = ahead.byName.take(path);
    }
    return decoded.isNull() ? QPixmap(path) : QPixmap::fromImage(std::move(decoded));
}

QPixmap ImageListPicture(const QString &list, int index)
{
    return Picture(QStringLiteral("%1_%2").arg(list).arg(index, 2, 10, QLatin1Char('0')));
}

void DecodePictures()
{
    const QDir folder{QLatin1String(kPictureFolder)};
    // The largest first: the window's first pictures are small and cheap to
    // read as they are asked for, the large ones are not.
    for (const QString &file : folder.entryList(QDir::Files, QDir::Size)) {
        const QString path = folder.filePath(file);
        QImage picture(path);
        DecodedPictures &ahead = Decoded();
        const QMutexLocker lock(&ahead.mutex);
        ahead.byName.insert(path, std::move(picture));
    }
}
