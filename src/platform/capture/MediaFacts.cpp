/*
 * Reads a media file's picture size, frame rate, codecs, sound format, duration and bit rate
 * through one discoverer that is created on first use and kept for the run. ReadMediaFacts asks
 * the discoverer synchronously, takes the first video stream that is not a still image, fills the
 * video facts from it and the sound facts from the first audio stream, then derives the frame
 * count and the bit rate from the duration. A file that is missing, unreadable within the
 * discoverer's timeout, or without a moving video stream gives no facts.
 */
#include "platform/capture/MediaFacts.h"
#include "platform/capture/GstSupport.h"
#include "platform/capture/WaitBudgets.h"

#include <gst/pbutils/pbutils.h>

#include <QFileInfo>

#include <cmath>

namespace capture {
namespace {

using DiscovererInfoPtr = GObjectHandle<GstDiscovererInfo>;

// Stream infos are plain GObjects; the list owns one reference to each.
using StreamList = GObjectListPtr;

GstDiscoverer *SharedDiscoverer()
{
    // Kept for the whole run: building one costs far more than a question to it.
    static GstDiscoverer *discoverer = [] {
        EnsureGstreamer();
        GError *rawError = nullptr;
        // The timeout applies to each file discovered; when creation fails, the null result is
        // kept, and every later ReadMediaFacts gives nothing.
        GstDiscoverer *made = gst_discoverer_new(kFileFactsBudgetMs * GST_MSECOND, &rawError);
        GErrorPtr error(rawError);
        return made;
    }();
    return discoverer;
}

QString CodecOf(GstDiscovererStreamInfo *stream, const char *tag)
{
    const GstTagList *tags = gst_discoverer_stream_info_get_tags(stream);
    gchar *rawName = nullptr;
    // The codec tag is preferred; without it the codec is described from the stream's caps, and an
    // empty string results when neither is available.
    if (tags && gst_tag_list_get_string(tags, tag, &rawName)) {
        GCharPtr name(rawName);
        return ToQString(name.get());
    }
    GstCapsPtr caps(gst_discoverer_stream_info_get_caps(stream));
    GCharPtr description(caps ? gst_pb_utils_get_codec_description(caps.get()) : nullptr);
    return ToQString(description.get());
}

void ReadVideo(GstDiscovererVideoInfo *video, MediaFacts &facts)
{
    facts.videoWidth = int(gst_discoverer_video_info_get_width(video));
    facts.videoHeight = int(gst_discoverer_video_info_get_height(video));
    const guint denominator = gst_discoverer_video_info_get_framerate_denom(video);
    // A denominator of 0 leaves frameRate at 0, which later makes frameCount 0 as well.
    if (denominator != 0)
        facts.frameRate = double(gst_discoverer_video_info_get_framerate_num(video)) / denominator;
    facts.videoCodec = CodecOf(GST_DISCOVERER_STREAM_INFO(video), GST_TAG_VIDEO_CODEC);
}

void ReadAudio(GstDiscovererAudioInfo *audio, MediaFacts &facts)
{
    facts.audioChannels = int(gst_discoverer_audio_info_get_channels(audio));
    facts.audioSampleRate = int(gst_discoverer_audio_info_get_sample_rate(audio));
    facts.audioBits = int(gst_discoverer_audio_info_get_depth(audio));
    facts.audioCodec = CodecOf(GST_DISCOVERER_STREAM_INFO(audio), GST_TAG_AUDIO_CODEC);
}

// A still picture (a JPEG saved as .avi) is no video stream.
GstDiscovererVideoInfo *FirstMovingVideo(GList *videos)
{
    for (GList *item = videos; item; item = item->next)
        if (!gst_discoverer_video_info_is_image(GST_DISCOVERER_VIDEO_INFO(item->data)))
            return GST_DISCOVERER_VIDEO_INFO(item->data);
    return nullptr;
}

} // namespace

std::optional<MediaFacts> ReadMediaFacts(const QString &path)
{
    const QFileInfo file(path);
    GstDiscoverer *discoverer = SharedDiscoverer();
    if (!discoverer || !file.isFile())
        return std::nullopt;
    GError *rawError = nullptr;
    DiscovererInfoPtr info(
        gst_discoverer_discover_uri(discoverer, FileUri(path).toUtf8().constData(), &rawError));
    GErrorPtr error(rawError);
    if (!info || gst_discoverer_info_get_result(info.get()) != GST_DISCOVERER_OK)
        return std::nullopt;
    StreamList videos(gst_discoverer_info_get_video_streams(info.get()));
    GstDiscovererVideoInfo *video = FirstMovingVideo(videos.get());
    if (!video)
        return std::nullopt;
    MediaFacts facts;
    ReadVideo(video, facts);
    StreamList audios(gst_discoverer_info_get_audio_streams(info.get()));
    // Only the first audio stream is read; a file without sound keeps the sound facts at zero.
    if (audios)
        ReadAudio(GST_DISCOVERER_AUDIO_INFO(audios->data), facts);
    const GstClockTime duration = gst_discoverer_info_get_duration(info.get());
    if (GST_CLOCK_TIME_IS_VALID(duration) && duration > 0) {
        // Nanoseconds divided by 100 give the 100-nanosecond units that duration uses: 2 s, or
        // 2,000,000,000 ns, becomes 20,000,000.
        facts.duration = qint64(duration / 100);
        const double seconds = double(duration) / GST_SECOND;
        // Both values are rounded: a 10 s file at 29.97 fps gives 300 frames, and 5,000,000 bytes
        // over 10 s give 4,000,000 bits per second.
        facts.frameCount = qint64(std::llround(seconds * facts.frameRate));
        facts.bitRate = int(std::llround(double(file.size()) * 8 / seconds));
    }
    return facts;
}

} // namespace capture
