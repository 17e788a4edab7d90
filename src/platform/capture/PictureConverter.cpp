#include "platform/capture/PictureConverter.h"

namespace capture {

PictureConverter::PictureConverter()
{
    gst_video_info_init(&m_input);
    gst_video_info_init(&m_output);
}

PictureConverter::~PictureConverter() = default;

bool PictureConverter::Prepare(const GstVideoInfo &input, QSize size)
{
    if (m_converter && gst_video_info_is_equal(&input, &m_input) && GST_VIDEO_INFO_WIDTH(&m_output) == size.width()
        && GST_VIDEO_INFO_HEIGHT(&m_output) == size.height())
        return true;
    m_converter.reset();
    m_input = input;
    // QImage::Format_RGB32 is BGRx in memory on little-endian machines.
    gst_video_info_set_format(&m_output, G_BYTE_ORDER == G_LITTLE_ENDIAN ? GST_VIDEO_FORMAT_BGRx : GST_VIDEO_FORMAT_xRGB,
                              guint(size.width()), guint(size.height()));
    GST_VIDEO_INFO_FPS_N(&m_output) = GST_VIDEO_INFO_FPS_N(&input);
    GST_VIDEO_INFO_FPS_D(&m_output) = GST_VIDEO_INFO_FPS_D(&input);
    GstStructure *options = gst_structure_new("options", GST_VIDEO_CONVERTER_OPT_RESAMPLER_METHOD,
                                              GST_TYPE_VIDEO_RESAMPLER_METHOD, GST_VIDEO_RESAMPLER_METHOD_LINEAR,
                                              GST_VIDEO_CONVERTER_OPT_DITHER_METHOD, GST_TYPE_VIDEO_DITHER_METHOD,
                                              GST_VIDEO_DITHER_NONE, nullptr);
    m_converter.reset(gst_video_converter_new(&m_input, &m_output, options));
    return m_converter != nullptr;
}

QImage PictureConverter::ToImage(GstSample *sample, QSize bounds)
{
    GstBuffer *buffer = sample ? gst_sample_get_buffer(sample) : nullptr;
    GstCaps *caps = sample ? gst_sample_get_caps(sample) : nullptr;
    if (!buffer || !caps)
        return {};
    GstVideoInfo input;
    if (!gst_video_info_from_caps(&input, caps))
        return {};
    QSize size(GST_VIDEO_INFO_WIDTH(&input), GST_VIDEO_INFO_HEIGHT(&input));
    if (!bounds.isEmpty())
        size = size.scaled(bounds, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    if (sample == m_lastSample.get() && m_lastImage.size() == size)
        return m_lastImage;
    if (!Prepare(input, size))
        return {};
    // The last picture's memory is reused once nobody else holds it, which spares a
    // fresh 1.2 MB allocation (and its page faults) for every frame shown.
    QImage image = m_lastImage.size() == size ? std::move(m_lastImage) : QImage(size, QImage::Format_RGB32);
    m_lastImage = QImage();
    m_lastSample.reset();
    if (image.isNull() || image.bytesPerLine() != GST_VIDEO_INFO_PLANE_STRIDE(&m_output, 0))
        return {};
    GstVideoFrame in;
    if (!gst_video_frame_map(&in, &m_input, buffer, GST_MAP_READ))
        return {};
    GstBuffer *target = gst_buffer_new_wrapped_full(GstMemoryFlags(0), image.bits(), gsize(image.sizeInBytes()), 0,
                                                    gsize(image.sizeInBytes()), nullptr, nullptr);
    GstVideoFrame out;
    const bool mapped = gst_video_frame_map(&out, &m_output, target, GST_MAP_WRITE);
    if (mapped) {
        gst_video_converter_frame(m_converter.get(), &in, &out);
        gst_video_frame_unmap(&out);
    }
    gst_buffer_unref(target);
    gst_video_frame_unmap(&in);
    if (!mapped)
        return {};
    m_lastSample = RefMiniObject(sample);
    m_lastImage = image;
    return image;
}

} // namespace capture
