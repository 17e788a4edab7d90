/*
 * Keeps the latest sample an appsink delivers and lets other threads read it or wait for it.
 * Attach installs appsink callbacks whose user data is a heap copy of a shared_ptr to a Feed, and
 * the sink deletes that copy through its destroy notify, so the Feed lives as long as the sink
 * keeps the callbacks. Shut clears the Feed's store pointer under the Feed's own mutex, so once it
 * returns no callback can reach Put. Put replaces the held sample and wakes WaitForFrame; Fail
 * wakes it with a failure that Clear resets.
 */
#include "platform/capture/FrameStore.h"

#include <chrono>
#include <utility>

namespace capture {

// The way from one sink into the store, kept alive by the sink's callbacks.
struct FrameStore::Feed
{
    Feed(GstElement *sink, FrameStore *to) : appsink(sink), store(to) {}

    GstElement *const appsink; // to know it by, never followed
    std::mutex mutex;          // held while a sample is handed in
    FrameStore *store;         // null once shut
};

FrameStore::FrameStore(std::function<void()> onNewFrame) : m_onNewFrame(std::move(onNewFrame)) {}

FrameStore::~FrameStore()
{
    if (m_feed)
        Shut(m_feed);
}

template <GstSample *(*Pull)(GstAppSink *)>
GstFlowReturn FrameStore::PutPulled(GstAppSink *appsink, gpointer feedData)
{
    // The user data is the shared_ptr copy made in Attach, which stays valid until the sink drops
    // its callbacks, even after the store is gone.
    Feed &feed = **static_cast<std::shared_ptr<Feed> *>(feedData);
    GstSamplePtr sample(Pull(appsink));
    // A null pull comes from a sink at end of stream or flushing, so the callback answers with end
    // of stream.
    if (!sample)
        return GST_FLOW_EOS;
    // The lock makes Shut wait for a Put already under way; when the feed is shut, the sample's
    // handle releases it here.
    std::lock_guard lock(feed.mutex);
    if (feed.store)
        feed.store->Put(sample.release());
    return GST_FLOW_OK;
}

void FrameStore::Attach(GstElement *appsink)
{
    if (m_feed)
        Shut(m_feed);
    m_feed = std::make_shared<Feed>(appsink, this);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &PutPulled<gst_app_sink_pull_sample>;
    callbacks.new_preroll = &PutPulled<gst_app_sink_pull_preroll>;
    gst_app_sink_set_callbacks(GST_APP_SINK(appsink), &callbacks, new std::shared_ptr<Feed>(m_feed),
                               [](gpointer feed) { delete static_cast<std::shared_ptr<Feed> *>(feed); });
}

void FrameStore::Detach(GstElement *appsink)
{
    if (m_feed && m_feed->appsink == appsink)
        Shut(std::exchange(m_feed, nullptr));
}

void FrameStore::Shut(const std::shared_ptr<Feed> &feed)
{
    std::lock_guard lock(feed->mutex);
    feed->store = nullptr;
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
