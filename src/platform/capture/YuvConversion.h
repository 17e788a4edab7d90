#pragma once

#include <gst/video/video.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace capture {

// The fixed-point factors that turn 8-bit Y'CbCr into R'G'B' for one matrix and
// range: Y in Q14, the colour differences in Q13, the results in Q6.
struct YuvFactors
{
    std::int16_t lumaOffset = 16;
    std::int16_t luma = 0;
    std::int16_t redFromV = 0;
    std::int16_t greenFromU = 0;
    std::int16_t greenFromV = 0;
    std::int16_t blueFromU = 0;
};

// The factors for the stream's colorimetry; none for a matrix the conversion
// does not know (the caller then leaves the picture to GStreamer's converter).
std::optional<YuvFactors> FactorsFor(const GstVideoInfo &info);

struct PlanarYuv
{
    const std::uint8_t *y;
    const std::uint8_t *u;
    const std::uint8_t *v;
    std::ptrdiff_t yStride;
    std::ptrdiff_t uStride;
    std::ptrdiff_t vStride;
    int width;
    int height;
};

// The planes of a mapped 4:2:0 frame (I420 or YV12).
PlanarYuv PlanesOf(const GstVideoFrame &frame);

// 4:2:0 planes into 32-bit 0xffRRGGBB words, row by row, at `pixels` with
// `bytesPerLine`. Uses the vector unit where the processor has one; every path
// gives the same bytes.
void ConvertYuv420ToRgb32(const PlanarYuv &picture, const YuvFactors &factors, std::uint8_t *pixels,
                          std::ptrdiff_t bytesPerLine);

// The same conversion without the vector unit, for comparison.
void ConvertYuv420ToRgb32Plain(const PlanarYuv &picture, const YuvFactors &factors, std::uint8_t *pixels,
                               std::ptrdiff_t bytesPerLine);

} // namespace capture
