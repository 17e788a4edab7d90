// Writes resources/images/*.png, resources/Camera.wav and the program's icon
// for the desktop's icon theme in resources/icons/hicolor/.
// Usage: draw_resources <resources folder>

#include "Pictures.h"
#include "ShutterSound.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSvgGenerator>
#include <QTextStream>

namespace {

QImage render(const Picture &picture)
{
    // A new QImage holds undefined pixels, so it is cleared first; whatever the picture leaves
    // blank stays transparent.
    QImage image(picture.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    picture.draw(painter, QRectF(QPointF(0, 0), QSizeF(picture.size)));
    painter.end();
    // Opaque pictures lose their alpha channel by conversion to 24-bit RGB; others keep
    // premultiplied ARGB.
    return picture.opaque ? image.convertToFormat(QImage::Format_RGB888) : image;
}

constexpr int kThemeIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
constexpr int kScalableIconGrid = 256;

// Draws the icon again into a 256 x 256 SVG with a matching view box, so it uses the same
// coordinates as the 256-pixel PNG. Returns false if the painter cannot begin or end on the
// generator.
bool writeScalableIcon(const QString &path)
{
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(kScalableIconGrid, kScalableIconGrid));
    svg.setViewBox(QRect(0, 0, kScalableIconGrid, kScalableIconGrid));
    svg.setTitle(QStringLiteral("Pelorin"));
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    painter.setRenderHints(QPainter::Antialiasing);
    applicationIcon(painter, QRectF(0, 0, kScalableIconGrid, kScalableIconGrid));
    return painter.end();
}

// resources/icons/hicolor/<size>x<size>/apps/pelorin.png and scalable/apps/pelorin.svg.
bool writeThemeIcons(const QDir &resources, QTextStream &error)
{
    const QString theme = resources.filePath(QStringLiteral("icons/hicolor"));
    for (const int size : kThemeIconSizes) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(theme).arg(size);
        const QString path = folder + QStringLiteral("/pelorin.png");
        // applicationIcon serves as the draw function; opaque stays false, so every icon keeps its
        // alpha.
        const Picture icon{QStringLiteral("pelorin"), QSize(size, size), applicationIcon};
        // The first failure stops the loop, so the larger sizes and the SVG are then not written.
        if (!QDir().mkpath(folder) || !render(icon).save(path, "PNG")) {
            error << "cannot write " << path << '\n';
            return false;
        }
    }
    const QString folder = theme + QStringLiteral("/scalable/apps");
    const QString path = folder + QStringLiteral("/pelorin.svg");
    if (!QDir().mkpath(folder) || !writeScalableIcon(path)) {
        error << "cannot write " << path << '\n';
        return false;
    }
    return true;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the file opens, is truncated and every byte is written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char *argv[])
{
    // Falls back to the offscreen platform so that no display is needed; a value already set in
    // the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv);
    QTextStream error(stderr);
    // Checked after QGuiApplication, which removes the Qt options it recognises from argc and
    // argv, leaving just the resources folder.
    if (argc != 2) {
        error << "usage: draw_resources <resources folder>\n";
        return 2;
    }
    const QDir resources(QString::fromLocal8Bit(argv[1]));
    // mkpath also makes the resources folder itself if it is missing.
    if (!resources.mkpath(QStringLiteral("images"))) {
        error << "cannot make " << resources.filePath(QStringLiteral("images")) << '\n';
        return 1;
    }
    // Any failed write ends the run at once with status 1; status 2 is kept for wrong usage.
    for (const Picture &picture : allPictures()) {
        const QString path = resources.filePath(QStringLiteral("images/%1.png").arg(picture.name));
        if (!render(picture).save(path, "PNG")) {
            error << "cannot write " << path << '\n';
            return 1;
        }
    }
    if (!writeThemeIcons(resources, error))
        return 1;
    const QString wave = resources.filePath(QStringLiteral("Camera.wav"));
    if (!writeFile(wave, shutterSoundWave())) {
        error << "cannot write " << wave << '\n';
        return 1;
    }
    return 0;
}
