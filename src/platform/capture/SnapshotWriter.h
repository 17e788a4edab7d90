#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace capture {

// A 24-bit bottom-up BMP of the picture.
QByteArray EncodeBmp24(const QImage &picture);

// A baseline JPEG of the picture through libjpeg; empty on failure.
QByteArray EncodeJpeg(const QImage &picture, int quality);

// Writes the bytes as the whole file, or leaves nothing new behind.
bool WriteWholeFile(const QString &path, const QByteArray &bytes);

} // namespace capture
