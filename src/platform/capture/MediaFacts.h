#pragma once

#include <QString>

#include <optional>

namespace capture {

struct MediaFacts
{
    qint64 duration = 0; // 100-nanosecond units
    qint64 frameCount = 0;
    int videoWidth = 0;
    int videoHeight = 0;
    double frameRate = 0;
    int bitRate = 0; // bits per second over the whole file
    int audioChannels = 0;
    int audioSampleRate = 0;
    int audioBits = 0;
    QString videoCodec;
    QString audioCodec;
};

// The facts of a media file that holds a video stream; nothing for anything else.
// GUI thread only: one discoverer serves every call.
std::optional<MediaFacts> ReadMediaFacts(const QString &path);

} // namespace capture
