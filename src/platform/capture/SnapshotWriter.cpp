/*
 * Encodes a picture as BMP or JPEG and writes the bytes to a path. A kept snapshot goes through a
 * save file, which takes its name only on commit. A temporary one goes into a new file that is
 * opened exclusively and removed again if writing fails.
 */
#include "platform/capture/SnapshotWriter.h"

#include "platform/image/PictureFile.h"
#include "platform/ui/sysutils/SysUtils.h"

#include <QFile>
#include <QSaveFile>

namespace capture {
namespace {

const int kSnapshotJpegQuality = 90;

QByteArray Encode(const QImage &picture, SnapshotFormat format)
{
    try {
        // An exception from either writer becomes an empty array, and WriteSnapshot treats that as
        // failure.
        return format == SnapshotFormat::Jpeg ? WriteJpeg(picture, kSnapshotJpegQuality) : WriteBmp(picture);
    } catch (const Exception &error) {
        qWarning("capture: the snapshot could not be encoded: %s", error.what());
        return {};
    }
}

bool WriteTemporary(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // NewOnly makes the open fail when the path already exists, so an existing file is never
    // overwritten or removed here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (written && file.error() == QFileDevice::NoError)
        return true;
    file.remove();
    return false;
}

} // namespace

bool WriteSnapshot(const QImage &picture, SnapshotFormat format, const QString &path, SnapshotLife life)
{
    if (picture.isNull() || path.isEmpty())
        return false;
    const QByteArray bytes = Encode(picture, format);
    if (bytes.isEmpty())
        return false;
    if (life == SnapshotLife::Temporary)
        return WriteTemporary(path, bytes);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        // Discards the partial temporary so the file at the target path stays as it was.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace capture
