/*
 * Paints both toolbar extension icons at run time as chevrons in the palette's button-text colour,
 * and takes every other standard icon from the proxied style. The palette comes from the style
 * option, else the widget, else the application.
 */
#include "platform/ui/ProgramStyle.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyleOption>
#include <QWidget>

namespace {

constexpr int kArrowSize = 16;

// Two chevrons pointing right, or down when `down`.
QIcon ExtensionArrow(bool down, const QColor &colour)
{
    QPixmap arrow(kArrowSize, kArrowSize);
    arrow.fill(Qt::transparent);
    QPainter painter(&arrow);
    painter.setRenderHint(QPainter::Antialiasing);
    if (down) {
        // Translating by the width before the 90-degree turn keeps the drawing inside the pixmap:
        // a point (x, y) lands at (16 - y, x), so (4, 4) goes to (12, 4).
        painter.translate(kArrowSize, 0);
        painter.rotate(90);
    }
    QPainterPath chevrons;
    for (const int left : {4, 9}) {
        chevrons.moveTo(left, 4);
        chevrons.lineTo(left + 3, 8);
        chevrons.lineTo(left, 12);
    }
    painter.setPen(QPen(colour, 1.5));
    painter.drawPath(chevrons);
    return QIcon(arrow);
}

} // namespace

QIcon ProgramStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option, const QWidget *widget) const
{
    const QPalette palette = option ? option->palette : widget ? widget->palette() : QGuiApplication::palette();
    const QColor colour = palette.color(QPalette::ButtonText);
    switch (standardIcon) {
    case SP_ToolBarHorizontalExtensionButton:
        return ExtensionArrow(false, colour);
    case SP_ToolBarVerticalExtensionButton:
        return ExtensionArrow(true, colour);
    default:
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    }
}
