/*
 * Checks PictureConverter on random pictures against two references: a floating-point
 * BT.601/BT.709 conversion for 4:2:0 input, and GStreamer's own converter for other formats.
 * RandomPicture builds a GstSample from a caps string and fills a GstVideoInfo, which the helpers
 * use to map the same buffer again. ConvertedExactly and ConvertedByGstreamer turn the sample into
 * QImages, and LargestChannelDifference and AllOpaque judge the result. MatchesGstreamer also
 * requires the converter's output to equal, pixel for pixel, ConvertYuv420ToRgb32Plain fed with
 * FactorsFor's factors for the stream.
 */
#include "platform/capture/GstSupport.h"
#include "platform/capture/PictureConverter.h"
#include "platform/capture/YuvConversion.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace capture;

namespace {

// A raw picture of random bytes with the caps given.
GstSamplePtr RandomPicture(const QString &capsText, GstVideoInfo &info)
{
    GstCapsPtr caps(gst_caps_from_string(capsText.toUtf8().constData()));
    // Caps that cannot be parsed, or that are not raw video, give an empty sample, which the tests
    // check before use.
    if (!caps || !gst_video_info_from_caps(&info, caps.get()))
        return {};
    GstBuffer *buffer = gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&info), nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    // Seeding from the size gives every run of a row the same bytes, so a failure repeats. For
    // 640x480 the seed is 640 * 7919 + 480 = 5068640.
    QRandomGenerator random(GST_VIDEO_INFO_WIDTH(&info) * 7919 + GST_VIDEO_INFO_HEIGHT(&info));
    for (gsize index = 0; index < map.size; ++index)
        map.data[index] = std::uint8_t(random.bounded(256));
    gst_buffer_unmap(buffer, &map);
    // The sample holds its own references to the buffer and caps, so dropping the local buffer
    // reference leaves the buffer alive inside the sample.
    GstSamplePtr sample(gst_sample_new(buffer, caps.get(), nullptr, nullptr));
    gst_buffer_unref(buffer);
    return sample;
}

// GStreamer's own conversion of the picture, as 0xffRRGGBB words.
QImage ConvertedByGstreamer(GstSample *sample, const GstVideoInfo &input)
{
    QImage image(GST_VIDEO_INFO_WIDTH(&input), GST_VIDEO_INFO_HEIGHT(&input), QImage::Format_ARGB32);
    GstVideoInfo output;
    // BGRA bytes on a little-endian machine and ARGB bytes on a big-endian one both lay each pixel
    // out in memory as QImage's 0xAARRGGBB word.
    gst_video_info_set_format(&output, G_BYTE_ORDER == G_LITTLE_ENDIAN ? GST_VIDEO_FORMAT_BGRA : GST_VIDEO_FORMAT_ARGB,
                              guint(image.width()), guint(image.height()));
    // Stride and size follow the QImage rather than GStreamer's default padding, so the converter
    // writes each row exactly where the image expects it.
    GST_VIDEO_INFO_PLANE_STRIDE(&output, 0) = gint(image.bytesPerLine());
    GST_VIDEO_INFO_SIZE(&output) = gsize(image.sizeInBytes());
    // The buffer wraps the image's pixels with no free function, so the QImage keeps ownership and
    // stays valid after target is unreferenced.
    GstBuffer *target = gst_buffer_new_wrapped_full(GstMemoryFlags(0), image.bits(), gsize(image.sizeInBytes()), 0,
                                                    gsize(image.sizeInBytes()), nullptr, nullptr);
    GstVideoFrame in;
    GstVideoFrame out;
    gst_video_frame_map(&in, &input, gst_sample_get_buffer(sample), GST_MAP_READ);
    gst_video_frame_map(&out, &output, target, GST_MAP_WRITE);
    GstVideoConverter *converter = gst_video_converter_new(&input, &output, nullptr);
    gst_video_converter_frame(converter, &in, &out);
    gst_video_converter_free(converter);
    gst_video_frame_unmap(&out);
    gst_video_frame_unmap(&in);
    gst_buffer_unref(target);
    return image;
}

struct ColourSpace
{
    double kr;
    double kb;
    bool fullRange;
};

// The textbook conversion in floating point, for 4:2:0 planes.
QImage ConvertedExactly(GstSample *sample, const GstVideoInfo &info, ColourSpace space)
{
    GstVideoFrame frame;
    gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ);
    const auto *luma = static_cast<const std::uint8_t *>(GST_VIDEO_FRAME_COMP_DATA(&frame, GST_VIDEO_COMP_Y));
    const auto *blueDifference = static_cast<const std::uint8_t *>(GST_VIDEO_FRAME_COMP_DATA(&frame, GST_VIDEO_COMP_U));
    const auto *redDifference = static_cast<const std::uint8_t *>(GST_VIDEO_FRAME_COMP_DATA(&frame, GST_VIDEO_COMP_V));
    const int lumaStride = GST_VIDEO_FRAME_COMP_STRIDE(&frame, GST_VIDEO_COMP_Y);
    const int chromaStride = GST_VIDEO_FRAME_COMP_STRIDE(&frame, GST_VIDEO_COMP_U);
    // The green weight follows from the other two; for BT.601, kg = 1 - 0.299 - 0.114 = 0.587.
    const double kg = 1 - space.kr - space.kb;
    // Limited range stretches luma 16..235 and chroma 16..240 to full scale. For example, luma 235
    // gives (235 - 16) * 255 / 219 = 255.
    const double lumaScale = space.fullRange ? 1.0 : 255.0 / 219;
    const double chromaScale = space.fullRange ? 1.0 : 255.0 / 224;
    const double lumaOffset = space.fullRange ? 0 : 16;
    // Values are clamped before rounding, so overshoot from the matrix on random bytes stays
    // within 0..255.
    const auto byte = [](double value) { return int(std::lround(std::clamp(value, 0.0, 255.0))); };
    QImage image(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const double l = (luma[y * lumaStride + x] - lumaOffset) * lumaScale;
            // One chroma sample serves each 2x2 block of pixels, which is why both the row and the
            // column are halved.
            const double u = (blueDifference[y / 2 * chromaStride + x / 2] - 128) * chromaScale;
            const double v = (redDifference[y / 2 * chromaStride + x / 2] - 128) * chromaScale;
            const double red = l + 2 * (1 - space.kr) * v;
            const double green = l - 2 * space.kb * (1 - space.kb) / kg * u - 2 * space.kr * (1 - space.kr) / kg * v;
            const double blue = l + 2 * (1 - space.kb) * u;
            image.setPixel(x, y, qRgb(byte(red), byte(green), byte(blue)));
        }
    }
    gst_video_frame_unmap(&frame);
    return image;
}

// Assumes both images have the same size and 32-bit pixels. Alpha is ignored; only red, green and
// blue are compared.
int LargestChannelDifference(const QImage &ours, const QImage &theirs)
{
    int largest = 0;
    for (int y = 0; y < ours.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(ours.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(theirs.constScanLine(y));
        for (int x = 0; x < ours.width(); ++x) {
            largest = std::max({largest, std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                std::abs(qBlue(a[x]) - qBlue(b[x]))});
        }
    }
    return largest;
}

// Reads the alpha byte of every 32-bit pixel, which the converter's output must set to 255.
bool AllOpaque(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        if (!std::all_of(line, line + image.width(), [](QRgb pixel) { return qAlpha(pixel) == 255; }))
            return false;
    }
    return true;
}

} // namespace

class TestYuvConversion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { EnsureGstreamer(); }
    void MatchesGstreamer_data();
    void MatchesGstreamer();
    void OtherFormatsAndSizesGoThroughGstreamer();
};

void TestYuvConversion::MatchesGstreamer_data()
{
    QTest::addColumn<QString>("caps");
    QTest::addColumn<double>("kr");
    QTest::addColumn<double>("kb");
    QTest::addColumn<bool>("fullRange");
    const QString camera = QStringLiteral("video/x-raw,format=%1,width=%2,height=%3,colorimetry=%4");
    // kr and kb are the stream's luma weights for red and blue, passed to the exact conversion;
    // fullRange tells it whether to stretch limited-range values.
    QTest::newRow("camera, BT.601") << camera.arg(QStringLiteral("I420")).arg(640).arg(480).arg(QStringLiteral("bt601")) << 0.299 << 0.114 << false;
    QTest::newRow("HD camera, BT.709") << camera.arg(QStringLiteral("I420")).arg(1280).arg(720).arg(QStringLiteral("bt709")) << 0.2126 << 0.0722 << false;
    QTest::newRow("decoded MJPEG, full range")
        << camera.arg(QStringLiteral("I420")).arg(320).arg(240).arg(QStringLiteral("1:4:0:0")) << 0.299 << 0.114 << true;
    // Odd sizes such as 67x35 give 34x18 chroma samples, so the last column and row each have a
    // chroma sample to themselves.
    QTest::newRow("YV12, odd sizes") << camera.arg(QStringLiteral("YV12")).arg(67).arg(35).arg(QStringLiteral("bt601")) << 0.299 << 0.114 << false;
    QTest::newRow("narrower than one vector")
        << camera.arg(QStringLiteral("I420")).arg(31).arg(3).arg(QStringLiteral("bt709")) << 0.2126 << 0.0722 << false;
}

// Every path gives the same bytes, opaque, and within one step of the exact
// conversion for the matrix and range of the stream.
void TestYuvConversion::MatchesGstreamer()
{
    QFETCH(QString, caps);
    QFETCH(double, kr);
    QFETCH(double, kb);
    QFETCH(bool, fullRange);
    GstVideoInfo info;
    GstSamplePtr sample = RandomPicture(caps, info);
    QVERIFY(sample);
    const QSize size(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info));

    PictureConverter converter;
    const QImage ours = converter.ToImage(sample.get());
    QCOMPARE(ours.size(), size);
    QVERIFY(AllOpaque(ours));
    // Allowing one step of difference from the exact conversion absorbs the converter's integer
    // rounding; any larger difference is printed with the failure.
    const int difference = LargestChannelDifference(ours, ConvertedExactly(sample.get(), info, {kr, kb, fullRange}));
    QVERIFY2(difference <= 1, qPrintable(QString::number(difference)));

    const std::optional<YuvFactors> factors = FactorsFor(info);
    QVERIFY(factors);
    GstVideoFrame frame;
    QVERIFY(gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample.get()), GST_MAP_READ));
    QImage plain(size, QImage::Format_RGB32);
    // The plain routine writes straight into the image's rows using its stride. The converter's
    // result must match it exactly, not just within one step.
    ConvertYuv420ToRgb32Plain(PlanesOf(frame), *factors, plain.bits(), plain.bytesPerLine());
    gst_video_frame_unmap(&frame);
    QCOMPARE(ours, plain);
}

void TestYuvConversion::OtherFormatsAndSizesGoThroughGstreamer()
{
    GstVideoInfo info;
    GstSamplePtr yuy2 = RandomPicture(QStringLiteral("video/x-raw,format=YUY2,width=64,height=48"), info);
    PictureConverter converter;
    const QImage picture = converter.ToImage(yuy2.get());
    QCOMPARE(picture.size(), QSize(64, 48));
    QVERIFY(AllOpaque(picture));
    // YUY2 is not a 4:2:0 format, so the converter's output must equal GStreamer's converted
    // picture exactly once both are in RGB32.
    QCOMPARE(picture, ConvertedByGstreamer(yuy2.get(), info).convertToFormat(QImage::Format_RGB32));

    GstSamplePtr large = RandomPicture(QStringLiteral("video/x-raw,format=I420,width=640,height=480"), info);
    // Fitting 640x480 into 320x200 keeps the 4:3 shape: the height of 200 is the limit, and the
    // width 200 * 640 / 480 = 266.67 comes out as 266.
    const QImage shown = converter.ToImage(large.get(), QSize(320, 200));
    QCOMPARE(shown.size(), QSize(266, 200));
    QVERIFY(AllOpaque(shown));
}

QTEST_GUILESS_MAIN(TestYuvConversion)
#include "test_yuvconversion.moc"
