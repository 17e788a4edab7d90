#pragma once

#include <QtGui/qwindowdefs.h>

// The input level monitor: records the chosen audio input through the sound
// library, only to turn its momentary peak into a meter value of 0 to 100. It
// records nothing and writes nothing.
class TBassRecord
{
public:
    explicit TBassRecord(WId window);
    ~TBassRecord();

    TBassRecord(const TBassRecord &) = delete;
    TBassRecord &operator=(const TBassRecord &) = delete;

    // Stops the running capture and starts one on that device and input.
    void SelectInput(int device, int input);
    // The meter's scale: percent / 100, at least 0.01.
    void SetGain(int percent);
    // The current meter value, with a jitter of 90 to 99 percent.
    int GetLevel();
    // The chosen input's device has gone and is not back: the meter reads 0
    // until it is plugged in again, and never another device meanwhile.
    bool InputLost();

    bool Ready = false;
    float Gain = 0.8f;
};

// The handle of the running level capture; 0 when none runs.
extern quint32 LevelCaptureHandle;
