#pragma once

#include "platform/GstHandles.h"

#include <QObject>
#include <QStringList>

#include <future>
#include <memory>
#include <vector>

namespace capture {

class BusRelay;

// One picture size and frame rate a camera offers.
struct StreamFormat
{
    QString text;     // "640 x 480, 30 fps"
    QString capsText; // what the source is held to
    int width;
    int height;
};

// The capture devices of the machine (GstDeviceMonitor) and, with
// PELORIN_TEST_DEVICES=1, the test camera and microphone after them. Video
// indexes are positions in VideoDeviceNames(); audio indexes are positions in
// the list AudioDeviceNames() returned last, which keeps its devices in place
// when one of them goes away, so that an index names the device that was shown
// for it. Lives on the GUI thread; the monitor is started by StartListing() or
// on first use, and reports removed devices there.
class DeviceCatalog : public QObject
{
    Q_OBJECT

public:
    static DeviceCatalog &Instance();
    // Initialises GStreamer and starts the monitor on a thread of their own, so
    // that the caller goes on meanwhile; the catalog's first use waits for them,
    // at most kDeviceListBudgetMs, and takes them up later when they are late.
    static void StartListing();

    QStringList VideoDeviceNames();
    QStringList AudioDeviceNames();
    QStringList AudioInputNames(int audioDevice);

    // The source element for the device, null when the index is outside the list.
    GstElementPtr MakeVideoSource(int videoDevice);
    GstElementPtr MakeAudioSource(int audioDevice, int audioInput);

    // The identity of the device behind an index, compared with DeviceRemoved's
    // (the test devices have keys of their own and are never removed); null for
    // an index outside the list. A key is never reused by another device.
    const void *VideoDeviceKey(int videoDevice);
    const void *AudioDeviceKey(int audioDevice);
    // The position of an audio device's key in the list last returned, −1 when
    // it is not in it.
    int AudioDeviceIndex(const void *audioKey);
    // The device there now for a listed key: the device itself, or, once it has
    // gone, a device of the same name plugged in since; null when there is none.
    const void *PresentAudioDevice(const void *audioKey);

    std::vector<StreamFormat> StreamFormats(int videoDevice);
    int DefaultStreamFormat(const std::vector<StreamFormat> &formats) const;

Q_SIGNALS:
    void DeviceRemoved(const void *deviceKey);

private:
    struct Listing;
    static Listing ListDevices();
    static std::future<Listing> &PendingListing();

    DeviceCatalog();
    ~DeviceCatalog() override;

    void Start();
    void Adopt(Listing listing);
    void OnMonitorMessage(GstMessagePtr message);
    GstDevice *RealDevice(const std::vector<GstDevicePtr> &devices, int index) const;
    GstDevice *PresentRealAudioDevice(int audioDevice);
    GstDevice *PresentDevice(GstDevice *listed) const;
    bool IsTestCamera(int videoDevice);
    bool IsTestMicrophone(int audioDevice);

    bool m_listingWaited = false;
    GstDeviceMonitorPtr m_monitor;
    std::unique_ptr<BusRelay> m_monitorRelay;
    std::vector<GstDevicePtr> m_videoDevices;
    std::vector<GstDevicePtr> m_audioDevices;
    // As AudioDeviceNames() listed them last.
    std::vector<GstDevice *> m_listedAudioDevices;
    // Removed devices stay alive, so that their keys are never taken by new ones.
    std::vector<GstDevicePtr> m_goneDevices;
};

} // namespace capture
