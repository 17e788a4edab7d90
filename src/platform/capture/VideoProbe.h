#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace capture {

struct VideoProbe
{
    qint64 duration = 0; // 100-nanosecond units, 0 when the file does not tell
    int width = 0;
    int height = 0;
    QImage firstFrame; // only when asked for
};

// Opens a media file once and stands on its first picture: the size of its
// video and its duration, and that picture when withFirstFrame is set. Nothing
// for a file without a picture, nor for a still picture whatever its name.
// Safe on any thread: each call builds and frees a pipeline of its own and
// waits for it at most kVideoProbeBudgetMs.
std::optional<VideoProbe> ProbeVideo(const QString &path, bool withFirstFrame);

// An answer takes a tenth of a second, and a file that cannot be read says so
// as soon. The first opening in a process also loads the demuxers' and
// decoders' plugins, which on a loaded machine took over five seconds; a wait
// cut shorter gave a whole video as one of no length and no picture.
constexpr int kVideoProbeBudgetMs = 10000;

} // namespace capture
