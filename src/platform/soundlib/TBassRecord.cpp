/*
 * Drives the current sound library table for the level meter. The constructor opens the default
 * device and capture, SelectInput restarts a 44.1 kHz stereo capture on the chosen device and
 * input, and GetLevel turns its packed peaks into a meter value. All instances share one running
 * capture, whose handle is LevelCaptureHandle.
 */
#include "platform/soundlib/TBassRecord.h"

#include "platform/soundlib/SoundLibrary.h"

#include <algorithm>
#include <cstdlib>

quint32 LevelCaptureHandle = 0;

namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr float kInitialGain = 0.8f;
constexpr float kLowestGain = 0.01f;

void StopLevelCapture()
{
    // With no capture running there is nothing to release, so a second call does nothing.
    if (LevelCaptureHandle == 0)
        return;
    Bass().BassStopChannel(LevelCaptureHandle);
    Bass().BassCloseCapture();
    Bass().BassFreeChannel(LevelCaptureHandle);
    Bass().BassCloseDevice();
    // Clearing the handle makes later level polls and InputLost see that no capture runs.
    LevelCaptureHandle = 0;
}

} // namespace

TBassRecord::TBassRecord(WId window)
{
    Ready = false;
    bool opened = Bass().BassOpenDevice(-1, kFrequency, 0, window, nullptr) != 0;
    if (opened)
        opened = Bass().BassOpenCapture(-1) != 0;
    Ready = opened;
    Gain = kInitialGain;
}

TBassRecord::~TBassRecord()
{
    StopLevelCapture();
}

void TBassRecord::SelectInput(int device, int input)
{
    Ready = true;
    StopLevelCapture();
    Bass().BassOpenCapture(device);
    Bass().BassSelectCapture(device);
    Bass().BassSetCaptureInput(input, kBassInputOn, -1.0f);
    LevelCaptureHandle = Bass().BassStartCapture(kFrequency, kChannels, 0, nullptr, 0);
}

void TBassRecord::SetGain(int percent)
{
    Gain = float(percent * 0.01);
    // The test !(Gain > 0) catches zero and negative percents, so SetGain(0) gives 0.01.
    if (!(Gain > 0))
        Gain = kLowestGain;
}

int TBassRecord::GetLevel()
{
    // The high half holds the right peak and the low half the left peak, each polled separately.
    // Example: peak 16384, Gain 0.8 and jitter 95 give a meter of 40, which returns 38.
    const unsigned first = Bass().BassChannelLevel(LevelCaptureHandle) >> 16;
    const unsigned second = Bass().BassChannelLevel(LevelCaptureHandle) & 0xFFFFu;
    const unsigned peak = std::max(first, second);
    const int jitterPercent = 90 + std::rand() % 10;
    const long double meter = peak * static_cast<long double>(Gain) * 100 / 32768;
    // In whole percent first, so that 99 % of a full meter is 99, not 98.99...
    return int(jitterPercent * meter / 100);
}

bool TBassRecord::InputLost()
{
    // When no capture was ever started, this is false and the library is not asked.
    return LevelCaptureHandle != 0 && Bass().BassCaptureDeviceLost(LevelCaptureHandle) != 0;
}
