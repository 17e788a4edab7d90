#pragma once

#include <QtGui/qwindowdefs.h>

// The sound library the level monitor records through: the device is opened
// once, then the recording side of a device and one of its inputs are opened,
// a capture of 2 channels is started and its two channel peaks are polled.
// Devices and inputs are numbered exactly as the capture component's audio
// device and input lists. Nothing of the caller runs on the library's threads:
// the peaks are only polled. Every operation is called on the GUI thread.
//
// The operations are reached through a table so that a test can put a
// recorder in place of the library.
struct SoundLibrary
{
    // Nonzero on success.
    int (*BassOpenDevice)(int device, int frequency, unsigned flags, WId window, void *reserved);
    // −1: the default recording device. Nonzero when the device can be recorded.
    int (*BassOpenCapture)(int device);
    int (*BassSelectCapture)(int device);
    int (*BassSetCaptureInput)(int input, unsigned flags, float volume);
    // The capture's handle, 0 when it did not start.
    quint32 (*BassStartCapture)(int frequency, int channels, unsigned flags, void *procedure, void *user);
    // Two peaks of 0 to 32768: the left channel in the low half, the right in
    // the high half; 0 for a capture that gives no sound (or no handle).
    quint32 (*BassChannelLevel)(quint32 handle);
    int (*BassStopChannel)(quint32 handle);
    int (*BassCloseCapture)();
    int (*BassFreeChannel)(quint32 handle);
    int (*BassCloseDevice)();
    // Nonzero while the device the capture was started on has gone and is not
    // back. Meanwhile the capture gives no sound; it takes the device up again
    // once it is plugged in again. A capture is never moved to another device.
    int (*BassCaptureDeviceLost)(quint32 handle);
};

// The library on GStreamer.
const SoundLibrary &GStreamerSoundLibrary();

// The table in use; a test may replace it (GStreamerSoundLibrary() restores it).
const SoundLibrary &Bass();
void SetSoundLibrary(const SoundLibrary &library);

// The flag of BassSetCaptureInput that switches the input on.
inline constexpr unsigned kBassInputOn = 0x20000;
