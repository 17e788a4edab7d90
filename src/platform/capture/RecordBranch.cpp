#include "platform/capture/RecordBranch.h"
#include "platform/capture/CaptureGraph.h"
#include "platform/capture/Compressors.h"
#include "platform/capture/GstSupport.h"
#include "platform/capture/WaitBudgets.h"

#include <gst/audio/audio.h>

#include <QFile>
#include <QFileInfo>

#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace capture {
namespace {

// Free space kept on the recording's disk for what ending the file still writes
// (the file sink's buffer, the header, the index), besides the index estimate.
const std::uint64_t kDiskHeadroomBytes = 512 * 1024;
// An upper bound of the index bytes each buffer written can cost at the end.
const std::uint64_t kIndexBytesPerBuffer = 32;
// The free space is asked again after this much more was written (the file sink's
// own buffer), not at every buffer: on a network disk each question is a round trip.
const std::uint64_t kFreeSpaceCheckBytes = 64 * 1024;
// How much later than its arrival a buffer's stamp may say it was taken before
// the stamp is no longer believed.
const GstClockTime kArrivalJitter = 20 * GST_MSECOND;
// 1024 one-byte mono samples, 256 four-byte stereo ones: whole groups of four in each format.
const guint kSoundBlockBytes = 1024;

// Runs the change on every buffer of a buffer list; a change that gives null drops
// that buffer. False when nothing is left of the list.
template <typename Change>
bool ChangeEveryBuffer(GstPadProbeInfo *info, Change change)
{
    GstBufferList *list = gst_buffer_list_make_writable(GST_PAD_PROBE_INFO_BUFFER_LIST(info));
    GST_PAD_PROBE_INFO_DATA(info) = list;
    gst_buffer_list_foreach(
        list,
        [](GstBuffer **buffer, guint, gpointer data) -> gboolean {
            *buffer = (*static_cast<Change *>(data))(*buffer);
            return TRUE;
        },
        &change);
    return gst_buffer_list_length(list) > 0;
}

// A buffer probe's data changed by the change (buffer or list); null drops it.
template <typename Change>
GstPadProbeReturn ChangeData(GstPadProbeInfo *info, Change change)
{
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER_LIST)
        return ChangeEveryBuffer(info, change) ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
    GstBuffer *changed = change(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = changed;
    if (changed)
        return GST_PAD_PROBE_OK;
    // The change has already let the buffer go: nothing is left to drop.
    GST_PAD_PROBE_INFO_FLOW_RETURN(info) = GST_FLOW_OK;
    return GST_PAD_PROBE_HANDLED;
}

const GstPadProbeType kDataProbe = GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST);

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
// encoders shift every time by 1000 hours, which the muxers would keep. Once the
// branch is cut off, nothing more reaches the muxer but the end of stream.
struct Normaliser
{
    GstSegment segment;
    const std::atomic<bool> *cutOff = nullptr;

    static GstPadProbeReturn Probe(GstPad *, GstPadProbeInfo *info, gpointer data)
    {
        auto *self = static_cast<Normaliser *>(data);
        if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
            if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_SEGMENT)
                ReplaceSegment(info, self->segment);
            return GST_PAD_PROBE_OK;
        }
        if (*self->cutOff)
            return GST_PAD_PROBE_DROP;
        return ChangeData(info, [self](GstBuffer *buffer) {
            buffer = gst_buffer_make_writable(buffer);
            GST_BUFFER_PTS(buffer) = RunningTimeOf(self->segment, GST_BUFFER_PTS(buffer));
            GST_BUFFER_DTS(buffer) = RunningTimeOf(self->segment, GST_BUFFER_DTS(buffer));
            return buffer;
        });
    }
};

struct IdleUnlink
{
    GstPadPtr entry;
    std::atomic<bool> done{false};

    // Runs when the tee pad carries nothing: from then on the branch gets nothing
    // more from the tee, and its end of stream, sent here, is the last thing it sees.
    // The probe stays until the branch releases the pad, which removes it once.
    static GstPadProbeReturn Probe(GstPad *teePad, GstPadProbeInfo *, gpointer data)
    {
        auto *self = static_cast<IdleUnlink *>(data);
        if (self->done.exchange(true))
            return GST_PAD_PROBE_OK;
        gst_pad_unlink(teePad, self->entry.get());
        gst_pad_send_event(self->entry.get(), gst_event_new_eos());
        return GST_PAD_PROBE_OK;
    }
};

} // namespace

// Where the tee's buffers enter the branch: drops what is outside the recorded
// stretches, cuts sound to the sample at their edges and restamps the rest. Once
// the branch is cut off it lets in nothing but the end of stream, so the tee never
// hears of what went wrong inside.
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
        const bool cutOff = self->branch->m_cutOff;
        if (type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
            if (cutOff && GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) != GST_EVENT_EOS)
                return GST_PAD_PROBE_DROP;
            self->OnEvent(info);
            return GST_PAD_PROBE_OK;
        }
        if (cutOff)
            return GST_PAD_PROBE_DROP;
        return ChangeData(info, [self](GstBuffer *buffer) { return self->OnBuffer(buffer); });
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

    // The buffer as it goes into the branch, or null (its reference dropped) when
    // none of it is recorded.
    GstBuffer *OnBuffer(GstBuffer *buffer)
    {
        const GstClockTime start = NoLaterThanArrival(RunningTimeOf(segment, GST_BUFFER_PTS(buffer)));
        const auto kept = GST_CLOCK_TIME_IS_VALID(start) && (!audio || haveAudioInfo)
            ? timeline->Map(start, start + SoundDuration(buffer))
            : std::nullopt;
        if (!kept) {
            gst_buffer_unref(buffer);
            return nullptr;
        }
        if (audio && (kept->start != start || kept->end != start + SoundDuration(buffer)))
            buffer = CutSound(buffer, start, *kept, SoundFrames(buffer));
        else
            buffer = gst_buffer_make_writable(buffer);
        if (!buffer)
            return nullptr;
        GST_BUFFER_PTS(buffer) = kept->outputStart;
        GST_BUFFER_DTS(buffer) = GST_CLOCK_TIME_NONE;
        if (!started) {
            started = true;
            branch->OnStreamStarted();
        }
        return buffer;
    }

    // Nothing can have been taken after it arrived. A source whose clock has run
    // ahead stamps its buffers later than that (a sound server's source after the
    // server stalled); taken at their word, the rate keepers would fill the gap up
    // to such a stamp with silence or repeated pictures, faster than real time.
    GstClockTime NoLaterThanArrival(GstClockTime start) const
    {
        const GstClockTime now = CurrentRunningTime(branch->m_graph.Pipeline());
        if (!GST_CLOCK_TIME_IS_VALID(start) || !GST_CLOCK_TIME_IS_VALID(now))
            return start;
        return start > now + kArrivalJitter ? now : start;
    }

    guint64 SoundFrames(GstBuffer *buffer) const
    {
        return audio ? gst_buffer_get_size(buffer) / guint(GST_AUDIO_INFO_BPF(&audioInfo)) : 0;
    }

    GstClockTime SoundDuration(GstBuffer *buffer) const
    {
        return audio ? gst_util_uint64_scale(SoundFrames(buffer), GST_SECOND, guint(GST_AUDIO_INFO_RATE(&audioInfo)))
                     : 0;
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
    CloseFile();
}

std::unique_ptr<RecordBranch> RecordBranch::Start(CaptureGraph &graph, const RecordingPlan &plan,
                                                  FailureListener onFailure)
{
    std::unique_ptr<RecordBranch> branch(new RecordBranch(graph));
    branch->m_fileName = plan.fileName;
    branch->m_onFailure = std::move(onFailure);
    if (!branch->CreateFile()) {
        branch->m_done = true;
        return nullptr;
    }
    if (!branch->Build(plan)) {
        branch->RemoveOwnFile();
        branch->m_done = true;
        return nullptr;
    }
    // The file is opened while the branch stands alone: a refusal there is the
    // branch's own and leaves the running pipeline's state untouched.
    if (gst_element_set_state(branch->m_bin.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(branch->m_bin.get(), GST_STATE_NULL);
        branch->RemoveOwnFile();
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

// Only a file made here may be written over or removed later: the name must be free.
bool RecordBranch::CreateFile()
{
    const QByteArray local = QFile::encodeName(m_fileName);
    if (local.isEmpty())
        return false;
    // Kept open to the end: it still names the file after its folder is renamed.
    m_descriptor = ::open(local.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (m_descriptor < 0)
        return false;
    m_createdFile = true;
    m_folder = QFile::encodeName(QFileInfo(m_fileName).absolutePath());
    return true;
}

void RecordBranch::RemoveOwnFile()
{
    const QString place = CurrentPlace();
    if (m_createdFile && !place.isEmpty())
        QFile::remove(place);
    m_createdFile = false;
    CloseFile();
}

// Where the file is now, by its open descriptor: empty once it has no name left.
QString RecordBranch::CurrentPlace() const
{
    struct stat facts{};
    if (m_descriptor < 0 || ::fstat(m_descriptor, &facts) != 0 || facts.st_nlink == 0)
        return QString();
    const QString place = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(m_descriptor));
    return place.isEmpty() ? m_fileName : place;
}

void RecordBranch::CloseFile()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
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
    gst_pad_add_probe(fileInput.get(), GstPadProbeType(kDataProbe | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      &RecordBranch::OnFileSinkData, this, nullptr);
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
    GstElementPtr audioQueue, soundRate, splitter, audioConvert, resample;
    GstElementPtr audioEncoder = MakeEncoder(*audioCompressor, plan.audioTuning);
    if (!audioEncoder
        || !MakeElements({{&audioQueue, "queue"}, {&soundRate, "audiorate"}, {&splitter, "audiobuffersplit"},
                          {&audioConvert, "audioconvert"}, {&resample, "audioresample"}}))
        return false;
    g_object_set(audioQueue.get(), "max-size-buffers", 0u, "max-size-bytes", 0u, "max-size-time",
                 guint64(3 * GST_SECOND), nullptr);
    // The libav WMA encoder reads mono sound in place, with instructions that need
    // 16-byte aligned samples: a block of any length (the first one, cut at the
    // start, or silence filled in) would leave every later frame off by a few
    // bytes, and the encoder then dies. Blocks of whole four-sample groups in
    // every offered format, copied afresh by the converter, keep each frame aligned.
    g_object_set(splitter.get(), "output-buffer-size", kSoundBlockBytes, nullptr);
    m_audioEntry = AddChain("audio",
                            {audioQueue.get(), soundRate.get(), splitter.get(), audioConvert.get(), resample.get(),
                             audioEncoder.get()},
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
    entry->normaliser.cutOff = &m_cutOff;
    gst_segment_init(&entry->segment, GST_FORMAT_TIME);
    gst_segment_init(&entry->normaliser.segment, GST_FORMAT_TIME);
    GstPadPtr inner(gst_element_get_static_pad(chain.front(), "sink"));
    gst_pad_add_probe(inner.get(),
                      GstPadProbeType(kDataProbe | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM
                                      | GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM),
                      &EntryPoint::Probe, entry.get(), nullptr);
    GstPadPtr encoded(gst_element_get_static_pad(chain.back(), "src"));
    gst_pad_add_probe(encoded.get(), GstPadProbeType(kDataProbe | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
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

// A released tee pad's last push is ignored by the tee, so the branch may go to
// NULL afterwards without a flushing return reaching the source.
void RecordBranch::ReleaseTeePads()
{
    for (TeeLink &link : m_links) {
        if (link.idleProbe)
            gst_pad_remove_probe(link.teePad.get(), link.idleProbe);
        if (gst_pad_is_linked(link.teePad.get()))
            gst_pad_unlink(link.teePad.get(), link.entry.get());
        gst_element_release_request_pad(link.tee.get(), link.teePad.get());
    }
    m_links.clear();
}

void RecordBranch::Abandon()
{
    m_cutOff = true;
    ReleaseTeePads();
    gst_element_set_state(m_bin.get(), GST_STATE_NULL);
    gst_bin_remove(GST_BIN(m_graph.Pipeline()), m_bin.get());
    RemoveOwnFile();
    m_done = true;
}

bool RecordBranch::Pause()
{
    return m_timeline.Pause(CurrentRunningTime(m_graph.Pipeline()));
}

bool RecordBranch::Resume()
{
    return !m_ended && m_timeline.Resume(CurrentRunningTime(m_graph.Pipeline()));
}

void RecordBranch::EndHere()
{
    m_ended = true;
    m_timeline.Pause(CurrentRunningTime(m_graph.Pipeline()));
}

void RecordBranch::SendEosThroughTeePads()
{
    for (TeeLink &link : m_links) {
        link.idleProbe = gst_pad_add_probe(link.teePad.get(), GST_PAD_PROBE_TYPE_IDLE, &IdleUnlink::Probe,
                                           new IdleUnlink{RefObject(link.entry.get())},
                                           [](gpointer data) { delete static_cast<IdleUnlink *>(data); });
    }
}

// Once cut off, the branch gets nothing more from the tees and its end is sent
// into its entries from here: what the queues hold is dropped before the muxer.
bool RecordBranch::SendEosIntoEntries()
{
    ReleaseTeePads();
    bool sent = true;
    for (GstPad *entry : {m_videoEntry.get(), m_audioEntry.get()}) {
        if (entry)
            sent = gst_pad_send_event(entry, gst_event_new_eos()) && sent;
    }
    return sent;
}

bool RecordBranch::WaitForEndOfFile()
{
    std::unique_lock lock(m_mutex);
    return m_finished.wait_for(lock, std::chrono::milliseconds(kFileEndBudgetMs),
                               [this] { return m_endOfFile || m_errorCount > 0; })
        && m_endOfFile && m_errorCount == 0;
}

GstPadProbeReturn RecordBranch::OnFileSinkData(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    auto *branch = static_cast<RecordBranch *>(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        branch->OnFileSinkEvent(GST_PAD_PROBE_INFO_EVENT(info));
        return GST_PAD_PROBE_OK;
    }
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER_LIST) {
        GstBufferList *list = GST_PAD_PROBE_INFO_BUFFER_LIST(info);
        for (guint i = 0; i < gst_buffer_list_length(list); ++i)
            branch->CountWritten(gst_buffer_get_size(gst_buffer_list_get(list, i)));
    } else {
        branch->CountWritten(gst_buffer_get_size(GST_PAD_PROBE_INFO_BUFFER(info)));
    }
    if (branch->m_writeOffset >= branch->m_spaceCheckedAt + kFreeSpaceCheckBytes) {
        branch->m_spaceCheckedAt = branch->m_writeOffset;
        branch->WatchFreeSpace(branch->m_bufferCount);
    }
    return GST_PAD_PROBE_OK;
}

void RecordBranch::OnFileSinkEvent(GstEvent *event)
{
    if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
        // The file sink seeks to the start of a segment in bytes.
        const GstSegment *segment = nullptr;
        gst_event_parse_segment(event, &segment);
        if (segment->format == GST_FORMAT_BYTES)
            m_writeOffset = segment->start;
    } else if (GST_EVENT_TYPE(event) == GST_EVENT_EOS) {
        // The bus never sees this end of stream while the preview's sink lives.
        OnEndOfFile();
    }
}

void RecordBranch::CountWritten(std::uint64_t bytes)
{
    ++m_bufferCount;
    m_writeOffset += bytes;
    if (m_writeOffset > m_fileEnd)
        m_fileEnd = m_writeOffset;
}

// Stops the recording while the disk can still take its end: a file cut off by a
// full disk has no index, and some readers hang on it.
void RecordBranch::WatchFreeSpace(std::uint64_t bufferCount)
{
    if (m_cutOff)
        return;
    struct statvfs disk{};
    if (::statvfs(m_folder.constData(), &disk) != 0)
        return;
    const std::uint64_t available = std::uint64_t(disk.f_bavail) * disk.f_frsize;
    if (available < kDiskHeadroomBytes + kFreeSpaceCheckBytes + bufferCount * kIndexBytesPerBuffer)
        Fail(QStringLiteral("The disk of \"%1\" is full.").arg(m_fileName));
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
                        [this] { return m_startedStreams >= m_entries.size() || m_cutOff; });
}

bool RecordBranch::EveryStreamStarted()
{
    std::lock_guard lock(m_mutex);
    return m_startedStreams >= m_entries.size();
}

void RecordBranch::OnEndOfFile()
{
    {
        std::lock_guard lock(m_mutex);
        m_endOfFile = true;
    }
    m_finished.notify_all();
}

void RecordBranch::NoteError(const QString &reason)
{
    {
        std::lock_guard lock(m_mutex);
        ++m_errorCount;
    }
    Fail(reason);
}

void RecordBranch::Fail(const QString &reason)
{
    m_cutOff = true;
    bool first = false;
    {
        std::lock_guard lock(m_mutex);
        first = m_failureReason.isEmpty();
        if (first)
            m_failureReason = reason;
    }
    m_finished.notify_all();
    if (first && m_onFailure)
        m_onFailure();
}

QString RecordBranch::FailureReason() const
{
    std::lock_guard lock(m_mutex);
    return m_failureReason;
}

// True when the end of stream reached the file sink without an error on the way.
// After a write error the branch's queues refuse it, and the file stays as it is.
bool RecordBranch::EndFile()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_errorCount > 0)
            return false;
    }
    if (m_cutOff) {
        if (!SendEosIntoEntries())
            return false;
    } else {
        SendEosThroughTeePads();
    }
    return WaitForEndOfFile();
}

bool RecordBranch::Finish()
{
    if (m_done)
        return m_whole;
    // A stream that got nothing leaves a header other programs refuse (an AVI sound
    // track of rate 0): a recording stopped at once waits for its first buffers,
    // unless it is paused and none can come.
    if (!m_cutOff && !m_timeline.Paused())
        WaitForEveryStream(kFirstBuffersBudgetMs);
    const bool usable = EveryStreamStarted();
    const bool ended = usable && EndFile();
    if (!usable)
        qWarning("capture: nothing usable was recorded to %s: a stream brought nothing", qPrintable(m_fileName));
    else if (!ended)
        qWarning("capture: the recording %s did not end cleanly", qPrintable(m_fileName));
    m_cutOff = true;
    ReleaseTeePads();
    gst_element_set_state(m_bin.get(), GST_STATE_NULL);
    gst_bin_remove(GST_BIN(m_graph.Pipeline()), m_bin.get());
    {
        std::lock_guard lock(m_mutex);
        m_whole = ended && m_errorCount == 0;
    }
    m_place = usable ? CurrentPlace() : QString();
    if (!usable)
        RemoveOwnFile();
    CloseFile();
    m_bytesWritten = m_place.isEmpty() ? 0 : quint64(std::max<qint64>(QFileInfo(m_place).size(), 0));
    m_done = true;
    return m_whole;
}

// Counted as the file sink takes the bytes: the disk gets them up to its buffer's
// size later, so the size on disk lags behind.
quint64 RecordBranch::BytesWritten()
{
    return m_done ? m_bytesWritten : m_fileEnd.load();
}

QString RecordBranch::FinalPlace() const
{
    return m_place;
}

bool RecordBranch::Contains(GstObject *object) const
{
    return m_bin && gst_object_has_as_ancestor(object, GST_OBJECT(m_bin.get()));
}

} // namespace capture
