/*
 * Plays a file through uridecodebin into an appsink that feeds the shared frame store. Open builds
 * the pipeline, prerolls it to PAUSED and counts the file as open only once a first picture has
 * arrived. The decoder's pad callbacks link the first pad offered to the sink, and raise an error
 * when no pad got linked. Close takes the pipeline to NULL, drops both handles and clears the
 * store; it runs before each Open and on every failing path.
 */
#include "platform/capture/MediaPlayer.h"
#include "platform/capture/FrameStore.h"
#include "platform/capture/GstSupport.h"
#include "platform/capture/WaitBudgets.h"

namespace capture {

MediaPlayer::MediaPlayer(FrameStore &frames) : m_frames(frames) {}

MediaPlayer::~MediaPlayer()
{
    Close();
}

void MediaPlayer::OnPadAdded(GstElement *, GstPad *pad, gpointer playerData)
{
    auto *player = static_cast<MediaPlayer *>(playerData);
    // Only the first pad to arrive is linked to the sink; any later pad finds the sink's pad taken
    // and is left alone.
    GstPadPtr sinkPad(gst_element_get_static_pad(player->m_sink.get(), "sink"));
    if (!gst_pad_is_linked(sinkPad.get()))
        gst_pad_link(pad, sinkPad.get());
}

void MediaPlayer::OnNoMorePads(GstElement *decoder, gpointer playerData)
{
    auto *player = static_cast<MediaPlayer *>(playerData);
    GstPadPtr sinkPad(gst_element_get_static_pad(player->m_sink.get(), "sink"));
    if (!gst_pad_is_linked(sinkPad.get()))
        GST_ELEMENT_ERROR(decoder, STREAM, WRONG_TYPE, ("The file holds no picture."), (nullptr));
}

bool MediaPlayer::Open(const QString &path, bool startPlaying)
{
    Close();
    GstElementPtr decoder;
    if (!MakeElements({{&m_pipeline, "pipeline"}, {&decoder, "uridecodebin"}, {&m_sink, "appsink"}})) {
        Close();
        return false;
    }
    const QString uri = FileUri(path);
    GstCapsPtr raw(gst_caps_from_string("video/x-raw"));
    g_object_set(decoder.get(), "uri", uri.toUtf8().constData(), "caps", raw.get(), nullptr);
    // sync paces playback by the clock; with drop off and at most two buffers queued, the
    // streaming thread waits on a full sink instead of discarding pictures.
    g_object_set(m_sink.get(), "caps", raw.get(), "sync", TRUE, "max-buffers", 2u, "drop", FALSE, nullptr);
    gst_bin_add_many(GST_BIN(m_pipeline.get()), decoder.get(), m_sink.get(), nullptr);
    g_signal_connect(decoder.get(), "pad-added", G_CALLBACK(&MediaPlayer::OnPadAdded), this);
    g_signal_connect(decoder.get(), "no-more-pads", G_CALLBACK(&MediaPlayer::OnNoMorePads), this);
    // The store is attached before any state change, so the preroll sample reaches it.
    m_frames.Attach(m_sink.get());
    if (uri.isEmpty() || !WaitForFirstPicture()) {
        Close();
        return false;
    }
    if (startPlaying)
        gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING);
    return true;
}

bool MediaPlayer::WaitForFirstPicture()
{
    GstBusPtr bus(gst_element_get_bus(m_pipeline.get()));
    // Going to PAUSED prerolls the sink, whose preroll callback puts the first picture into the
    // store before the wait below ends.
    if (gst_element_set_state(m_pipeline.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        return false;
    GstMessagePtr message(gst_bus_timed_pop_filtered(bus.get(), kPlayerOpenBudgetMs * GST_MSECOND,
                                                     GstMessageType(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR)));
    const bool opened = message && GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ASYNC_DONE;
    // Nothing reads the bus from here on; let it keep nothing.
    gst_bus_set_flushing(bus.get(), TRUE);
    return opened && m_frames.Latest() != nullptr;
}

void MediaPlayer::Close()
{
    if (!m_pipeline)
        return;
    // NULL stops the streaming threads before the handles go and the store is cleared, so no late
    // sample lands in the store after Clear.
    gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
    m_pipeline.reset();
    m_sink.reset();
    m_frames.Clear();
}

} // namespace capture
