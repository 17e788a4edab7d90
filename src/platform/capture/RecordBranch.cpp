#include "platform/capture/RecordBranch.h"
#include "platform/capture/CaptureGraph.h"
#include "platform/capture/Compressors.h"
#include "platform/capture/GstSupport.h"

#include <gst/audio/audio.h>

#include <QFile>
#include <QFileInfo>

#include <chrono>

namespace capture {
namespace {

const int EndOfFileTimeoutMs = 10000;
const int FirstBuffersTimeoutMs = 1000;

// Sends a segment that starts at 0 instead of the upstream one, remembering the
// upstream one in keep so that buffer times can still be read against it.
void ReplaceSegment(GstPadProbeInfo *info, GstSegment &keep)
{
    GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
    gst_event_copy_segment(event, &keep);
    GstSegment fresh;
    gst_segment_init(&fresh, GST_FORMAT_TIME);
    GstEvent *replacement = gst_event_new_segment(&fresh);
    gst_event_set_seqnum(replacement, gst_event_get_seqnum(event));
    gst_event_unref(event);
    GST_PAD_PROBE_INFO_DATA(info) = replacement;
}

GstClockTime RunningTimeOf(const GstSegment &segment, GstClockTime time)
{
    if (!GST_CLOCK_TIME_IS_VALID(time) || segment.format != GST_FORMAT_TIME)
        return GST_CLOCK_TIME_NONE;
    return gst_segment_to_running_time(&segment, GST_FORMAT_TIME, time);
}

// After an encoder: times as running time against a segment from 0. The libav
// encoders shift every time by 1000 hours, which the muxers would keep.
struct Normaliser
{
    GstSegment segment;

    static GstPadProbeReturn Probe(GstPad *, GstPadProbeInfo *info, gpointer data)
    {
        auto *self = static_cast<Normaliser *>(data);
        if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
            if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_SEGMENT)
                ReplaceSegment(info, self->segment);
            return GST_PAD_PROBE_OK;
        }
        GstBuffer *buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
        GST_BUFFER_PTS(buffer) = RunningTimeOf(self->segment, GST_BUFFER_PTS(buffer));
        GST_BUFFER_DTS(buffer) = RunningTimeOf(self->segment, GST_BUFFER_DTS(buffer));
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
        return GST_PAD_PROBE_OK;
    }
};

struct IdleUnlink
{
    GstPadPtr entry;

    // Runs when the tee pad carries nothing: from then on the branch gets nothing
    // more from the tee, and its end of stream, sent here, is the last thing it sees.
    static GstPadProbeReturn Probe(GstPad *teePad, GstPadProbeInfo *, gpointer data)
    {
        auto *self = static_cast<IdleUnlink *>(data);
        gst_pad_unlink(teePad, self->entry.get());
        gst_pad_send_event(self->entry.get(), gst_event_new_eos());
        return GST_PAD_PROBE_REMOVE;
    }
};

} // namespace

// Where the tee's buffers enter the branch: drops what is outside the recorded
// stretches, cuts sound to the sample at their edges and restamps the rest.
struct RecordBranch::EntryPoint
{
    RecordBranch *branch;
    RecordingTimeline *timeline;
    bool audio;
    GstSegment segment;
    GstAudioInfo audioInfo;
    bool haveAudioInfo = false;
    bool started = false;
    Normaliser normaliser;

    static GstPadProbeReturn Probe(GstPad *, GstPadProbeInfo *info, gpointer data)
    {
        auto *self = static_cast<EntryPoint *>(data);
        const GstPadProbeType type = GST_PAD_PROBE_INFO_TYPE(info);
        if (type & GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM) {
            // Answering the tee's allocation query here would renegotiate the
            // running camera and freeze the preview for half a second.
            return GST_QUERY_TYPE(GST_PAD_PROBE_INFO_QUERY(info)) == GST_QUERY_ALLOCATION ? GST_PAD_PROBE_DROP
                                                                                       : GST_PAD_PROBE_OK;
        }
        if (type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
            self->OnEvent(info);
            return GST_PAD_PROBE_OK;
        }
        return self->OnBuffer(info);
    }

    void OnEvent(GstPadProbeInfo *info)
    {
        GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
            ReplaceSegment(info, segment);
        } else if (audio && GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
            GstCaps *caps = nullptr;
            gst_event_parse_caps(event, &caps);
            haveAudioInfo = gst_audio_info_from_caps(&audioInfo, caps);
        }
    }

    GstPadProbeReturn OnBuffer(GstPadProbeInfo *info)
    {
        GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        const GstClockTime start = RunningTimeOf(segment, GST_BUFFER_PTS(buffer));
        if (!GST_CLOCK_TIME_IS_VALID(start) || (audio && !haveAudioInfo))
            return GST_PAD_PROBE_DROP;
        const guint64 frames = audio ? gst_buffer_get_size(buffer) / guint(GST_AUDIO_INFO_BPF(&audioInfo)) : 0;
        const GstClockTime end =
            start + (audio ? gst_util_uint64_scale(frames, GST_SECOND, guint(GST_AUDIO_INFO_RATE(&audioInfo))) : 0);
        const auto kept = timeline->Map(start, end);
        if (!kept)
            return GST_PAD_PROBE_DROP;
        if (audio && (kept->start != start || kept->end != end))
            buffer = CutSound(buffer, start, *kept, frames);
        else
            buffer = gst_buffer_make_writable(buffer);
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
        if (!buffer)
            return GST_PAD_PROBE_DROP;
        GST_BUFFER_PTS(buffer) = kept->outputStart;
        GST_BUFFER_DTS(buffer) = GST_CLOCK_TIME_NONE;
        if (!started) {
            started = true;
            branch->OnStreamStarted();
        }
        return GST_PAD_PROBE_OK;
    }

    GstBuffer *CutSound(GstBuffer *buffer, GstClockTime start, const RecordingTimeline::Kept &kept, guint64 frames)
    {
        const guint rate = guint(GST_AUDIO_INFO_RATE(&audioInfo));
        const guint bytesPerFrame = guint(GST_AUDIO_INFO_BPF(&audioInfo));
        const guint64 first = std::min(frames, gst_util_uint64_scale_round(kept.start - start, rate, GST_SECOND));
        const guint64 count =
            std::min(frames - first, gst_util_uint64_scale_round(kept.end - kept.start, rate, GST_SECOND));
        GstBuffer *part = count == 0 ? nullptr
                                     : gst_buffer_copy_region(buffer, GST_BUFFER_COPY_ALL, first * bytesPerFrame,
                                                              count * bytesPerFrame);
        gst_buffer_unref(buffer);
        if (part)
            GST_BUFFER_DURATION(part) = gst_util_uint64_scale(count, GST_SECOND, rate);
        return part;
    }
};

RecordBranch::RecordBranch(CaptureGraph &graph) : m_graph(graph) {}

RecordBranch::~RecordBranch()
{
    Finish();
}

std::unique_ptr<RecordBranch> RecordBranch::Start(CaptureGraph &graph, const RecordingPlan &plan)
{
    std::unique_ptr<RecordBranch> branch(new RecordBranch(graph));
    branch->m_fileName = plan.fileName;
    if (!branch->Build(plan)) {
        branch->m_done = true;
        return nullptr;
    }
    // The file is opened while the branch stands alone: a refusal there is the
    // branch's own and leaves the running pipeline's state untouched.
    if (gst_element_set_state(branch->m_bin.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(branch->m_bin.get(), GST_STATE_NULL);
        QFile::remove(plan.fileName);
        branch->m_done = true;
        return nullptr;
    }
    GstElement *pipeline = graph.Pipeline();
    gst_bin_add(GST_BIN(pipeline), branch->m_bin.get());
    // The branch runs before it is joined to the tees, so no picture waits on it.
    const bool running = gst_element_sync_state_with_parent(branch->m_bin.get());
    if (running)
        branch->m_timeline.Begin(CurrentRunningTime(pipeline), plan.startPaused);
    if (!running || !branch->JoinTee(graph.VideoTee(), branch->m_videoEntry.get())
        || (branch->m_audioEntry && !branch->JoinTee(graph.AudioTee(), branch->m_audioEntry.get()))) {
        branch->Abandon();
        return nullptr;
    }
    return branch;
}

bool RecordBranch::Build(const RecordingPlan &plan)
{
    const CompressorEntry &videoCompressor = plan.windowsMedia ? WindowsMediaVideo() : *plan.videoCompressor;
    const CompressorEntry *audioCompressor = plan.audioCompressor;
    if (plan.windowsMedia && audioCompressor)
        audioCompressor = &WindowsMediaAudio();
    const int videoTuning = plan.windowsMedia ? videoCompressor.tuning->defaultValue : plan.videoTuning;

    GstElementPtr muxer, videoQueue, rate, rateFilter, videoConvert;
    m_bin.reset(GST_ELEMENT(gst_object_ref_sink(gst_bin_new("record"))));
    if (!MakeElements({{&muxer, plan.windowsMedia ? "avmux_asf" : "avimux"}, {&m_fileSink, "filesink"},
                       {&videoQueue, "queue"}, {&rate, "videorate"}, {&rateFilter, "capsfilter"},
                       {&videoConvert, "videoconvert"}}))
        return false;
    GstElementPtr videoEncoder = MakeEncoder(videoCompressor, videoTuning);
    if (!videoEncoder)
        return false;
    g_object_set(m_fileSink.get(), "location", QFile::encodeName(plan.fileName).constData(), "async", FALSE, nullptr);
    GstPadPtr fileInput(gst_element_get_static_pad(m_fileSink.get(), "sink"));
    gst_pad_add_probe(fileInput.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &RecordBranch::OnFileSinkEvent, this,
                      nullptr);
    // A slow disk or encoder holds the camera back for up to this long before anything is lost.
    g_object_set(videoQueue.get(), "max-size-buffers", 0u, "max-size-bytes", 0u, "max-size-time",
                 guint64(3 * GST_SECOND), nullptr);
    if (plan.frameRate > 0) {
        gint numerator = 0, denominator = 1;
        gst_util_double_to_fraction(plan.frameRate, &numerator, &denominator);
        GstCapsPtr caps(gst_caps_new_simple("video/x-raw", "framerate", GST_TYPE_FRACTION, numerator, denominator,
                                            nullptr));
        g_object_set(rateFilter.get(), "caps", caps.get(), nullptr);
    }
    if (!AddAndLink(GST_BIN(m_bin.get()), {muxer.get(), m_fileSink.get()}))
        return false;
    m_videoEntry = AddChain("video", {videoQueue.get(), rate.get(), rateFilter.get(), videoConvert.get(),
                                      videoEncoder.get()},
                            muxer.get(), false);
    if (!m_videoEntry)
        return false;
    if (!audioCompressor)
        return true;
    // The rate keeper fills with silence what the microphone did not give (a sound
    // server can start a second after the camera): AVI keeps no sound timestamps.
    GstElementPtr audioQueue, soundRate, audioConvert, resample;
    GstElementPtr audioEncoder = MakeEncoder(*audioCompressor, plan.audioTuning);
    if (!audioEncoder
        || !MakeElements({{&audioQueue, "queue"}, {&soundRate, "audiorate"}, {&audioConvert, "audioconvert"},
                          {&resample, "audioresample"}}))
        return false;
    g_object_set(audioQueue.get(), "max-size-buffers", 0u, "max-size-bytes", 0u, "max-size-time",
                 guint64(3 * GST_SECOND), nullptr);
    m_audioEntry = AddChain(
        "audio", {audioQueue.get(), soundRate.get(), audioConvert.get(), resample.get(), audioEncoder.get()},
        muxer.get(), true);
    return m_audioEntry != nullptr;
}

GstPadPtr RecordBranch::AddChain(const char *name, const std::vector<GstElement *> &chain, GstElement *muxer,
                                 bool audio)
{
    if (!AddAndLink(GST_BIN(m_bin.get()), chain) || !gst_element_link(chain.back(), muxer))
        return nullptr;
    auto entry = std::make_unique<EntryPoint>();
    entry->branch = this;
    entry->timeline = &m_timeline;
    entry->audio = audio;
    gst_segment_init(&entry->segment, GST_FORMAT_TIME);
    gst_segment_init(&entry->normaliser.segment, GST_FORMAT_TIME);
    GstPadPtr inner(gst_element_get_static_pad(chain.front(), "sink"));
    gst_pad_add_probe(inner.get(),
                      GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM
                                      | GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM),
                      &EntryPoint::Probe, entry.get(), nullptr);
    GstPadPtr encoded(gst_element_get_static_pad(chain.back(), "src"));
    gst_pad_add_probe(encoded.get(), GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      &Normaliser::Probe, &entry->normaliser, nullptr);
    m_entries.push_back(std::move(entry));
    GstPad *ghost = gst_ghost_pad_new(name, inner.get());
    gst_element_add_pad(m_bin.get(), ghost);
    return RefObject(ghost);
}

bool RecordBranch::JoinTee(GstElement *tee, GstPad *entry)
{
    if (!tee || !entry)
        return false;
    TeeLink link{RefObject(tee), GstPadPtr(gst_element_request_pad_simple(tee, "src_%u")), RefObject(entry)};
    if (!link.teePad)
        return false;
    const bool linked = gst_pad_link(link.teePad.get(), entry) == GST_PAD_LINK_OK;
    m_links.push_back(std::move(link));
    return linked;
}

void RecordBranch::ReleaseTeePads()
{
    for (TeeLink &link : m_links) {
        if (gst_pad_is_linked(link.teePad.get()))
            gst_pad_unlink(link.teePad.get(), link.entry.get());
        gst_element_release_request_pad(link.tee.get(), link.teePad.get());
    }
    m_links.clear();
}

void RecordBranch::Abandon()
{
    ReleaseTeePads();
    gst_element_set_state(m_bin.get(), GST_STATE_NULL);
    gst_bin_remove(GST_BIN(m_graph.Pipeline()), m_bin.get());
    QFile::remove(m_fileName);
    m_done = true;
}

bool RecordBranch::Pause()
{
    return m_timeline.Pause(CurrentRunningTime(m_graph.Pipeline()));
}

bool RecordBranch::Resume()
{
    return m_timeline.Resume(CurrentRunningTime(m_graph.Pipeline()));
}

void RecordBranch::SendEosThroughTeePads()
{
    for (TeeLink &link : m_links) {
        gst_pad_add_probe(link.teePad.get(), GST_PAD_PROBE_TYPE_IDLE, &IdleUnlink::Probe,
                          new IdleUnlink{RefObject(link.entry.get())},
                          [](gpointer data) { delete static_cast<IdleUnlink *>(data); });
    }
}

bool RecordBranch::WaitForEndOfFile(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    return m_finished.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_endOfFile || m_failed; })
        && m_endOfFile;
}

GstPadProbeReturn RecordBranch::OnFileSinkEvent(GstPad *, GstPadProbeInfo *info, gpointer branch)
{
    // The bus never sees this end of stream while the preview's sink lives.
    if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_EOS)
        static_cast<RecordBranch *>(branch)->OnEndOfFile();
    return GST_PAD_PROBE_OK;
}

void RecordBranch::OnStreamStarted()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_startedStreams;
    }
    m_finished.notify_all();
}

void RecordBranch::WaitForEveryStream(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    m_finished.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                        [this] { return m_startedStreams >= m_entries.size() || m_failed; });
}

void RecordBranch::OnEndOfFile()
{
    {
        std::lock_guard lock(m_mutex);
        m_endOfFile = true;
    }
    m_finished.notify_all();
}

void RecordBranch::NoteError()
{
    {
        std::lock_guard lock(m_mutex);
        m_failed = true;
    }
    m_finished.notify_all();
}

void RecordBranch::Finish()
{
    if (m_done)
        return;
    // A stream that got nothing leaves a header other programs refuse (an AVI sound
    // track of rate 0): a recording stopped at once waits for its first buffers.
    WaitForEveryStream(FirstBuffersTimeoutMs);
    SendEosThroughTeePads();
    if (!WaitForEndOfFile(EndOfFileTimeoutMs))
        qWarning("capture: the recording %s did not end cleanly", qPrintable(m_fileName));
    gst_element_set_state(m_bin.get(), GST_STATE_NULL);
    ReleaseTeePads();
    gst_bin_remove(GST_BIN(m_graph.Pipeline()), m_bin.get());
    m_bytesWritten = quint64(QFileInfo(m_fileName).size());
    m_done = true;
}

quint64 RecordBranch::BytesWritten()
{
    gint64 position = 0;
    if (!m_done && m_fileSink) {
        GstPadPtr pad(gst_element_get_static_pad(m_fileSink.get(), "sink"));
        if (gst_pad_query_position(pad.get(), GST_FORMAT_BYTES, &position) && position > 0)
            m_bytesWritten = std::max(m_bytesWritten, quint64(position));
    }
    return m_bytesWritten;
}

bool RecordBranch::Contains(GstObject *object) const
{
    return m_bin && gst_object_has_as_ancestor(object, GST_OBJECT(m_bin.get()));
}

} // namespace capture
