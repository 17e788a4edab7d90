#include "platform/capture/SnapshotWriter.h"

#include "platform/image/PictureFile.h"
#include "platform/ui/sysutils/SysUtils.h"

#include <QSaveFile>

namespace capture {
namespace {

const int kSnapshotJpegQuality = 90;

QByteArray Encode(const QImage &picture, SnapshotFormat format)
{
    try {
        return format == SnapshotFormat::Jpeg ? WriteJpeg(picture, kSnapshotJpegQuality) : WriteBmp(picture);
    } catch (const Exception &error) {
        qWarning("capture: the snapshot could not be encoded: %s", error.what());
        return {};
    }
}

} // namespace

bool WriteSnapshot(const QImage &picture, SnapshotFormat format, const QString &path)
{
    if (picture.isNull() || path.isEmpty())
        return false;
    const QByteArray bytes = Encode(picture, format);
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
