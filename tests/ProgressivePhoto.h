#pragma once

// Large progressive JPEGs that stand for real photos: gradients under
// sensor-like noise, so that their scans carry megabytes as a camera's do.
// Made by cjpeg at test time; quality 75, cjpeg's default and vips's.

#include <QByteArray>
#include <QProcess>
#include <QSize>
#include <QString>

// sampling is cjpeg's: "1x1" for 4:4:4 colour, "2x2" for 4:2:0. Empty when
// cjpeg failed.
inline QByteArray ProgressivePhoto(QSize size, const QString &sampling)
{
    QByteArray portable = QByteArray("P6\n") + QByteArray::number(size.width()) + ' '
        + QByteArray::number(size.height()) + "\n255\n";
    const qsizetype header = portable.size();
    portable.resize(header + qsizetype(size.width()) * size.height() * 3);
    auto *pixel = reinterpret_cast<unsigned char *>(portable.data() + header);
    quint32 noise = 12345;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = int(noise >> 28) - 8;
            const int base[3] = {x * 255 / size.width(), y * 255 / size.height(), (x + y) % 256};
            for (const int channel : base)
                *pixel++ = static_cast<unsigned char>(qBound(0, channel + grain, 255));
        }
    QProcess cjpeg;
    cjpeg.start(QStringLiteral("cjpeg"), {QStringLiteral("-progressive"), QStringLiteral("-sample"), sampling});
    cjpeg.write(portable);
    cjpeg.closeWriteChannel();
    if (!cjpeg.waitForFinished(120000) || cjpeg.exitStatus() != QProcess::NormalExit || cjpeg.exitCode() != 0)
        return {};
    return cjpeg.readAllStandardOutput();
}
