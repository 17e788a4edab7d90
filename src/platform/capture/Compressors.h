#pragma once

#include "platform/GstHandles.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace capture {

// The one setting a compressor's dialog offers (quality or bit rate).
struct CompressorTuning
{
    QString label;
    const char *property;
    int minimum;
    int maximum;
    int defaultValue;
    int propertyAtMinimum; // the property's value for the shown minimum,
    int propertyAtMaximum; // and for the maximum; linear between
    std::vector<int> choices; // non-empty when only these values are valid

    int PropertyValue(int shown) const;
};

struct CompressorEntry
{
    QString name;
    const char *factory; // null: the sound is stored as it comes (PCM)
    std::vector<std::pair<const char *, const char *>> fixedProperties;
    std::optional<CompressorTuning> tuning;
};

// The compressors whose encoders are installed, in list order.
const std::vector<CompressorEntry> &VideoCompressorList();
const std::vector<CompressorEntry> &AudioCompressorList();

// What ".wmv" recordings use whatever compressors are chosen: WMV 8 and WMA 8.
const CompressorEntry &WindowsMediaVideo();
const CompressorEntry &WindowsMediaAudio();

// The encoder for the entry, its tuning set to tuningValue (the shown value);
// for PCM an audioconvert that passes the sound on.
GstElementPtr MakeEncoder(const CompressorEntry &entry, int tuningValue);

// Loads the encoders' and muxers' plugins on a worker thread, so that the first
// recording does not stop the preview while they load (libav takes 0.1 s).
void PreloadRecordingPlugins();

} // namespace capture
