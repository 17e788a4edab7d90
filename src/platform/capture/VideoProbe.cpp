/*
 * Opens a media file in a pipeline built for the single call and reads what it shows once
 * prerolled. Picture files are turned away first by type-finding their opening bytes. For the
 * facts alone, the decoder stops at coded streams, each exposed pad ends in a fakesink, and the
 * size comes from the first sized pad's caps. For the first frame, decoding goes on to raw video,
 * through videoconvert into an appsink whose prerolled BGRA sample is copied into a QImage. The
 * pipeline is paused, awaited, read and then set to NULL.
 */
#include "platform/capture/VideoProbe.h"
#include "platform/capture/GstSupport.h"

#include "platform/ui/sysutils/SysUtils.h"

#include <QFile>
#include <QFileInfo>

#include <gst/app/gstappsink.h>
#include <gst/base/gsttypefindhelper.h>
#include <gst/video/video.h>

#include <cstring>
#include <mutex>

namespace capture {
namespace {

// What the pads of the decoder tell while the pipeline prerolls (streaming threads).
struct StreamFacts
{
    // Guards width and height, which LinkToFakeSink writes on streaming threads while ReadProbe
    // reads them on the caller's thread.
    std::mutex mutex;
    int width = 0;
    int height = 0;
};

struct ProbePipeline
{
    GstElementPtr pipeline;
    GstElementPtr decoder;
    GstElementPtr convert; // with the first frame only
    GstElementPtr sink;    // with the first frame only
    StreamFacts facts;
};

// One frame needs no decoding threads: libav would start one per core for
// each file and hold the first picture back until they all had work.
void OnElementAdded(GstBin *, GstBin *, GstElement *element, gpointer)
{
    // deep-element-added reaches every element anywhere below the pipeline, including those the
    // decoder plugs in itself.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-threads"))
        g_object_set(element, "max-threads", 1, nullptr);
}

void LinkToConverter(GstElement *, GstPad *pad, gpointer probeData)
{
    auto *probe = static_cast<ProbePipeline *>(probeData);
    GstPadPtr sinkPad(gst_element_get_static_pad(probe->convert.get(), "sink"));
    // Only the first pad offered is linked; later pads are left unlinked.
    if (!gst_pad_is_linked(sinkPad.get()))
        gst_pad_link(pad, sinkPad.get());
}

bool IsCodedStream(GstCaps *caps)
{
    const GstStructure *stream = gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
    if (!stream)
        return false;
    // Example: a demuxed stream whose caps carry width=640 stops here, as does any audio/ stream.
    // Container caps without a width go on into the demuxer.
    return g_str_has_prefix(gst_structure_get_name(stream), "audio/") || gst_structure_has_field(stream, "width");
}

// For the facts alone nothing is decoded: the streams stop at the demuxer.
gboolean ContinueUnlessCodedStream(GstElement *, GstPad *, GstCaps *caps, gpointer)
{
    return !IsCodedStream(caps);
}

void LinkToFakeSink(GstElement *, GstPad *pad, gpointer probeData)
{
    auto *probe = static_cast<ProbePipeline *>(probeData);
    GstCapsPtr caps(gst_pad_get_current_caps(pad));
    const GstStructure *stream = caps && gst_caps_get_size(caps.get()) > 0 ? gst_caps_get_structure(caps.get(), 0)
                                                                          : nullptr;
    int width = 0;
    int height = 0;
    if (stream && gst_structure_get_int(stream, "width", &width) && gst_structure_get_int(stream, "height", &height)) {
        const std::lock_guard lock(probe->facts.mutex);
        // The first pad with a size wins; later video pads do not overwrite it.
        if (probe->facts.width == 0) {
            probe->facts.width = width;
            probe->facts.height = height;
        }
    }
    GstElement *sink = gst_element_factory_make("fakesink", nullptr);
    if (!sink)
        return;
    // Not synchronized to the clock, so it prerolls on its first buffer.
    g_object_set(sink, "sync", FALSE, nullptr);
    gst_bin_add(GST_BIN(probe->pipeline.get()), sink);
    // Added while the pipeline is already on its way to PAUSED, so it is brought to its parent's
    // state. Every exposed pad, audio too, gets a sink of its own.
    gst_element_sync_state_with_parent(sink);
    GstPadPtr sinkPad(gst_element_get_static_pad(sink, "sink"));
    gst_pad_link(pad, sinkPad.get());
}

bool Build(ProbePipeline &probe, const QString &uri, bool withFirstFrame)
{
    if (uri.isEmpty() || !MakeElements({{&probe.pipeline, "pipeline"}, {&probe.decoder, "uridecodebin"}}))
        return false;
    g_object_set(probe.decoder.get(), "uri", uri.toUtf8().constData(), nullptr);
    gst_bin_add(GST_BIN(probe.pipeline.get()), probe.decoder.get());
    if (!withFirstFrame) {
        g_signal_connect(probe.decoder.get(), "autoplug-continue", G_CALLBACK(ContinueUnlessCodedStream), nullptr);
        g_signal_connect(probe.decoder.get(), "pad-added", G_CALLBACK(LinkToFakeSink), &probe);
        return true;
    }
    if (!MakeElements({{&probe.convert, "videoconvert"}, {&probe.sink, "appsink"}}))
        return false;
    // The decoder stops at raw video, and the appsink's BGRA caps make videoconvert produce four
    // bytes a pixel. One buffer and no clock sync are enough for the preroll sample.
    GstCapsPtr raw(gst_caps_from_string("video/x-raw"));
    GstCapsPtr bgra(gst_caps_from_string("video/x-raw,format=BGRA"));
    g_object_set(probe.decoder.get(), "caps", raw.get(), nullptr);
    g_object_set(probe.sink.get(), "caps", bgra.get(), "sync", FALSE, "max-buffers", 1u, nullptr);
    gst_bin_add_many(GST_BIN(probe.pipeline.get()), probe.convert.get(), probe.sink.get(), nullptr);
    g_signal_connect(probe.pipeline.get(), "deep-element-added", G_CALLBACK(OnElementAdded), nullptr);
    g_signal_connect(probe.decoder.get(), "pad-added", G_CALLBACK(LinkToConverter), &probe);
    return gst_element_link(probe.convert.get(), probe.sink.get());
}

bool WaitForPreroll(GstElement *pipeline)
{
    if (gst_element_set_state(pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        return false;
    GstBusPtr bus(gst_element_get_bus(pipeline));
    // The budget in nanoseconds: 10000 ms gives ten seconds. A timeout yields no message, and an
    // error ends the wait at once; both count as failure.
    GstMessagePtr message(gst_bus_timed_pop_filtered(bus.get(), kVideoProbeBudgetMs * GST_MSECOND,
                                                     GstMessageType(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR)));
    return message && GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ASYNC_DONE;
}

QImage CopyPicture(GstSample *sample, const GstVideoInfo &info)
{
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    GstVideoFrame frame;
    if (!buffer || !gst_video_frame_map(&frame, const_cast<GstVideoInfo *>(&info), buffer, GST_MAP_READ))
        return {};
    QImage picture(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info), QImage::Format_RGB32);
    const auto *pixels = static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
    // Rows are copied one by one because the stride may exceed the width*4 bytes a row holds.
    // Example: at width 1920, each row copies 7680 bytes from offset y*stride, computed in 64
    // bits.
    if (!picture.isNull())
        for (int y = 0; y < picture.height(); ++y)
            std::memcpy(picture.scanLine(y), pixels + qint64(y) * stride, size_t(picture.width()) * 4);
    gst_video_frame_unmap(&frame);
    return picture;
}

std::optional<VideoProbe> ReadFirstFrame(GstAppSink *sink)
{
    // A zero timeout does not wait: after ASYNC_DONE the preroll sample is already held.
    GstSamplePtr sample(gst_app_sink_try_pull_preroll(sink, 0));
    GstCaps *caps = sample ? gst_sample_get_caps(sample.get()) : nullptr;
    GstVideoInfo info;
    if (!caps || !gst_video_info_from_caps(&info, caps))
        return std::nullopt;
    VideoProbe probe;
    probe.width = GST_VIDEO_INFO_WIDTH(&info);
    probe.height = GST_VIDEO_INFO_HEIGHT(&info);
    probe.firstFrame = CopyPicture(sample.get(), info);
    if (probe.firstFrame.isNull())
        return std::nullopt;
    return probe;
}

std::optional<VideoProbe> ReadProbe(ProbePipeline &pipeline, bool withFirstFrame)
{
    std::optional<VideoProbe> probe;
    if (withFirstFrame) {
        probe = ReadFirstFrame(GST_APP_SINK(pipeline.sink.get()));
    } else {
        const std::lock_guard lock(pipeline.facts.mutex);
        // No sized pad means no video (an audio-only file, say), so no result.
        if (pipeline.facts.width > 0)
            probe = VideoProbe{0, pipeline.facts.width, pipeline.facts.height, {}};
    }
    gint64 duration = 0;
    // Converts nanoseconds to 100-nanosecond units: 10,000,000,000 ns (ten seconds) gives
    // 100,000,000. A file that gives no duration keeps 0.
    if (probe && gst_element_query_duration(pipeline.pipeline.get(), GST_FORMAT_TIME, &duration) && duration > 0)
        probe->duration = duration / 100;
    return probe;
}

// Enough of a file's start for the type finders of every picture format.
constexpr qint64 kTypeFindBytes = 4096;

// A picture file given a video's name (a JPEG saved as .avi) decodes to one
// still frame, yet holds no video. Its first bytes tell its type.
bool IsPictureFile(const QString &path)
{
    QFile file;
    // A file that cannot be opened here is not judged a picture; the pipeline decides.
    if (!OpenForReading(file, path))
        return false;
    const QByteArray head = file.read(kTypeFindBytes);
    // Type finders are plugins, so GStreamer must be started before they are asked.
    EnsureGstreamer();
    GstCapsPtr type(gst_type_find_helper_for_data(nullptr, reinterpret_cast<const guint8 *>(head.constData()),
                                                  gsize(head.size()), nullptr));
    return type && gst_caps_get_size(type.get()) > 0
        && g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(type.get(), 0)), "image/");
}

} // namespace

std::optional<VideoProbe> ProbeVideo(const QString &path, bool withFirstFrame)
{
    ProbePipeline probe;
    if (!QFileInfo(path).isFile() || IsPictureFile(path) || !Build(probe, FileUri(path), withFirstFrame))
        return std::nullopt;
    std::optional<VideoProbe> result;
    if (WaitForPreroll(probe.pipeline.get()))
        result = ReadProbe(probe, withFirstFrame);
    // Reached on success and failure alike, stopping the streaming threads before the callbacks'
    // data goes out of scope.
    gst_element_set_state(probe.pipeline.get(), GST_STATE_NULL);
    return result;
}

} // namespace capture
