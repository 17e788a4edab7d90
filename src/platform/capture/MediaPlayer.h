#pragma once

#include "platform/GstHandles.h"

#include <QString>

namespace capture {

class FrameStore;

// Opens a media file and stands on its first picture (or plays it), handing the
// pictures to a frame store. Sound is not played.
class MediaPlayer
{
public:
    explicit MediaPlayer(FrameStore &frames);
    ~MediaPlayer();

    MediaPlayer(const MediaPlayer &) = delete;
    MediaPlayer &operator=(const MediaPlayer &) = delete;

    // True once the file stands on its first picture; false for anything without one.
    bool Open(const QString &path, bool startPlaying);
    void Close();
    bool IsOpen() const { return m_pipeline != nullptr; }

private:
    static void OnPadAdded(GstElement *decoder, GstPad *pad, gpointer player);
    static void OnNoMorePads(GstElement *decoder, gpointer player);
    bool WaitForFirstPicture();

    FrameStore &m_frames;
    GstElementPtr m_pipeline;
    GstElementPtr m_sink;
};

} // namespace capture
