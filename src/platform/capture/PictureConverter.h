#pragma once

#include "platform/GstHandles.h"

#include <gst/gst.h>
#include <gst/video/video.h>

#include <QImage>

#include <memory>

namespace capture {

// Turns raw video samples into pictures on the GUI thread, only for the frames that
// are shown or saved, so that a preview nobody looks at costs no conversion.
class PictureConverter
{
public:
    PictureConverter();
    ~PictureConverter();

    // The size of the sample's picture, scaled to fit `bounds` (keeping its
    // aspect) when they are given; empty for anything that is not raw video.
    QSize ShownSize(GstSample *sample, QSize bounds = QSize());

    // An RGB32 picture of the sample at ShownSize: a picture shown smaller than
    // the camera's costs only the conversion of what is shown. A null image for
    // anything that is not raw video.
    QImage ToImage(GstSample *sample, QSize bounds = QSize());

    // The sample's picture at `size` written as 0xffRRGGBB words into `pixels`,
    // rows `bytesPerLine` apart; false when it could not be.
    bool WriteRgb32(GstSample *sample, QSize size, uchar *pixels, qsizetype bytesPerLine);

private:
    struct ConverterDeleter
    {
        void operator()(GstVideoConverter *converter) const { gst_video_converter_free(converter); }
    };

    const GstVideoInfo *InputInfo(GstSample *sample);
    bool Prepare(const GstVideoInfo &input, QSize size, qsizetype bytesPerLine);
    bool ConvertWithGstreamer(GstVideoFrame &in, QSize size, uchar *pixels, qsizetype bytesPerLine);

    // The last caps read, kept so that the same caps are not parsed at every frame.
    GstCapsPtr m_samplesCaps;
    GstVideoInfo m_samplesInfo;
    GstVideoInfo m_input;
    GstVideoInfo m_output;
    std::unique_ptr<GstVideoConverter, ConverterDeleter> m_converter;
    // Held so that its buffer cannot come back from a pool with a new picture.
    GstSamplePtr m_lastSample;
    QImage m_lastImage;
};

} // namespace capture
