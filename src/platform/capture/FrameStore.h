#pragma once

#include "platform/GstHandles.h"

#include <condition_variable>
#include <functional>
#include <mutex>

namespace capture {

// The latest picture of an appsink. Streaming threads put, the GUI thread takes;
// onNewFrame runs on the streaming thread after each put and may only post.
class FrameStore
{
public:
    explicit FrameStore(std::function<void()> onNewFrame);

    // Feeds the store from the sink's preroll and every sample.
    void Attach(GstElement *appsink);

    GstSamplePtr Latest() const;
    void Clear();

    // Waits until a picture is there or Fail() is called; false on failure or timeout.
    bool WaitForFrame(int timeoutMs);
    void Fail();

    // Takes the sample's reference (streaming thread).
    void Put(GstSample *sample);

private:
    std::function<void()> m_onNewFrame;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    GstSamplePtr m_latest;
    bool m_failed = false;
};

} // namespace capture
