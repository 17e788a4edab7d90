/*
 * Converts raw video samples into RGB32 pixels for Qt. ToImage and WriteRgb32 map the sample's
 * buffer using the video info parsed from its caps, which is reused while samples keep the same
 * caps object. Planar 4:2:0 input shown at its own size goes through the local YUV routine;
 * anything else goes through a GStreamer converter that is rebuilt only when the input info,
 * output size or row stride change. ToImage also keeps the last sample and image, returning the
 * same image for a repeated sample and size, and reusing its memory for the next frame of that
 * size.
 */
#include "platform/capture/PictureConverter.h"
#include "platform/capture/YuvConversion.h"

namespace capture {
namespace {

bool IsPlanar420(const GstVideoInfo &info)
{
    return GST_VIDEO_INFO_FORMAT(&info) == GST_VIDEO_FORMAT_I420 || GST_VIDEO_INFO_FORMAT(&info) == GST_VIDEO_FORMAT_YV12;
}

// Our own conversion for the usual camera picture shown at its own size.
bool ConvertPlanar420(const GstVideoFrame &in, QSize size, uchar *pixels, qsizetype bytesPerLine)
{
    const GstVideoInfo &info = in.info;
    // Scaled pictures and other formats are left to the GStreamer converter, which WriteRgb32
    // tries when this returns false.
    if (!IsPlanar420(info) || size != QSize(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info)))
        return false;
    const std::optional<YuvFactors> factors = FactorsFor(info);
    // When FactorsFor has nothing for this info, the GStreamer converter is used instead.
    if (!factors)
        return false;
    ConvertYuv420ToRgb32(PlanesOf(in), *factors, pixels, bytesPerLine);
    return true;
}

} // namespace

PictureConverter::PictureConverter()
{
    gst_video_info_init(&m_samplesInfo);
    gst_video_info_init(&m_input);
    gst_video_info_init(&m_output);
}

PictureConverter::~PictureConverter() = default;

bool PictureConverter::Prepare(const GstVideoInfo &input, QSize size, qsizetype bytesPerLine)
{
    // Only what the converter was built for is compared; the pixels pointer is not part of it,
    // since each call wraps its own buffer around the pixels.
    if (m_converter && gst_video_info_is_equal(&input, &m_input) && GST_VIDEO_INFO_WIDTH(&m_output) == size.width()
        && GST_VIDEO_INFO_HEIGHT(&m_output) == size.height() && GST_VIDEO_INFO_PLANE_STRIDE(&m_output, 0) == bytesPerLine)
        return true;
    m_converter.reset();
    m_input = input;
    // 0xffRRGGBB words are BGRA in memory on little-endian machines; asking for
    // alpha makes the fourth byte 0xff, so the words are also opaque ARGB32.
    gst_video_info_set_format(&m_output, G_BYTE_ORDER == G_LITTLE_ENDIAN ? GST_VIDEO_FORMAT_BGRA : GST_VIDEO_FORMAT_ARGB,
                              guint(size.width()), guint(size.height()));
    // The stride is the caller's row length, which WriteRgb32 has checked is at least width times
    // four; the size follows from it, so 640 x 480 with 2560-byte rows gives 1,228,800 bytes.
    GST_VIDEO_INFO_PLANE_STRIDE(&m_output, 0) = gint(bytesPerLine);
    GST_VIDEO_INFO_SIZE(&m_output) = gsize(bytesPerLine) * gsize(size.height());
    GST_VIDEO_INFO_FPS_N(&m_output) = GST_VIDEO_INFO_FPS_N(&input);
    GST_VIDEO_INFO_FPS_D(&m_output) = GST_VIDEO_INFO_FPS_D(&input);
    GstStructure *options = gst_structure_new("options", GST_VIDEO_CONVERTER_OPT_RESAMPLER_METHOD,
                                              GST_TYPE_VIDEO_RESAMPLER_METHOD, GST_VIDEO_RESAMPLER_METHOD_LINEAR,
                                              GST_VIDEO_CONVERTER_OPT_DITHER_METHOD, GST_TYPE_VIDEO_DITHER_METHOD,
                                              GST_VIDEO_DITHER_NONE, nullptr);
    m_converter.reset(gst_video_converter_new(&m_input, &m_output, options));
    return m_converter != nullptr;
}

bool PictureConverter::ConvertWithGstreamer(GstVideoFrame &in, QSize size, uchar *pixels, qsizetype bytesPerLine)
{
    if (!Prepare(in.info, size, bytesPerLine))
        return false;
    const gsize bytes = GST_VIDEO_INFO_SIZE(&m_output);
    // The caller's pixels are wrapped without a copy and with no free function, so unreffing the
    // buffer leaves the memory with the caller.
    GstBuffer *target = gst_buffer_new_wrapped_full(GstMemoryFlags(0), pixels, bytes, 0, bytes, nullptr, nullptr);
    GstVideoFrame out;
    const bool mapped = gst_video_frame_map(&out, &m_output, target, GST_MAP_WRITE);
    if (mapped) {
        gst_video_converter_frame(m_converter.get(), &in, &out);
        gst_video_frame_unmap(&out);
    }
    gst_buffer_unref(target);
    return mapped;
}

const GstVideoInfo *PictureConverter::InputInfo(GstSample *sample)
{
    GstCaps *caps = sample && gst_sample_get_buffer(sample) ? gst_sample_get_caps(sample) : nullptr;
    if (!caps)
        return nullptr;
    // Caps are compared by pointer: samples of one negotiation share a caps object, so parsing
    // runs again only after renegotiation. The kept caps are dropped before parsing, so a failed
    // parse leaves no stale info matched to them.
    if (caps != m_samplesCaps.get()) {
        m_samplesCaps.reset();
        if (!gst_video_info_from_caps(&m_samplesInfo, caps))
            return nullptr;
        m_samplesCaps = RefMiniObject(caps);
    }
    return &m_samplesInfo;
}

QSize PictureConverter::ShownSize(GstSample *sample, QSize bounds)
{
    const GstVideoInfo *input = InputInfo(sample);
    if (!input)
        return {};
    const QSize size(GST_VIDEO_INFO_WIDTH(input), GST_VIDEO_INFO_HEIGHT(input));
    // With bounds, the picture is fitted inside them with its aspect kept and never below 1 x 1:
    // 1920 x 1080 in 640 x 640 gives 640 x 360.
    return bounds.isEmpty() ? size : size.scaled(bounds, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

bool PictureConverter::WriteRgb32(GstSample *sample, QSize size, uchar *pixels, qsizetype bytesPerLine)
{
    const GstVideoInfo *input = InputInfo(sample);
    // Rows shorter than four bytes per pixel are refused, since every converter fills width times
    // four bytes per row.
    if (!input || size.isEmpty() || bytesPerLine < qsizetype(size.width()) * 4)
        return false;
    GstVideoFrame in;
    if (!gst_video_frame_map(&in, input, gst_sample_get_buffer(sample), GST_MAP_READ))
        return false;
    const bool written = ConvertPlanar420(in, size, pixels, bytesPerLine)
                      || ConvertWithGstreamer(in, size, pixels, bytesPerLine);
    gst_video_frame_unmap(&in);
    return written;
}

QImage PictureConverter::ToImage(GstSample *sample, QSize bounds)
{
    const QSize size = ShownSize(sample, bounds);
    if (size.isEmpty())
        return {};
    // A repeated sample at the same size gives back the stored image, sharing its data, with no
    // new conversion.
    if (sample == m_lastSample.get() && m_lastImage.size() == size)
        return m_lastImage;
    // The last picture's memory is reused once nobody else holds it, which spares a
    // fresh 1.2 MB allocation (and its page faults) for every frame shown.
    QImage image = m_lastImage.size() == size ? std::move(m_lastImage) : QImage(size, QImage::Format_RGB32);
    // When the size differed, this lets the old picture go; either way, a failed write leaves no
    // stale sample and image paired.
    m_lastImage = QImage();
    m_lastSample.reset();
    if (image.isNull() || !WriteRgb32(sample, size, image.bits(), image.bytesPerLine()))
        return {};
    m_lastSample = RefMiniObject(sample);
    // The store and the returned image share one buffer, so the next frame reuses it only after
    // the caller has let its copy go; otherwise bits() detaches and allocates a new buffer.
    m_lastImage = image;
    return image;
}

} // namespace capture
