#pragma once

#include <QImage>
#include <QSize>

// Bilinear resample to the given size (RGB32 result). Large reductions first
// average 2 x 2 blocks so that no source pixel is skipped.
QImage ResampleFastLinear(const QImage &picture, QSize size);

// The size a resample to newWidth x newHeight gives a picture of the old
// size: -1 for one side derives it from the other, keeping the aspect ratio
// (the other side's new length times this side's old length divided by the
// other side's old length, fraction dropped, at least 1). An empty size when
// the request makes no picture.
QSize ResampleSize(QSize old, int newWidth, int newHeight);
