#include "platform/capture/CaptureGraph.h"
#include "platform/capture/BusRelay.h"
#include "platform/capture/DeviceCatalog.h"
#include "platform/capture/FrameStore.h"
#include "platform/capture/GstSupport.h"
#include "platform/capture/TestDeviceSources.h"
#include "platform/capture/WaitBudgets.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace capture {
namespace {

GstElementPtr MakeCapsFilter(const QString &capsText)
{
    GstElementPtr filter = MakeElement("capsfilter");
    if (filter && !capsText.isEmpty()) {
        GstCapsPtr caps(gst_caps_from_string(capsText.toUtf8().constData()));
        g_object_set(filter.get(), "caps", caps.get(), nullptr);
    }
    return filter;
}

} // namespace

CaptureGraph::CaptureGraph(FrameStore &frames, Listener listener)
    : m_frames(frames), m_listener(std::move(listener))
{
}

// The devices' stop is bounded: a sound server that no longer answers holds its
// source's state change for good. Nothing of the graph reaches back here once
// its sink and bus are let go, so a stop past its budget may go on alone.
CaptureGraph::~CaptureGraph()
{
    m_busRelay.reset();
    if (m_sink)
        m_frames.Detach(m_sink.get());
    if (m_pipeline && !StopWithin(m_pipeline.get(), kDeviceStopBudgetMs))
        qWarning("capture: the devices did not stop within %d ms; left to stop on their own", kDeviceStopBudgetMs);
    m_frames.Clear();
}

bool CaptureGraph::Start(const GraphSettings &settings, const ColourValues &colours, double volume, double panorama)
{
    m_settings = settings;
    m_pipeline = MakeElement("pipeline", "capture");
    if (!m_pipeline || !BuildVideo(settings) || (settings.withAudio && !BuildAudio(settings)))
        return false;
    // A sound server's source offers its own clock, which can run slow (a monitor
    // of an idle output); the camera would then give fewer pictures than it should.
    GstClockPtr systemClock(gst_system_clock_obtain());
    gst_pipeline_use_clock(GST_PIPELINE(m_pipeline.get()), systemClock.get());
    ApplyColourValues(m_colourBalance.get(), colours);
    SetAudioLevel(volume, panorama);
    GstBusPtr bus(gst_element_get_bus(m_pipeline.get()));
    m_busRelay = std::make_unique<BusRelay>(
        bus.get(), [this](GstMessage *message) { HandleOnGuiThread(message); },
        [this](GstMessage *message) { ObserveOnPostingThread(message); });
    m_frames.Clear();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCameraStartBudgetMs);
    if (gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return false;
    // A camera that cannot be opened or negotiated says so before its first picture.
    if (!m_frames.WaitForFrame(kCameraStartBudgetMs) || SourceFailed())
        return false;
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - std::chrono::steady_clock::now());
    GstState state = GST_STATE_NULL;
    return gst_element_get_state(m_pipeline.get(), &state, nullptr, GstClockTime(std::max<std::int64_t>(left.count(), 0)))
               != GST_STATE_CHANGE_FAILURE
        && state == GST_STATE_PLAYING;
}

bool CaptureGraph::BuildVideo(const GraphSettings &settings)
{
    m_videoSource = DeviceCatalog::Instance().MakeVideoSource(settings.videoDevice);
    GstElementPtr filter = MakeCapsFilter(settings.streamCaps);
    if (!m_videoSource || !filter || !MakeElements({{&m_videoTee, "tee"}, {&m_sink, "appsink"}}))
        return false;
    g_object_set(m_videoTee.get(), "allow-not-linked", TRUE, nullptr);
    GstCapsPtr raw(gst_caps_from_string("video/x-raw"));
    // Not async: a live picture has nothing to preroll, and the pipeline is then
    // settled in PLAYING before anything else is joined to it.
    g_object_set(m_sink.get(), "caps", raw.get(), "sync", FALSE, "async", FALSE, "max-buffers", 1u, "drop", TRUE,
                 "qos", FALSE, "enable-last-sample", FALSE, nullptr);
    m_frames.Attach(m_sink.get());

    std::vector<GstElement *> chain{m_videoSource.get(), filter.get()};
    GstElementPtr decoder;
    if (settings.streamCaps.startsWith(QLatin1String("image/jpeg"))) {
        if (!(decoder = MakeElement("jpegdec")))
            return false;
        chain.push_back(decoder.get());
    }
    if (HasOwnColourControls(m_videoSource.get())) {
        m_colourBalance = RefObject(m_videoSource.get());
    } else {
        if (!(m_colourBalance = MakeElement("videobalance")))
            return false;
        chain.push_back(m_colourBalance.get());
    }
    chain.insert(chain.end(), {m_videoTee.get(), m_sink.get()});
    GstPadPtr teeInput(gst_element_get_static_pad(m_videoTee.get(), "sink"));
    BundleIntoListsWhenAsked(teeInput.get());
    return AddAndLink(GST_BIN(m_pipeline.get()), chain);
}

bool CaptureGraph::BuildAudio(const GraphSettings &settings)
{
    m_audioSource = DeviceCatalog::Instance().MakeAudioSource(settings.audioDevice, settings.audioInput);
    GstElementPtr convert, resample, convertAgain;
    GstElementPtr format = MakeCapsFilter(settings.audioCaps);
    if (!m_audioSource || !format
        || !MakeElements({{&convert, "audioconvert"}, {&resample, "audioresample"}, {&m_volume, "volume"},
                          {&m_panorama, "audiopanorama"}, {&convertAgain, "audioconvert"}, {&m_audioTee, "tee"}}))
        return false;
    g_object_set(m_audioTee.get(), "allow-not-linked", TRUE, nullptr);
    // Balance turns the far side down and leaves the near one as it is. The
    // element's default mixes the far side into the near one, which then peaks
    // up to 6 dB louder and clips.
    gst_util_set_object_arg(G_OBJECT(m_panorama.get()), "method", "simple");
    GstPadPtr teeInput(gst_element_get_static_pad(m_audioTee.get(), "sink"));
    BundleIntoListsWhenAsked(teeInput.get());
    return AddAndLink(GST_BIN(m_pipeline.get()), {m_audioSource.get(), convert.get(), resample.get(), m_volume.get(),
                                                  m_panorama.get(), convertAgain.get(), format.get(),
                                                  m_audioTee.get()});
}

void CaptureGraph::SetAudioLevel(double volume, double panorama)
{
    if (m_volume)
        g_object_set(m_volume.get(), "volume", volume, nullptr);
    if (m_panorama)
        g_object_set(m_panorama.get(), "panorama", float(panorama), nullptr);
}

bool CaptureGraph::SourceFailed() const
{
    std::lock_guard lock(m_failureMutex);
    return m_sourceFailed;
}

bool CaptureGraph::IsFromSource(GstObject *origin) const
{
    for (GstElement *source : {m_videoSource.get(), m_audioSource.get()}) {
        if (source && (origin == GST_OBJECT(source) || gst_object_has_as_ancestor(origin, GST_OBJECT(source))))
            return true;
    }
    return false;
}

void CaptureGraph::ObserveOnPostingThread(GstMessage *message)
{
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR)
        return;
    if (!IsFromSource(GST_MESSAGE_SRC(message))) {
        if (m_listener.otherErrorSeen)
            m_listener.otherErrorSeen(message);
        return;
    }
    {
        std::lock_guard lock(m_failureMutex);
        m_sourceFailed = true;
    }
    if (m_listener.sourceFailing)
        m_listener.sourceFailing();
    m_frames.Fail();
}

void CaptureGraph::HandleOnGuiThread(GstMessage *message)
{
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR)
        return;
    GError *rawError = nullptr;
    gchar *rawDebug = nullptr;
    gst_message_parse_error(message, &rawError, &rawDebug);
    GErrorPtr error(rawError);
    GCharPtr debug(rawDebug);
    qWarning("capture: %s: %s", GST_OBJECT_NAME(GST_MESSAGE_SRC(message)), error ? error->message : "");
    if (!IsFromSource(GST_MESSAGE_SRC(message)) || m_failureReported)
        return;
    m_failureReported = true;
    if (m_listener.sourceFailed)
        m_listener.sourceFailed();
}

} // namespace capture
