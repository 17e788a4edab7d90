/*
 * Scales a picture bilinearly. While the source is at least four times the target on both sides,
 * it is halved by averaging 2 x 2 blocks. Taps then gives each target column and row two
 * neighbouring source positions and a weight out of 256, and Mix blends the four pixels they pick.
 * ResampleSize derives a -1 side from the aspect ratio.
 */
#include "platform/image/Resample.h"

#include <algorithm>
#include <vector>

namespace {

// Source position and weight of the next pixel (0..256) for one target pixel,
// centres of the two grids aligned.
struct Tap
{
    int first;
    int second;
    int weight;
};

std::vector<Tap> Taps(int sourceLength, int targetLength)
{
    std::vector<Tap> taps(targetLength);
    const double step = double(sourceLength) / targetLength;
    for (int target = 0; target < targetLength; ++target) {
        // Clamped so that the edge targets of an enlargement read nothing before the first pixel
        // or past the last: source 2 to target 4 puts target 0 at -0.25, clamped to 0.
        const double position = std::clamp((target + 0.5) * step - 0.5, 0.0, double(sourceLength - 1));
        const int first = int(position);
        // Source 10 to target 4: the step is 2.5, and target 0 sits at 0.75, giving taps 0 and 1
        // with weight 192; target 3 sits at 8.25, giving 8, 9 and 64.
        taps[target] = {first, std::min(first + 1, sourceLength - 1), int((position - first) * 256 + 0.5)};
    }
    return taps;
}

QRgb Mix(QRgb first, QRgb second, int weight)
{
    // The two weights sum to 256, so the shift divides by it and each channel stays within 0..255.
    const int keep = 256 - weight;
    return qRgb((qRed(first) * keep + qRed(second) * weight) >> 8,
                (qGreen(first) * keep + qGreen(second) * weight) >> 8,
                (qBlue(first) * keep + qBlue(second) * weight) >> 8);
}

QRgb Average(QRgb a, QRgb b, QRgb c, QRgb d)
{
    // Adding 2 rounds each quarter to the nearest value.
    return qRgb((qRed(a) + qRed(b) + qRed(c) + qRed(d) + 2) / 4, (qGreen(a) + qGreen(b) + qGreen(c) + qGreen(d) + 2) / 4,
                (qBlue(a) + qBlue(b) + qBlue(c) + qBlue(d) + 2) / 4);
}

QImage Halve(const QImage &source)
{
    // An odd last row or column is dropped: 5 x 3 halves to 2 x 1.
    QImage half(source.width() / 2, source.height() / 2, QImage::Format_RGB32);
    for (int y = 0; y < half.height(); ++y) {
        const auto *top = reinterpret_cast<const QRgb *>(source.constScanLine(2 * y));
        const auto *bottom = reinterpret_cast<const QRgb *>(source.constScanLine(2 * y + 1));
        auto *target = reinterpret_cast<QRgb *>(half.scanLine(y));
        for (int x = 0; x < half.width(); ++x)
            target[x] = Average(top[2 * x], top[2 * x + 1], bottom[2 * x], bottom[2 * x + 1]);
    }
    return half;
}

} // namespace

QImage ResampleFastLinear(const QImage &picture, QSize size)
{
    if (picture.isNull() || size.isEmpty())
        return {};
    QImage source = picture.convertToFormat(QImage::Format_RGB32);
    // Two taps see every source pixel only down to half the size: average
    // 2 x 2 blocks first while the picture is four times as large or more.
    while (source.width() >= 4 * size.width() && source.height() >= 4 * size.height())
        source = Halve(source);

    const std::vector<Tap> columns = Taps(source.width(), size.width());
    const std::vector<Tap> rows = Taps(source.height(), size.height());
    QImage result(size, QImage::Format_RGB32);
    if (result.isNull())
        return {};
    for (int y = 0; y < size.height(); ++y) {
        const auto *upper = reinterpret_cast<const QRgb *>(source.constScanLine(rows[y].first));
        const auto *lower = reinterpret_cast<const QRgb *>(source.constScanLine(rows[y].second));
        auto *target = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const Tap &column = columns[x];
            target[x] = Mix(Mix(upper[column.first], upper[column.second], column.weight),
                            Mix(lower[column.first], lower[column.second], column.weight), rows[y].weight);
        }
    }
    return result;
}

QSize ResampleSize(QSize old, int newWidth, int newHeight)
{
    if (old.isEmpty())
        return {};
    if (newWidth == -1 && newHeight > 0)
        newWidth = int(std::max<qint64>(1, qint64(newHeight) * old.width() / old.height()));
    else if (newHeight == -1 && newWidth > 0)
        newHeight = int(std::max<qint64>(1, qint64(newWidth) * old.height() / old.width()));
    // Two -1 sides, a -1 beside a side that is not positive, and zero or negative requests all end
    // here.
    if (newWidth <= 0 || newHeight <= 0)
        return {};
    return {newWidth, newHeight};
}
