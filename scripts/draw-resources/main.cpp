// Writes resources/images/*.png and resources/Camera.wav.
// Usage: draw_resources <resources folder>

#include "Pictures.h"
#include "ShutterSound.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>

namespace {

QImage render(const Picture &picture)
{
    QImage image(picture.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    picture.draw(painter, QRectF(QPointF(0, 0), QSizeF(picture.size)));
    painter.end();
    return picture.opaque ? image.convertToFormat(QImage::Format_RGB888) : image;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv);
    QTextStream error(stderr);
    if (argc != 2) {
        error << "usage: draw_resources <resources folder>\n";
        return 2;
    }
    const QDir resources(QString::fromLocal8Bit(argv[1]));
    if (!resources.mkpath(QStringLiteral("images"))) {
        error << "cannot make " << resources.filePath(QStringLiteral("images")) << '\n';
        return 1;
    }
    for (const Picture &picture : allPictures()) {
        const QString path = resources.filePath(QStringLiteral("images/%1.png").arg(picture.name));
        if (!render(picture).save(path, "PNG")) {
            error << "cannot write " << path << '\n';
            return 1;
        }
    }
    const QString wave = resources.filePath(QStringLiteral("Camera.wav"));
    if (!writeFile(wave, shutterSoundWave())) {
        error << "cannot write " << wave << '\n';
        return 1;
    }
    return 0;
}
