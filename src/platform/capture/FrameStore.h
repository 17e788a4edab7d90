#pragma once

#include "platform/GstHandles.h"

#include <gst/app/gstappsink.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace capture {

// The latest picture of an appsink. Streaming threads put, the GUI thread takes;
// onNewFrame runs on the streaming thread after each put and may only post.
class FrameStore
{
public:
    explicit FrameStore(std::function<void()> onNewFrame);
    ~FrameStore();

    FrameStore(const FrameStore &) = delete;
    FrameStore &operator=(const FrameStore &) = delete;

    // Feeds the store from the sink's preroll and every sample, one sink at a
    // time: attaching another detaches the first.
    void Attach(GstElement *appsink);
    // Returns once no sample of the sink reaches the store any more, so that the
    // sink may go on running after the store is gone.
    void Detach(GstElement *appsink);

    GstSamplePtr Latest() const;
    void Clear();

    // Waits until a picture is there or Fail() is called; false on failure or timeout.
    bool WaitForFrame(int timeoutMs);
    void Fail();

    // Takes the sample's reference (streaming thread).
    void Put(GstSample *sample);

private:
    struct Feed;
    template <GstSample *(*Pull)(GstAppSink *)>
    static GstFlowReturn PutPulled(GstAppSink *appsink, gpointer feed);
    void Shut(const std::shared_ptr<Feed> &feed);

    std::function<void()> m_onNewFrame;
    std::shared_ptr<Feed> m_feed;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    GstSamplePtr m_latest;
    bool m_failed = false;
};

} // namespace capture
