/*
 * Each shape is drawn on a design grid and scaled into its box: the constructor saves the painter,
 * then scales uniformly and centres the grid, and the destructor restores it. The pen helpers read
 * the painter's current transform, so they must be called while a DesignSpace is alive to size
 * lines in grid units.
 */
#include "DesignSpace.h"

#include <algorithm>

DesignSpace::DesignSpace(QPainter &painter, const QRectF &box, const QRectF &grid)
    : m_painter(painter)
{
    m_painter.save();
    // The smaller ratio keeps proportions. For a 64 x 48 box on the 32 grid: scale min(2, 1.5) =
    // 1.5, margin (8, 0), so the grid is centred across.
    const qreal scale = std::min(box.width() / grid.width(), box.height() / grid.height());
    const QPointF margin((box.width() - grid.width() * scale) / 2, (box.height() - grid.height() * scale) / 2);
    m_painter.translate(box.topLeft() + margin);
    m_painter.scale(scale, scale);
    m_painter.translate(-grid.topLeft());
}

DesignSpace::~DesignSpace()
{
    m_painter.restore();
}

QPen edgePen(const QPainter &painter, const QColor &colour, qreal designWidth)
{
    // The width of a mapped unit square gives device pixels per grid unit. At scale 0.5 the
    // minimum is 2 grid units, so a 1.5-wide edge becomes 2.
    const qreal scale = painter.worldTransform().mapRect(QRectF(0, 0, 1, 1)).width();
    QPen pen(colour, std::max(designWidth, 1.0 / scale));
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QPen strokePen(const QPainter &painter, const QColor &colour, qreal designWidth)
{
    QPen pen = edgePen(painter, colour, designWidth);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

void useTone(QPainter &painter, const Tone &tone, qreal designWidth)
{
    painter.setPen(edgePen(painter, tone.edge, designWidth));
    painter.setBrush(tone.fill);
}

QRectF boxShowing(const QRectF &gridPart, const QRectF &target, qreal gridSize)
{
    const qreal scale = std::min(target.width() / gridPart.width(), target.height() / gridPart.height());
    const QPointF origin = target.center() - gridPart.center() * scale;
    return QRectF(origin, QSizeF(gridSize * scale, gridSize * scale));
}
