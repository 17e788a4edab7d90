#include "platform/capture/FrameStore.h"

#include <gst/app/gstappsink.h>

#include <chrono>

namespace capture {

FrameStore::FrameStore(std::function<void()> onNewFrame) : m_onNewFrame(std::move(onNewFrame)) {}

namespace {

template <GstSample *(*Pull)(GstAppSink *)>
GstFlowReturn PutPulled(GstAppSink *appsink, gpointer store)
{
    GstSample *sample = Pull(appsink);
    if (!sample)
        return GST_FLOW_EOS;
    static_cast<FrameStore *>(store)->Put(sample);
    return GST_FLOW_OK;
}

} // namespace

void FrameStore::Attach(GstElement *appsink)
{
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &PutPulled<gst_app_sink_pull_sample>;
    callbacks.new_preroll = &PutPulled<gst_app_sink_pull_preroll>;
    gst_app_sink_set_callbacks(GST_APP_SINK(appsink), &callbacks, this, nullptr);
}

void FrameStore::Put(GstSample *sample)
{
    {
        std::lock_guard lock(m_mutex);
        m_latest.reset(sample);
    }
    m_changed.notify_all();
    if (m_onNewFrame)
        m_onNewFrame();
}

GstSamplePtr FrameStore::Latest() const
{
    std::lock_guard lock(m_mutex);
    return RefMiniObject(m_latest.get());
}

void FrameStore::Clear()
{
    std::lock_guard lock(m_mutex);
    m_latest.reset();
    m_failed = false;
}

bool FrameStore::WaitForFrame(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_latest || m_failed; });
    return m_latest && !m_failed;
}

void FrameStore::Fail()
{
    {
        std::lock_guard lock(m_mutex);
        m_failed = true;
    }
    m_changed.notify_all();
}

} // namespace capture
