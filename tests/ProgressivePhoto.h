#pragma once

// Large progressive JPEGs that stand for real photos, made by cjpeg at test
// time: gradients under sensor-like noise, so that their scans carry
// megabytes as a camera's do, and flat pages that compress to a bit a block.

#include <QByteArray>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <functional>

// A binary portable pixmap of the size, each pixel's red, green and blue
// given by colourAt.
inline QByteArray PortablePixmap(QSize size, const std::function<void(int x, int y, unsigned char *rgb)> &colourAt)
{
    QByteArray portable = QByteArray("P6\n") + QByteArray::number(size.width()) + ' '
        + QByteArray::number(size.height()) + "\n255\n";
    const qsizetype header = portable.size();
    portable.resize(header + qsizetype(size.width()) * size.height() * 3);
    auto *pixel = reinterpret_cast<unsigned char *>(portable.data() + header);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x, pixel += 3)
            colourAt(x, y, pixel);
    return portable;
}

// Empty when cjpeg failed.
inline QByteArray Cjpeg(const QByteArray &portable, const QStringList &options)
{
    QProcess cjpeg;
    cjpeg.start(QStringLiteral("cjpeg"), options);
    cjpeg.write(portable);
    cjpeg.closeWriteChannel();
    if (!cjpeg.waitForFinished(120000) || cjpeg.exitStatus() != QProcess::NormalExit || cjpeg.exitCode() != 0)
        return {};
    return cjpeg.readAllStandardOutput();
}

// sampling is cjpeg's: "1x1" for 4:4:4 colour, "2x2" for 4:2:0. Quality 75,
// cjpeg's default and vips's. Empty when cjpeg failed.
inline QByteArray ProgressivePhoto(QSize size, const QString &sampling)
{
    quint32 noise = 12345;
    const QByteArray portable = PortablePixmap(size, [&](int x, int y, unsigned char *rgb) {
        noise = noise * 1664525u + 1013904223u;
        const int grain = int(noise >> 28) - 8;
        const int base[3] = {x * 255 / size.width(), y * 255 / size.height(), (x + y) % 256};
        for (int channel = 0; channel < 3; ++channel)
            rgb[channel] = static_cast<unsigned char>(qBound(0, base[channel] + grain, 255));
    });
    return Cjpeg(portable, {QStringLiteral("-progressive"), QStringLiteral("-sample"), sampling});
}

// A flat grey page with optimised Huffman tables, its DC sent whole in the
// first scan and each component's AC in one scan of its own: a bit a block
// for the DC and next to nothing for the AC, the least data a progressive
// file can hold. Empty when cjpeg failed.
inline QByteArray FlatProgressivePhoto(QSize size, const QString &sampling)
{
    QTemporaryFile script;
    if (!script.open())
        return {};
    script.write("0,1,2: 0 0 0 0;\n0: 1 63 0 0;\n1: 1 63 0 0;\n2: 1 63 0 0;\n");
    script.close();
    const QByteArray portable =
        PortablePixmap(size, [](int, int, unsigned char *rgb) { rgb[0] = rgb[1] = rgb[2] = 128; });
    return Cjpeg(portable, {QStringLiteral("-optimize"), QStringLiteral("-scans"), script.fileName(),
                            QStringLiteral("-sample"), sampling});
}
