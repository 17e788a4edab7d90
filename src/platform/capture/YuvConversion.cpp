#include "platform/capture/YuvConversion.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace capture {
namespace {

constexpr int kResultShift = 6;

std::int16_t Fixed(double value, int fractionBits)
{
    return std::int16_t(std::lround(value * double(1 << fractionBits)));
}

// What the vector unit's rounding high multiply gives: (a * b + 2^14) >> 15.
std::int16_t MultiplyRounded(std::int16_t a, std::int16_t b)
{
    return std::int16_t((std::int32_t(a) * b + (1 << 14)) >> 15);
}

std::int16_t AddSaturated(std::int16_t a, std::int16_t b)
{
    return std::int16_t(std::clamp(std::int32_t(a) + b, -32768, 32767));
}

std::uint32_t Channel(std::int16_t lumaWithRounding, std::int16_t difference)
{
    return std::uint32_t(std::clamp(AddSaturated(lumaWithRounding, difference) >> kResultShift, 0, 255));
}

void ConvertPixels(const std::uint8_t *y, const std::uint8_t *u, const std::uint8_t *v, std::uint32_t *out,
                   int from, int to, const YuvFactors &factors)
{
    for (int x = from; x < to; ++x) {
        const auto u16 = std::int16_t((u[x / 2] - 128) * 256);
        const auto v16 = std::int16_t((v[x / 2] - 128) * 256);
        const std::int16_t luma = AddSaturated(
            MultiplyRounded(std::int16_t((y[x] - factors.lumaOffset) * 128), factors.luma), 1 << (kResultShift - 1));
        const std::int16_t green =
            AddSaturated(MultiplyRounded(u16, factors.greenFromU), MultiplyRounded(v16, factors.greenFromV));
        out[x] = 0xff000000u | Channel(luma, MultiplyRounded(v16, factors.redFromV)) << 16
               | Channel(luma, green) << 8 | Channel(luma, MultiplyRounded(u16, factors.blueFromU));
    }
}

using RowConverter = void (*)(const std::uint8_t *, const std::uint8_t *, const std::uint8_t *, std::uint32_t *, int,
                              const YuvFactors &);

void ConvertRowPlain(const std::uint8_t *y, const std::uint8_t *u, const std::uint8_t *v, std::uint32_t *out,
                     int width, const YuvFactors &factors)
{
    ConvertPixels(y, u, v, out, 0, width, factors);
}

#if defined(__x86_64__)

#define PELORIN_AVX2 __attribute__((target("avx2")))

struct VectorFactors
{
    __m256i lumaOffset, luma, redFromV, greenFromU, greenFromV, blueFromU;
};

// Each 16-bit value twice, in order: values 0-7 doubled, then values 8-15 doubled.
PELORIN_AVX2 void Doubled(__m256i values, __m256i &first, __m256i &second)
{
    const __m256i low = _mm256_unpacklo_epi16(values, values);
    const __m256i high = _mm256_unpackhi_epi16(values, values);
    first = _mm256_permute2x128_si256(low, high, 0x20);
    second = _mm256_permute2x128_si256(low, high, 0x31);
}

PELORIN_AVX2 __m256i ToByteRange(__m256i value)
{
    return _mm256_min_epi16(_mm256_max_epi16(value, _mm256_setzero_si256()), _mm256_set1_epi16(255));
}

// 16 pixels from 16-bit luma (with rounding added) and colour differences.
PELORIN_AVX2 void StoreSixteen(std::uint32_t *out, __m256i luma, __m256i red, __m256i green, __m256i blue)
{
    red = ToByteRange(_mm256_srai_epi16(_mm256_adds_epi16(luma, red), kResultShift));
    green = ToByteRange(_mm256_srai_epi16(_mm256_adds_epi16(luma, green), kResultShift));
    blue = ToByteRange(_mm256_srai_epi16(_mm256_adds_epi16(luma, blue), kResultShift));
    const __m256i blueGreen = _mm256_or_si256(blue, _mm256_slli_epi16(green, 8));
    const __m256i redAlpha = _mm256_or_si256(red, _mm256_set1_epi16(std::int16_t(0xff00)));
    const __m256i low = _mm256_unpacklo_epi16(blueGreen, redAlpha);
    const __m256i high = _mm256_unpackhi_epi16(blueGreen, redAlpha);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), _mm256_permute2x128_si256(low, high, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 8), _mm256_permute2x128_si256(low, high, 0x31));
}

PELORIN_AVX2 __m256i ChromaDifferences(const std::uint8_t *plane)
{
    const __m256i wide = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(plane)));
    return _mm256_slli_epi16(_mm256_sub_epi16(wide, _mm256_set1_epi16(128)), 8);
}

PELORIN_AVX2 __m256i Luma(__m128i bytes, const VectorFactors &factors)
{
    const __m256i centred =
        _mm256_slli_epi16(_mm256_sub_epi16(_mm256_cvtepu8_epi16(bytes), factors.lumaOffset), 7);
    return _mm256_adds_epi16(_mm256_mulhrs_epi16(centred, factors.luma), _mm256_set1_epi16(1 << (kResultShift - 1)));
}

PELORIN_AVX2 void ConvertRowAvx2(const std::uint8_t *y, const std::uint8_t *u, const std::uint8_t *v,
                                 std::uint32_t *out, int width, const YuvFactors &factors)
{
    const VectorFactors vector{_mm256_set1_epi16(factors.lumaOffset), _mm256_set1_epi16(factors.luma),
                               _mm256_set1_epi16(factors.redFromV),   _mm256_set1_epi16(factors.greenFromU),
                               _mm256_set1_epi16(factors.greenFromV), _mm256_set1_epi16(factors.blueFromU)};
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const __m256i u16 = ChromaDifferences(u + x / 2);
        const __m256i v16 = ChromaDifferences(v + x / 2);
        __m256i red[2], green[2], blue[2];
        Doubled(_mm256_mulhrs_epi16(v16, vector.redFromV), red[0], red[1]);
        Doubled(_mm256_adds_epi16(_mm256_mulhrs_epi16(u16, vector.greenFromU),
                                  _mm256_mulhrs_epi16(v16, vector.greenFromV)),
                green[0], green[1]);
        Doubled(_mm256_mulhrs_epi16(u16, vector.blueFromU), blue[0], blue[1]);
        const __m256i lumaBytes = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(y + x));
        StoreSixteen(out + x, Luma(_mm256_castsi256_si128(lumaBytes), vector), red[0], green[0], blue[0]);
        StoreSixteen(out + x + 16, Luma(_mm256_extracti128_si256(lumaBytes, 1), vector), red[1], green[1], blue[1]);
    }
    ConvertPixels(y, u, v, out, x, width, factors);
}

RowConverter FastestRowConverter()
{
    return __builtin_cpu_supports("avx2") ? &ConvertRowAvx2 : &ConvertRowPlain;
}

#else

RowConverter FastestRowConverter()
{
    return &ConvertRowPlain;
}

#endif

void ConvertRows(RowConverter convert, const PlanarYuv &picture, const YuvFactors &factors, std::uint8_t *pixels,
                 std::ptrdiff_t bytesPerLine)
{
    for (int row = 0; row < picture.height; ++row) {
        convert(picture.y + row * picture.yStride, picture.u + (row / 2) * picture.uStride,
                picture.v + (row / 2) * picture.vStride, reinterpret_cast<std::uint32_t *>(pixels + row * bytesPerLine),
                picture.width, factors);
    }
}

} // namespace

std::optional<YuvFactors> FactorsFor(const GstVideoInfo &info)
{
    gdouble kr = 0;
    gdouble kb = 0;
    if (!gst_video_color_matrix_get_Kr_Kb(GST_VIDEO_INFO_COLORIMETRY(&info).matrix, &kr, &kb))
        return std::nullopt;
    gint offsets[GST_VIDEO_MAX_COMPONENTS] = {};
    gint scales[GST_VIDEO_MAX_COMPONENTS] = {};
    gst_video_color_range_offsets(GST_VIDEO_INFO_COLORIMETRY(&info).range, (info).finfo, offsets,
                                  scales);
    if (scales[0] <= 0 || scales[1] <= 0 || offsets[1] != 128)
        return std::nullopt;
    const double kg = 1.0 - kr - kb;
    const double chroma = 255.0 / scales[1];
    YuvFactors factors;
    factors.lumaOffset = std::int16_t(offsets[0]);
    factors.luma = Fixed(255.0 / scales[0], 14);
    factors.redFromV = Fixed(2 * (1 - kr) * chroma, 13);
    factors.greenFromU = Fixed(-2 * kb * (1 - kb) / kg * chroma, 13);
    factors.greenFromV = Fixed(-2 * kr * (1 - kr) / kg * chroma, 13);
    factors.blueFromU = Fixed(2 * (1 - kb) * chroma, 13);
    return factors;
}

PlanarYuv PlanesOf(const GstVideoFrame &frame)
{
    const auto plane = [&frame](int component) {
        return static_cast<const std::uint8_t *>(GST_VIDEO_FRAME_COMP_DATA(&frame, component));
    };
    return {plane(GST_VIDEO_COMP_Y),
            plane(GST_VIDEO_COMP_U),
            plane(GST_VIDEO_COMP_V),
            GST_VIDEO_FRAME_COMP_STRIDE(&frame, GST_VIDEO_COMP_Y),
            GST_VIDEO_FRAME_COMP_STRIDE(&frame, GST_VIDEO_COMP_U),
            GST_VIDEO_FRAME_COMP_STRIDE(&frame, GST_VIDEO_COMP_V),
            GST_VIDEO_FRAME_WIDTH(&frame),
            GST_VIDEO_FRAME_HEIGHT(&frame)};
}

void ConvertYuv420ToRgb32(const PlanarYuv &picture, const YuvFactors &factors, std::uint8_t *pixels,
                          std::ptrdiff_t bytesPerLine)
{
    static const RowConverter fastest = FastestRowConverter();
    ConvertRows(fastest, picture, factors, pixels, bytesPerLine);
}

void ConvertYuv420ToRgb32Plain(const PlanarYuv &picture, const YuvFactors &factors, std::uint8_t *pixels,
                               std::ptrdiff_t bytesPerLine)
{
    ConvertRows(&ConvertRowPlain, picture, factors, pixels, bytesPerLine);
}

} // namespace capture
