#pragma once

#include "platform/capture/GstHandles.h"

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

    // An RGB32 picture of the sample, scaled to fit `bounds` (keeping its
    // aspect) when they are given: a picture shown smaller than the camera's
    // costs only the conversion of what is shown. A null image for anything
    // that is not raw video.
    QImage ToImage(GstSample *sample, QSize bounds = QSize());

private:
    struct ConverterDeleter
    {
        void operator()(GstVideoConverter *converter) const { gst_video_converter_free(converter); }
    };

    bool Prepare(const GstVideoInfo &input, QSize size);

    GstVideoInfo m_input;
    GstVideoInfo m_output;
    std::unique_ptr<GstVideoConverter, ConverterDeleter> m_converter;
    // Held so that its buffer cannot come back from a pool with a new picture.
    GstSamplePtr m_lastSample;
    QImage m_lastImage;
};

} // namespace capture
