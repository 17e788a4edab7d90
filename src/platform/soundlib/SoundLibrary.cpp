#include "platform/soundlib/SoundLibrary.h"

#include "platform/capture/DeviceCatalog.h"
#include "platform/capture/GstSupport.h"
#include "platform/capture/WaitBudgets.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>

namespace {


// Peaks older than this belong to a capture that stopped giving sound.
constexpr gint64 kStalePeaksUs = 250 * 1000;
// The meter reads every 100 ms: buffers of 40 ms keep it current at a
// quarter of the wake-ups of the sound server's usual 10 ms.
constexpr gint64 kBufferUs = 40 * 1000;
constexpr gint64 kSourceBufferUs = 4 * kBufferUs;

// Written by the streaming thread, read by the level query.
struct Peaks
{
    std::atomic<quint32> packed{0};
    std::atomic<gint64> takenAtUs{0};
};

// A capture keeps to the device it was started on, by its identity: while the
// device is gone it runs nothing, and when it is plugged in again it records
// from it once more.
struct LevelCapture
{
    const void *listedDevice = nullptr;
    int input = 0;
    int frequency = 0;
    int channels = 0;
    bool stopped = false;
    // The device the pipeline records from; null while the listed one is gone.
    const void *openedDevice = nullptr;
    GstElementPtr pipeline;
    std::shared_ptr<Peaks> peaks;
};

struct LibraryState
{
    bool deviceOpen = false;
    int openedCapture = -1;
    int selectedCapture = -1;
    int selectedInput = 0;
    quint32 nextHandle = 1;
    std::map<quint32, LevelCapture> captures;
};

LibraryState &State()
{
    static LibraryState state;
    return state;
}

quint32 PeakOf(qint16 sample)
{
    return quint32(std::abs(int(sample)));
}

GstPadProbeReturn KeepPeaks(GstPad *, GstPadProbeInfo *info, gpointer userData)
{
    auto *peaks = static_cast<std::shared_ptr<Peaks> *>(userData)->get();
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstMapInfo map;
    if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_READ))
        return GST_PAD_PROBE_OK;
    const auto *samples = reinterpret_cast<const qint16 *>(map.data);
    const gsize frames = map.size / (2 * sizeof(qint16));
    quint32 left = 0;
    quint32 right = 0;
    for (gsize frame = 0; frame < frames; ++frame) {
        left = std::max(left, PeakOf(samples[2 * frame]));
        right = std::max(right, PeakOf(samples[2 * frame + 1]));
    }
    gst_buffer_unmap(buffer, &map);
    peaks->packed.store(right << 16 | left);
    peaks->takenAtUs.store(g_get_monotonic_time());
    return GST_PAD_PROBE_OK;
}

bool ElementsPresent()
{
    capture::EnsureGstreamer();
    for (const char *factory : {"audioconvert", "audioresample", "capsfilter", "fakesink"}) {
        if (!capture::HasElementFactory(factory))
            return false;
    }
    return true;
}

// source ! audioconvert ! audioresample ! 16-bit stereo at the rate ! fakesink,
// the peaks taken from every buffer that reaches the sink.
void SetIfPresent(GstElement *element, const char *property, gint64 value)
{
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), property))
        g_object_set(element, property, value, nullptr);
}

GstElementPtr MakeLevelPipeline(GstElementPtr source, int frequency, int channels,
                                const std::shared_ptr<Peaks> &peaks)
{
    GstElementPtr convert, resample, format, sink;
    if (!source || !capture::MakeElements({{&convert, "audioconvert"}, {&resample, "audioresample"},
                                           {&format, "capsfilter"}, {&sink, "fakesink"}}))
        return nullptr;
    GstCapsPtr caps(gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "layout",
                                                 G_TYPE_STRING, "interleaved", "rate", G_TYPE_INT, frequency,
                                                 "channels", G_TYPE_INT, channels, nullptr));
    g_object_set(format.get(), "caps", caps.get(), nullptr);
    SetIfPresent(source.get(), "latency-time", kBufferUs);
    SetIfPresent(source.get(), "buffer-time", kSourceBufferUs);
    g_object_set(sink.get(), "sync", FALSE, "async", FALSE, nullptr);
    GstElementPtr pipeline(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new("level-capture"))));
    if (!capture::AddAndLink(GST_BIN(pipeline.get()),
                             {source.get(), convert.get(), resample.get(), format.get(), sink.get()}))
        return nullptr;
    // Nobody reads this pipeline's bus: drop its messages instead of piling them up.
    GstBusPtr bus(gst_element_get_bus(pipeline.get()));
    gst_bus_set_flushing(bus.get(), TRUE);
    GstPadPtr pad(gst_element_get_static_pad(sink.get(), "sink"));
    gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_BUFFER, KeepPeaks, new std::shared_ptr<Peaks>(peaks),
                      [](gpointer data) { delete static_cast<std::shared_ptr<Peaks> *>(data); });
    return pipeline;
}

int OpenDevice(int, int, unsigned, WId, void *)
{
    State().deviceOpen = ElementsPresent();
    return State().deviceOpen ? 1 : 0;
}

int OpenCapture(int device)
{
    if (!ElementsPresent())
        return 0;
    if (device != -1 && !capture::DeviceCatalog::Instance().AudioDeviceKey(device))
        return 0;
    State().openedCapture = device;
    return 1;
}

int SelectCapture(int device)
{
    State().selectedCapture = device == -1 ? 0 : device;
    return 1;
}

int SetCaptureInput(int input, unsigned, float)
{
    State().selectedInput = input;
    return 1;
}

// The pipeline keeps what its probe writes to alive itself, so a stop that a
// sound server holds up past the budget may go on alone.
void CloseLevelPipeline(LevelCapture &levelCapture)
{
    if (levelCapture.pipeline && !capture::StopWithin(levelCapture.pipeline.get(), capture::kDeviceStopBudgetMs))
        qWarning("sound: the level meter's source did not stop within %d ms; left to stop on its own",
                 capture::kDeviceStopBudgetMs);
    levelCapture.pipeline.reset();
    levelCapture.peaks.reset();
    levelCapture.openedDevice = nullptr;
}

// Keeps the capture on its device as it is there now: closed while it is gone,
// opened again once it is back. False when it is there but cannot be recorded.
bool FollowDevice(LevelCapture &levelCapture)
{
    capture::DeviceCatalog &catalog = capture::DeviceCatalog::Instance();
    const void *present = levelCapture.stopped ? nullptr : catalog.PresentAudioDevice(levelCapture.listedDevice);
    if (present && present == levelCapture.openedDevice)
        return levelCapture.pipeline != nullptr;
    CloseLevelPipeline(levelCapture);
    if (!present)
        return true;
    levelCapture.openedDevice = present;
    auto peaks = std::make_shared<Peaks>();
    GstElementPtr source =
        catalog.MakeAudioSource(catalog.AudioDeviceIndex(levelCapture.listedDevice), levelCapture.input);
    GstElementPtr pipeline =
        MakeLevelPipeline(std::move(source), levelCapture.frequency, levelCapture.channels, peaks);
    if (!pipeline)
        return false;
    if (gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(pipeline.get(), GST_STATE_NULL);
        return false;
    }
    levelCapture.pipeline = std::move(pipeline);
    levelCapture.peaks = std::move(peaks);
    return true;
}

LevelCapture *FindCapture(quint32 handle)
{
    const auto found = State().captures.find(handle);
    return found != State().captures.end() ? &found->second : nullptr;
}

// A removed device is let go at once, not at the next query: the sound server
// would otherwise move its stream to another device meanwhile.
void WatchRemovedDevices()
{
    static const QMetaObject::Connection watch =
        QObject::connect(&capture::DeviceCatalog::Instance(), &capture::DeviceCatalog::DeviceRemoved, [] {
            for (auto &entry : State().captures)
                FollowDevice(entry.second);
        });
}

quint32 StartCapture(int frequency, int channels, unsigned, void *, void *)
{
    LibraryState &state = State();
    LevelCapture levelCapture;
    levelCapture.listedDevice = capture::DeviceCatalog::Instance().AudioDeviceKey(state.selectedCapture);
    // With no input chosen the device is heard on its first one, as it is recorded.
    levelCapture.input = std::max(state.selectedInput, 0);
    levelCapture.frequency = frequency;
    levelCapture.channels = channels;
    if (!levelCapture.listedDevice || !FollowDevice(levelCapture))
        return 0;
    WatchRemovedDevices();
    const quint32 handle = state.nextHandle++;
    state.captures.emplace(handle, std::move(levelCapture));
    return handle;
}

quint32 ChannelLevel(quint32 handle)
{
    LevelCapture *levelCapture = FindCapture(handle);
    if (!levelCapture || !FollowDevice(*levelCapture) || !levelCapture->peaks)
        return 0;
    const Peaks &peaks = *levelCapture->peaks;
    if (g_get_monotonic_time() - peaks.takenAtUs.load() > kStalePeaksUs)
        return 0;
    return peaks.packed.load();
}

int StopChannel(quint32 handle)
{
    LevelCapture *levelCapture = FindCapture(handle);
    if (!levelCapture)
        return 0;
    levelCapture->stopped = true;
    CloseLevelPipeline(*levelCapture);
    return 1;
}

int CaptureDeviceLost(quint32 handle)
{
    LevelCapture *levelCapture = FindCapture(handle);
    if (!levelCapture || levelCapture->stopped)
        return 0;
    FollowDevice(*levelCapture);
    return levelCapture->openedDevice ? 0 : 1;
}

int CloseCapture()
{
    State().openedCapture = -1;
    return 1;
}

int FreeChannel(quint32 handle)
{
    LevelCapture *capture = FindCapture(handle);
    if (!capture)
        return 0;
    CloseLevelPipeline(*capture);
    State().captures.erase(handle);
    return 1;
}

int CloseDevice()
{
    State().deviceOpen = false;
    return 1;
}

SoundLibrary &CurrentLibrary()
{
    static SoundLibrary library = GStreamerSoundLibrary();
    return library;
}

} // namespace

const SoundLibrary &GStreamerSoundLibrary()
{
    static const SoundLibrary library{OpenDevice,   OpenCapture,  SelectCapture, SetCaptureInput,
                                      StartCapture, ChannelLevel, StopChannel,   CloseCapture,
                                      FreeChannel,  CloseDevice,  CaptureDeviceLost};
    return library;
}

const SoundLibrary &Bass()
{
    return CurrentLibrary();
}

void SetSoundLibrary(const SoundLibrary &library)
{
    CurrentLibrary() = library;
}
