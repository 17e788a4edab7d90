/*
 * Builds the fixed list of audio formats the sources can be converted to, with a readable label
 * and a GStreamer caps string for each, and finds where 44.1 kHz 16-bit stereo sits in it.
 */
#include "platform/capture/AudioFormats.h"

#include <algorithm>

namespace capture {

QString AudioFormatEntry::Text() const
{
    // Any channel count other than 1 is labelled Stereo.
    return QStringLiteral("%1 Hz, %2-bit %3")
        .arg(rate)
        .arg(bits)
        .arg(channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Stereo"));
}

QString AudioFormatEntry::CapsText() const
{
    // 8-bit maps to unsigned U8 and anything else to signed 16-bit little-endian; {22050, 8, 1}
    // gives "audio/x-raw,format=U8,layout=interleaved,rate=22050,channels=1".
    return QStringLiteral("audio/x-raw,format=%1,layout=interleaved,rate=%2,channels=%3")
        .arg(bits == 8 ? QStringLiteral("U8") : QStringLiteral("S16LE"))
        .arg(rate)
        .arg(channels);
}

const std::vector<AudioFormatEntry> &AudioFormatList()
{
    // Best first: a choice never made (index 0 of a missing setting) still sounds right.
    static const std::vector<AudioFormatEntry> formats = [] {
        std::vector<AudioFormatEntry> list;
        // 7 rates × 2 depths × 2 channel counts give 28 entries, ordered by rate descending,
        // 16-bit before 8-bit, stereo before mono; index 0 is 48000/16/2.
        for (int rate : {48000, 44100, 32000, 22050, 16000, 11025, 8000})
            for (int bits : {16, 8})
                for (int channels : {2, 1})
                    list.push_back({rate, bits, channels});
        return list;
    }();
    return formats;
}

int DefaultAudioFormatIndex()
{
    const auto &formats = AudioFormatList();
    const auto found = std::find_if(formats.begin(), formats.end(), [](const AudioFormatEntry &format) {
        return format.rate == 44100 && format.bits == 16 && format.channels == 2;
    });
    // The four 48000 entries come first, so this is index 4.
    return int(found - formats.begin());
}

} // namespace capture
