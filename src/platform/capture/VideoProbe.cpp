#include "platform/capture/VideoProbe.h"
#include "platform/capture/GstSupport.h"

#include <QFileInfo>

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <cstring>

namespace capture {
namespace {

struct ProbePipeline
{
    GstElementPtr pipeline;
    GstElementPtr decoder;
    GstElementPtr convert;
    GstElementPtr sink;
};

void OnPadAdded(GstElement *, GstPad *pad, gpointer convertElement)
{
    GstPadPtr sinkPad(gst_element_get_static_pad(static_cast<GstElement *>(convertElement), "sink"));
    if (!gst_pad_is_linked(sinkPad.get()))
        gst_pad_link(pad, sinkPad.get());
}

bool Build(ProbePipeline &probe, const QString &uri)
{
    if (uri.isEmpty()
        || !MakeElements({{&probe.pipeline, "pipeline"}, {&probe.decoder, "uridecodebin"},
                          {&probe.convert, "videoconvert"}, {&probe.sink, "appsink"}}))
        return false;
    GstCapsPtr raw(gst_caps_from_string("video/x-raw"));
    GstCapsPtr bgra(gst_caps_from_string("video/x-raw,format=BGRA"));
    g_object_set(probe.decoder.get(), "uri", uri.toUtf8().constData(), "caps", raw.get(), nullptr);
    g_object_set(probe.sink.get(), "caps", bgra.get(), "sync", FALSE, "max-buffers", 1u, nullptr);
    gst_bin_add_many(GST_BIN(probe.pipeline.get()), probe.decoder.get(), probe.convert.get(), probe.sink.get(),
                     nullptr);
    g_signal_connect(probe.decoder.get(), "pad-added", G_CALLBACK(OnPadAdded), probe.convert.get());
    return gst_element_link(probe.convert.get(), probe.sink.get());
}

bool WaitForFirstPicture(GstElement *pipeline)
{
    if (gst_element_set_state(pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        return false;
    GstBusPtr bus(gst_element_get_bus(pipeline));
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
    if (!picture.isNull())
        for (int y = 0; y < picture.height(); ++y)
            std::memcpy(picture.scanLine(y), pixels + qint64(y) * stride, size_t(picture.width()) * 4);
    gst_video_frame_unmap(&frame);
    return picture;
}

std::optional<VideoProbe> ReadProbe(GstElement *pipeline, GstAppSink *sink, bool withFirstFrame)
{
    GstSamplePtr sample(gst_app_sink_try_pull_preroll(sink, 0));
    GstCaps *caps = sample ? gst_sample_get_caps(sample.get()) : nullptr;
    GstVideoInfo info;
    if (!caps || !gst_video_info_from_caps(&info, caps))
        return std::nullopt;
    VideoProbe probe;
    probe.width = GST_VIDEO_INFO_WIDTH(&info);
    probe.height = GST_VIDEO_INFO_HEIGHT(&info);
    gint64 duration = 0;
    if (gst_element_query_duration(pipeline, GST_FORMAT_TIME, &duration) && duration > 0)
        probe.duration = duration / 100;
    if (withFirstFrame) {
        probe.firstFrame = CopyPicture(sample.get(), info);
        if (probe.firstFrame.isNull())
            return std::nullopt;
    }
    return probe;
}

} // namespace

std::optional<VideoProbe> ProbeVideo(const QString &path, bool withFirstFrame)
{
    ProbePipeline probe;
    if (!QFileInfo(path).isFile() || !Build(probe, FileUri(path)))
        return std::nullopt;
    std::optional<VideoProbe> result;
    if (WaitForFirstPicture(probe.pipeline.get()))
        result = ReadProbe(probe.pipeline.get(), GST_APP_SINK(probe.sink.get()), withFirstFrame);
    gst_element_set_state(probe.pipeline.get(), GST_STATE_NULL);
    return result;
}

} // namespace capture
