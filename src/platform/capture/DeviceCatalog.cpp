/*
 * Keeps the cameras and microphones found by a GStreamer device monitor and appends optional test
 * devices after the real ones. It makes source elements, keys and stream formats for devices
 * chosen by list index. The first listing runs on a detached thread; Start waits for it once
 * within a budget and later takes it up when it is ready. Adopt then takes over the monitor and
 * its bus, so that added and removed devices update the lists. Audio indexes refer to a snapshot
 * taken when names were last handed out, so a selection stays on the same device while others come
 * and go.
 */
#include "platform/capture/DeviceCatalog.h"
#include "platform/capture/BusRelay.h"
#include "platform/capture/GstSupport.h"
#include "platform/capture/TestDeviceSources.h"
#include "platform/capture/TestDevices.h"
#include "platform/capture/WaitBudgets.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace capture {
namespace {

// Used both to filter the monitor and to sort each found device: a device without the video class
// goes to the audio list.
const char *const VideoClass = "Video/Source";
const char *const AudioClass = "Audio/Source";

// The one input of a sound server's source; the server has no inputs to choose.
const QString RealDeviceInput = QStringLiteral("Capture");

QString NameOf(GstDevice *device)
{
    GCharPtr name(gst_device_get_display_name(device));
    return ToQString(name.get());
}

QStringList Names(const std::vector<GstDevicePtr> &devices)
{
    QStringList names;
    for (const GstDevicePtr &device : devices)
        names << NameOf(device.get());
    return names;
}

// Compares by pointer identity, which is what keys and the audio snapshot store.
bool Contains(const std::vector<GstDevicePtr> &devices, const void *device)
{
    return std::any_of(devices.begin(), devices.end(),
                       [device](const GstDevicePtr &known) { return known.get() == device; });
}

std::vector<GstDevice *> RawDevices(const std::vector<GstDevicePtr> &devices)
{
    std::vector<GstDevice *> raw;
    for (const GstDevicePtr &device : devices)
        raw.push_back(device.get());
    return raw;
}

// Whole rates print as integers and others with two decimals: 30/1 gives "30", and 30000/1001
// gives "29.97".
QString FrameRateText(int numerator, int denominator)
{
    if (denominator == 1)
        return QString::number(numerator);
    return QString::number(double(numerator) / denominator, 'f', 2);
}

// For a YUY2 picture of 640 x 480 at 30/1, the label is "640 x 480, 30 fps (YUY2)" and the caps
// text is "video/x-raw,width=640,height=480,framerate=30/1,format=YUY2".
void AddFormat(std::vector<StreamFormat> &formats, const GstStructure *structure, int width, int height,
               int numerator, int denominator)
{
    const QString media = ToQString(gst_structure_get_name(structure));
    const QString pixelFormat = ToQString(gst_structure_get_string(structure, "format"));
    QString text = QStringLiteral("%1 x %2, %3 fps").arg(width).arg(height).arg(FrameRateText(numerator, denominator));
    QString caps = QStringLiteral("%1,width=%2,height=%3,framerate=%4/%5")
                       .arg(media).arg(width).arg(height).arg(numerator).arg(denominator);
    if (!pixelFormat.isEmpty()) {
        text += QStringLiteral(" (%1)").arg(pixelFormat);
        caps += QStringLiteral(",format=%1").arg(pixelFormat);
    } else if (media == QLatin1String("image/jpeg")) {
        // JPEG caps carry no format field, so only the label gets MJPG and the caps text stays
        // without a format.
        text += QStringLiteral(" (MJPG)");
    }
    // Caps structures can repeat a size and rate. An entry whose caps text is already present is
    // skipped, so the first-seen order is kept.
    const bool known = std::any_of(formats.begin(), formats.end(),
                                   [&caps](const StreamFormat &format) { return format.capsText == caps; });
    if (!known)
        formats.push_back({text, caps, width, height});
}

// Fixed sizes with their fixed or listed frame rates; ranges are left to negotiation.
void AddFormats(std::vector<StreamFormat> &formats, const GstStructure *structure)
{
    int width = 0;
    int height = 0;
    // gst_structure_get_int fails on a width or height given as a range, so such a structure adds
    // nothing.
    if (!gst_structure_get_int(structure, "width", &width) || !gst_structure_get_int(structure, "height", &height))
        return;
    const GValue *rates = gst_structure_get_value(structure, "framerate");
    // A single rate adds one entry and a list adds one per fraction in it; a rate range or a
    // missing rate adds none.
    if (rates && GST_VALUE_HOLDS_FRACTION(rates)) {
        AddFormat(formats, structure, width, height, gst_value_get_fraction_numerator(rates),
                  gst_value_get_fraction_denominator(rates));
    } else if (rates && GST_VALUE_HOLDS_LIST(rates)) {
        for (guint i = 0; i < gst_value_list_get_size(rates); ++i) {
            const GValue *rate = gst_value_list_get_value(rates, i);
            if (GST_VALUE_HOLDS_FRACTION(rate))
                AddFormat(formats, structure, width, height, gst_value_get_fraction_numerator(rate),
                          gst_value_get_fraction_denominator(rate));
        }
    }
}

GstElementPtr MakeDeviceSource(GstDevice *device)
{
    // The created element is floating, and ref_sink turns it into the reference the pointer owns.
    // A null device or a failed creation gives null.
    GstElement *source = device ? gst_device_create_element(device, nullptr) : nullptr;
    return GstElementPtr(source ? GST_ELEMENT(gst_object_ref_sink(source)) : nullptr);
}

std::vector<StreamFormat> TestCameraFormats()
{
    const auto format = [](int width, int height, int rate) {
        return StreamFormat{QStringLiteral("%1 x %2, %3 fps").arg(width).arg(height).arg(rate),
                            QStringLiteral("video/x-raw,format=I420,width=%1,height=%2,framerate=%3/1")
                                .arg(width).arg(height).arg(rate),
                            width, height};
    };
    // These are offered in this order; the first entry is the raw 640 x 480 one that
    // DefaultStreamFormat picks.
    return {format(640, 480, 30), format(320, 240, 30), format(160, 120, 30), format(1280, 720, 30),
            format(640, 480, 15)};
}

} // namespace

// The started monitor and the devices it found then.
struct DeviceCatalog::Listing
{
    // Kept together with its devices so that Adopt can take over the monitor's bus.
    GstDeviceMonitorPtr monitor;
    std::vector<GstDevicePtr> videoDevices;
    std::vector<GstDevicePtr> audioDevices;
};

DeviceCatalog::Listing DeviceCatalog::ListDevices()
{
    EnsureGstreamer();
    Listing listing;
    listing.monitor.reset(GST_DEVICE_MONITOR(gst_object_ref_sink(gst_device_monitor_new())));
    gst_device_monitor_add_filter(listing.monitor.get(), VideoClass, nullptr);
    gst_device_monitor_add_filter(listing.monitor.get(), AudioClass, nullptr);
    // A monitor that does not start is still kept in the listing, so Start adopts it all the same
    // and does not try again.
    if (!gst_device_monitor_start(listing.monitor.get()))
        qWarning("capture: the device monitor did not start; only test devices are listed");
    const GObjectListPtr devices(gst_device_monitor_get_devices(listing.monitor.get()));
    for (GList *item = devices.get(); item; item = item->next) {
        GstDevicePtr device = RefObject(GST_DEVICE(item->data));
        auto &list = gst_device_has_classes(device.get(), VideoClass) ? listing.videoDevices : listing.audioDevices;
        list.push_back(std::move(device));
    }
    return listing;
}

// Never destroyed: the listing thread may still run when the process ends.
std::future<DeviceCatalog::Listing> &DeviceCatalog::PendingListing()
{
    // Filled by StartListing and polled by Start, which takes its value once.
    static auto *pending = new std::future<Listing>;
    return *pending;
}

void DeviceCatalog::StartListing()
{
    static std::once_flag once;
    // The listing is started once per process however often Start runs, and it runs apart from the
    // caller so that the wait in Start stays within its budget.
    std::call_once(once, [] {
        std::promise<Listing> promise;
        PendingListing() = promise.get_future();
        // The promise is moved into the detached thread, which fulfils it with the finished
        // listing.
        std::thread([promise = std::move(promise)]() mutable { promise.set_value(ListDevices()); }).detach();
    });
}

DeviceCatalog &DeviceCatalog::Instance()
{
    // Never destroyed: the monitor's threads may post until the process ends.
    static DeviceCatalog *catalog = new DeviceCatalog;
    return *catalog;
}

DeviceCatalog::DeviceCatalog() = default;
DeviceCatalog::~DeviceCatalog() = default;

void DeviceCatalog::Start()
{
    // A non-null monitor means a listing has been adopted. A future's value can be taken only
    // once, so it is never read again.
    if (m_monitor)
        return;
    StartListing();
    std::future<Listing> &pending = PendingListing();
    // Waited for once; after a wait that ran out, taken up by the first use
    // that finds it done.
    const auto wait = std::chrono::milliseconds(m_listingWaited ? 0 : kDeviceListBudgetMs);
    // The first call waits up to kDeviceListBudgetMs; every later call only polls, so no caller
    // waits twice.
    const bool listed = pending.wait_for(wait) == std::future_status::ready;
    if (!listed && !m_listingWaited)
        qWarning("capture: no devices listed within %d ms; they are listed once they are", kDeviceListBudgetMs);
    m_listingWaited = true;
    if (listed)
        Adopt(pending.get());
}

void DeviceCatalog::Adopt(Listing listing)
{
    m_monitor = std::move(listing.monitor);
    m_videoDevices = std::move(listing.videoDevices);
    m_audioDevices = std::move(listing.audioDevices);
    // The audio snapshot starts out in the listed order, so audio indexes resolve before
    // AudioDeviceNames is first called.
    m_listedAudioDevices = RawDevices(m_audioDevices);
    GstBusPtr bus(gst_device_monitor_get_bus(m_monitor.get()));
    // OnMonitorMessage takes a GstMessagePtr by value, so each relayed message gets its own
    // reference here.
    m_monitorRelay = std::make_unique<BusRelay>(
        bus.get(), [this](GstMessage *message) { OnMonitorMessage(RefMiniObject(message)); });
    // What the monitor posted before the relay took its bus over.
    while (GstMessage *queued = gst_bus_pop(bus.get()))
        OnMonitorMessage(GstMessagePtr(queued));
}

void DeviceCatalog::OnMonitorMessage(GstMessagePtr message)
{
    GstDevice *rawDevice = nullptr;
    // The parsed device comes with its own reference, which the pointer takes. A device already in
    // its list is not added twice.
    if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_DEVICE_ADDED) {
        gst_message_parse_device_added(message.get(), &rawDevice);
        GstDevicePtr device(rawDevice);
        auto &list = gst_device_has_classes(device.get(), VideoClass) ? m_videoDevices : m_audioDevices;
        if (!Contains(list, device.get()))
            list.push_back(std::move(device));
    } else if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_DEVICE_REMOVED) {
        gst_message_parse_device_removed(message.get(), &rawDevice);
        GstDevicePtr device(rawDevice);
        for (auto *list : {&m_videoDevices, &m_audioDevices}) {
            const auto known = std::find_if(list->begin(), list->end(),
                                            [&device](const GstDevicePtr &entry) { return entry.get() == device.get(); });
            if (known != list->end()) {
                // Removed devices stay alive in m_goneDevices, so the raw pointers in the audio
                // snapshot and in keys still name a live object whose name PresentDevice can read.
                m_goneDevices.push_back(std::move(*known));
                list->erase(known);
            }
        }
        // Emitted for every removal message, whether or not the device was in a list.
        Q_EMIT DeviceRemoved(device.get());
    }
}

GstDevice *DeviceCatalog::RealDevice(const std::vector<GstDevicePtr> &devices, int index) const
{
    // Out-of-range indexes, including -1 and the test device's index one past the end, give null.
    return index >= 0 && index < int(devices.size()) ? devices[std::size_t(index)].get() : nullptr;
}

bool DeviceCatalog::IsTestCamera(int videoDevice)
{
    Start();
    // The test camera sits one past the real ones: with two cameras listed, index 2 is the test
    // camera when test devices are enabled.
    return TestDevices::Enabled() && videoDevice == int(m_videoDevices.size());
}

bool DeviceCatalog::IsTestMicrophone(int audioDevice)
{
    Start();
    // Measured against the snapshot rather than the current list, so the test microphone keeps the
    // index shown with the names.
    return TestDevices::Enabled() && audioDevice == int(m_listedAudioDevices.size());
}

GstDevice *DeviceCatalog::PresentRealAudioDevice(int audioDevice)
{
    Start();
    // The index refers to the snapshot of names last handed out. The device there may have gone
    // since, and PresentDevice resolves that.
    if (audioDevice < 0 || audioDevice >= int(m_listedAudioDevices.size()))
        return nullptr;
    return PresentDevice(m_listedAudioDevices[std::size_t(audioDevice)]);
}

GstDevice *DeviceCatalog::PresentDevice(GstDevice *listed) const
{
    // In the usual case the device is still present as the same object.
    if (Contains(m_audioDevices, listed))
        return listed;
    // Only a gone device's name is left to know it by when it is plugged in again.
    const QString name = NameOf(listed);
    for (const GstDevicePtr &device : m_audioDevices) {
        const bool listedItself = std::find(m_listedAudioDevices.begin(), m_listedAudioDevices.end(), device.get())
                                  != m_listedAudioDevices.end();
        // A device that is itself in the snapshot is skipped, so that a same-named device already
        // listed under another index is not taken for the gone one.
        if (!listedItself && NameOf(device.get()) == name)
            return device.get();
    }
    return nullptr;
}

QStringList DeviceCatalog::VideoDeviceNames()
{
    Start();
    QStringList names = Names(m_videoDevices);
    if (TestDevices::Enabled())
        names << TestCameraName;
    return names;
}

QStringList DeviceCatalog::AudioDeviceNames()
{
    Start();
    // Refreshes the snapshot to match the names returned. Indexes chosen from these names resolve
    // against it until the next call.
    m_listedAudioDevices = RawDevices(m_audioDevices);
    QStringList names = Names(m_audioDevices);
    if (TestDevices::Enabled())
        names << TestMicrophoneName;
    return names;
}

QStringList DeviceCatalog::AudioInputNames(int audioDevice)
{
    if (IsTestMicrophone(audioDevice))
        return TestMicrophoneInputs();
    // A real device offers its one input only while it is present; a gone device offers none.
    return PresentRealAudioDevice(audioDevice) ? QStringList{RealDeviceInput} : QStringList{};
}

GstElementPtr DeviceCatalog::MakeVideoSource(int videoDevice)
{
    if (IsTestCamera(videoDevice))
        return MakeTestCameraSource();
    // An unknown index gives a null element, which BuildVideo treats as a failure.
    return MakeDeviceSource(RealDevice(m_videoDevices, videoDevice));
}

GstElementPtr DeviceCatalog::MakeAudioSource(int audioDevice, int audioInput)
{
    if (IsTestMicrophone(audioDevice))
        return MakeTestMicrophoneSource(audioInput);
    // A real device has only input 0; any other input gives null.
    return audioInput == 0 ? MakeDeviceSource(PresentRealAudioDevice(audioDevice)) : nullptr;
}

const void *DeviceCatalog::VideoDeviceKey(int videoDevice)
{
    // The address of the test name is a key that no device pointer can equal.
    if (IsTestCamera(videoDevice))
        return &TestCameraName;
    return RealDevice(m_videoDevices, videoDevice);
}

const void *DeviceCatalog::AudioDeviceKey(int audioDevice)
{
    if (IsTestMicrophone(audioDevice))
        return &TestMicrophoneName;
    const bool listed = audioDevice >= 0 && audioDevice < int(m_listedAudioDevices.size());
    // Keys come from the snapshot, so they match the index that was picked even if that device has
    // gone since.
    return listed ? m_listedAudioDevices[std::size_t(audioDevice)] : nullptr;
}

int DeviceCatalog::AudioDeviceIndex(const void *audioKey)
{
    Start();
    if (audioKey == &TestMicrophoneName)
        return TestDevices::Enabled() ? int(m_listedAudioDevices.size()) : -1;
    const auto listed = std::find(m_listedAudioDevices.begin(), m_listedAudioDevices.end(), audioKey);
    // A key not in the snapshot, such as one for a device missing when names were last taken,
    // gives -1.
    return listed != m_listedAudioDevices.end() ? int(listed - m_listedAudioDevices.begin()) : -1;
}

const void *DeviceCatalog::PresentAudioDevice(const void *audioKey)
{
    if (audioKey == &TestMicrophoneName)
        return TestDevices::Enabled() ? audioKey : nullptr;
    const int index = AudioDeviceIndex(audioKey);
    // Resolving through the snapshot index lets PresentDevice find a device of the same name that
    // was plugged in again.
    return index >= 0 ? PresentRealAudioDevice(index) : nullptr;
}

std::vector<StreamFormat> DeviceCatalog::StreamFormats(int videoDevice)
{
    if (IsTestCamera(videoDevice))
        return TestCameraFormats();
    std::vector<StreamFormat> formats;
    GstDevice *device = RealDevice(m_videoDevices, videoDevice);
    if (!device)
        return formats;
    GstCapsPtr caps(gst_device_get_caps(device));
    // Caps structures are read in order, so formats keep the device's order apart from skipped
    // duplicates.
    for (guint i = 0; caps && i < gst_caps_get_size(caps.get()); ++i)
        AddFormats(formats, gst_caps_get_structure(caps.get(), i));
    return formats;
}

int DeviceCatalog::DefaultStreamFormat(const std::vector<StreamFormat> &formats) const
{
    // A 640 x 480 picture the camera sends uncompressed, else the first offered.
    for (std::size_t i = 0; i < formats.size(); ++i) {
        const StreamFormat &format = formats[i];
        // A raw 640 x 480 format is picked over MJPG of the same size. With none, the first entry
        // is picked, and an empty list gives -1.
        if (format.width == 640 && format.height == 480 && format.capsText.startsWith(QLatin1String("video/x-raw")))
            return int(i);
    }
    return formats.empty() ? -1 : 0;
}

} // namespace capture
