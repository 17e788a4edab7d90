#pragma once

#include "platform/GstHandles.h"

#include <QObject>
#include <QStringList>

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
// PELORIN_TEST_DEVICES=1, the test camera and microphone after them. Indexes are
// positions in VideoDeviceNames() and AudioDeviceNames(). Lives on the GUI thread;
// the monitor is started on first use and reports removed devices there.
class DeviceCatalog : public QObject
{
    Q_OBJECT

public:
    static DeviceCatalog &Instance();

    QStringList VideoDeviceNames();
    QStringList AudioDeviceNames();
    QStringList AudioInputNames(int audioDevice);

    // The source element for the device, null when the index is outside the list.
    GstElementPtr MakeVideoSource(int videoDevice);
    GstElementPtr MakeAudioSource(int audioDevice, int audioInput);

    // The identity of the device behind an index, compared with DeviceRemoved's
    // (the test devices have keys of their own and are never removed); null for
    // an index outside the list.
    const void *VideoDeviceKey(int videoDevice);
    const void *AudioDeviceKey(int audioDevice);

    std::vector<StreamFormat> StreamFormats(int videoDevice);
    int DefaultStreamFormat(const std::vector<StreamFormat> &formats) const;

Q_SIGNALS:
    void DeviceRemoved(const void *deviceKey);

private:
    DeviceCatalog();
    ~DeviceCatalog() override;

    void Start();
    void OnMonitorMessage(GstMessagePtr message);
    GstDevice *RealDevice(const std::vector<GstDevicePtr> &devices, int index) const;
    bool IsTestCamera(int videoDevice);
    bool IsTestMicrophone(int audioDevice);

    GstDeviceMonitorPtr m_monitor;
    std::unique_ptr<BusRelay> m_monitorRelay;
    std::vector<GstDevicePtr> m_videoDevices;
    std::vector<GstDevicePtr> m_audioDevices;
};

} // namespace capture
