#pragma once

#include <QImage>
#include <QString>

namespace capture {

enum class SnapshotFormat { Bmp, Jpeg };
// A kept file reaches the disk before it takes its name; a temporary one, which
// its writer deletes a moment later, is not waited for.
enum class SnapshotLife { Kept, Temporary };

// The picture as a 24-bit BMP or a JPEG file, encoded by the image layer's writers.
// True only when the whole file was written; otherwise nothing new is left behind.
bool WriteSnapshot(const QImage &picture, SnapshotFormat format, const QString &path,
                   SnapshotLife life = SnapshotLife::Kept);

} // namespace capture
