/*
 * Lists the video and audio compressors offered for recording, keeping only those whose encoder
 * factory is installed. It also turns a chosen entry and its shown setting into a configured
 * encoder element. Each list is built and filtered once, on its first call, and reused after that.
 * PreloadRecordingPlugins gathers the same factory names plus the muxers and loads their plugins
 * on a detached thread.
 */
#include "platform/capture/Compressors.h"
#include "platform/capture/GstSupport.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <thread>

namespace capture {
namespace {

// The libav video encoders here ignore their bit rate and quantizer settings; the
// quantizer's upper limit is what governs their quality.
CompressorTuning LibavQuality()
{
    // Shown quality runs from 1 to 100 with a default of 75 and maps onto qmax 31 down to 2, so a
    // higher shown quality allows a lower quantizer.
    return {QStringLiteral("Quality:"), "qmax", 1, 100, 75, 31, 2, {}};
}

std::vector<CompressorEntry> Installed(std::vector<CompressorEntry> entries)
{
    // Entries with a null factory (PCM) are always kept; any other entry is dropped when its
    // factory is not found.
    std::erase_if(entries, [](const CompressorEntry &entry) {
        return entry.factory && !HasElementFactory(entry.factory);
    });
    return entries;
}

} // namespace

// avenc_mpeg4 is not offered: in this gst-libav every timestamp it gives is invalid.
const std::vector<CompressorEntry> &VideoCompressorList()
{
    static const std::vector<CompressorEntry> list = Installed({
        {QStringLiteral("Microsoft MPEG-4 V2"), "avenc_msmpeg4v2", {}, LibavQuality()},
        {QStringLiteral("Microsoft MPEG-4 V3"), "avenc_msmpeg4", {}, LibavQuality()},
        {QStringLiteral("Motion JPEG"), "jpegenc", {},
         CompressorTuning{QStringLiteral("Quality:"), "quality", 1, 100, 85, 1, 100, {}}},
    });
    return list;
}

const std::vector<CompressorEntry> &AudioCompressorList()
{
    static const std::vector<CompressorEntry> list = Installed({
        {QStringLiteral("PCM"), nullptr, {}, std::nullopt},
        {QStringLiteral("MPEG Layer-3"), "lamemp3enc", {{"target", "bitrate"}, {"cbr", "true"}},
         CompressorTuning{QStringLiteral("Bit rate (kbit/s):"), "bitrate", 32, 320, 128, 32, 320,
                          {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}}},
        {QStringLiteral("A-Law"), "alawenc", {}, std::nullopt},
        {QStringLiteral("mu-Law"), "mulawenc", {}, std::nullopt},
    });
    return list;
}

const CompressorEntry &WindowsMediaVideo()
{
    static const CompressorEntry entry{QStringLiteral("Windows Media Video 8"), "avenc_wmv2", {}, LibavQuality()};
    return entry;
}

const CompressorEntry &WindowsMediaAudio()
{
    static const CompressorEntry entry{QStringLiteral("Windows Media Audio 8"), "avenc_wmav2", {}, std::nullopt};
    return entry;
}

int CompressorTuning::PropertyValue(int shown) const
{
    const int clamped = std::clamp(shown, minimum, maximum);
    // A range of a single value has no share to compute, so it gives the property at the minimum.
    if (maximum == minimum)
        return propertyAtMinimum;
    // Linear mapping: with LibavQuality, shown 75 gives a share of 74/99, about 0.75, and 31 +
    // 0.75 × (2 − 31) rounds to qmax 9; shown 1 gives 31 and shown 100 gives 2.
    const double share = double(clamped - minimum) / (maximum - minimum);
    return int(std::lround(propertyAtMinimum + share * (propertyAtMaximum - propertyAtMinimum)));
}

GstElementPtr MakeEncoder(const CompressorEntry &entry, int tuningValue)
{
    if (!entry.factory)
        return MakeElement("audioconvert");
    GstElementPtr encoder = MakeElement(entry.factory);
    if (!encoder)
        return nullptr;
    // Fixed properties are given as strings so that enum and boolean values such as target=bitrate
    // and cbr=true are parsed from their text.
    for (const auto &[property, value] : entry.fixedProperties)
        gst_util_set_object_arg(G_OBJECT(encoder.get()), property, value);
    if (entry.tuning) {
        // The shown value is clamped to the tuning range and mapped before it is set.
        g_object_set(encoder.get(), entry.tuning->property, entry.tuning->PropertyValue(tuningValue), nullptr);
    }
    return encoder;
}

void PreloadRecordingPlugins()
{
    static std::once_flag once;
    std::call_once(once, [] {
        std::vector<const char *> factories{"avimux", "avmux_asf", "audiobuffersplit", WindowsMediaVideo().factory,
                                            WindowsMediaAudio().factory};
        for (const auto *list : {&VideoCompressorList(), &AudioCompressorList()})
            for (const CompressorEntry &entry : *list)
                if (entry.factory)
                    factories.push_back(entry.factory);
        // The names are copied into the detached thread. The feature reference returned by
        // gst_plugin_feature_load is released at once, because only the loading matters.
        std::thread([factories] {
            for (const char *name : factories) {
                GstObjectHandle<GstElementFactory> factory(gst_element_factory_find(name));
                if (factory)
                    GstObjectHandle<GstPluginFeature>(gst_plugin_feature_load(GST_PLUGIN_FEATURE(factory.get())));
            }
        }).detach();
    });
}

} // namespace capture
