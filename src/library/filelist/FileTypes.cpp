/*
 * Maps the four list extensions to an index and to an icon picture. kExtensions fixes one order
 * that the icon indexes, the probe names and the drawn bands all share. The theme's icon is used
 * when the theme has one; otherwise a sheet with a coloured band is drawn.
 */
#include "library/filelist/FileTypes.h"

#include "platform/shell/FileTypeIcon.h"

#include <QFileInfo>
#include <QIcon>
#include <QPainter>

namespace {

const QStringList kExtensions = {QStringLiteral(".bmp"), QStringLiteral(".jpg"), QStringLiteral(".avi"),
                                QStringLiteral(".wmv")};

QString LowerExtension(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Taken from the file name's last dot: "clip.tar.AVI" gives ".avi", and a name with no dot
    // gives an empty string.
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

// A sheet of paper with a band in the type's colour: pictures blue and green,
// videos red and purple.
QPixmap DrawnIcon(const QString &extension, QSize size)
{
    // One colour for each entry of kExtensions, in the same order; an extension outside the list
    // gets grey.
    static const QColor kBands[] = {QColor(40, 110, 200), QColor(40, 160, 80), QColor(200, 50, 40), QColor(130, 60, 170)};
    const int index = int(kExtensions.indexOf(extension));
    QPixmap picture(size);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    // The sheet is 70% of the width and centred, and the band spans 45% to 80% of its height.
    const QRectF sheet(size.width() * 0.15, 0.5, size.width() * 0.7, size.height() - 1.0);
    painter.setPen(QColor(90, 90, 90));
    painter.drawRect(sheet);
    painter.fillRect(QRectF(sheet.left() + 1, sheet.top() + sheet.height() * 0.45, sheet.width() - 1,
                            sheet.height() * 0.35),
                     index < 0 ? QColor(Qt::gray) : kBands[index]);
    return picture;
}

} // namespace

QStringList FileTypeProbeNames()
{
    QStringList names;
    for (const QString &extension : kExtensions)
        names << QStringLiteral("test") + extension;
    return names;
}

int FileTypeIconIndex(const QString &path)
{
    return int(kExtensions.indexOf(LowerExtension(path)));
}

QPixmap OnWhite(const QPixmap &picture, QSize size)
{
    QPixmap canvas(size);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(canvas.rect(), picture);
    return canvas;
}

QPixmap FileTypeIconPicture(const QString &path, QSize size)
{
    const QIcon icon = FileTypeThemeIcon(path);
    if (icon.isNull())
        return DrawnIcon(LowerExtension(path), size);
    return OnWhite(icon.pixmap(size), size);
}
