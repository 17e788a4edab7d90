#pragma once

#include <QString>

#include <vector>

namespace capture {

// One entry of the audio format list: the sound the sources are converted to.
struct AudioFormatEntry
{
    int rate;
    int bits;
    int channels;

    QString Text() const; // "44100 Hz, 16-bit Stereo"
    QString CapsText() const;
};

const std::vector<AudioFormatEntry> &AudioFormatList();
int DefaultAudioFormatIndex();

} // namespace capture
