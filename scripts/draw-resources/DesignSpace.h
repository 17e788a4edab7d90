#pragma once

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QRectF>

// Every shape is drawn on its own design grid (32 x 32 unless it says
// otherwise) and mapped, keeping its proportions, into the box it is given.
// The painter's state is restored when the object goes.
class DesignSpace
{
public:
    DesignSpace(QPainter &painter, const QRectF &box, const QRectF &grid = QRectF(0, 0, 32, 32));
    ~DesignSpace();
    DesignSpace(const DesignSpace &) = delete;
    DesignSpace &operator=(const DesignSpace &) = delete;

private:
    QPainter &m_painter;
};

// A fill colour with the darker colour of its outline.
struct Tone
{
    QColor fill;
    QColor edge;
};

namespace palette {
inline const Tone red{QColor(0xe5, 0x39, 0x35), QColor(0x9a, 0x1b, 0x1b)};
inline const Tone green{QColor(0x43, 0xa0, 0x47), QColor(0x1b, 0x5e, 0x20)};
inline const Tone yellow{QColor(0xfd, 0xd8, 0x35), QColor(0xa8, 0x7c, 0x00)};
inline const Tone white{QColor(0xff, 0xff, 0xff), QColor(0x37, 0x47, 0x4f)};
inline const Tone blue{QColor(0x1e, 0x88, 0xe5), QColor(0x0d, 0x47, 0xa1)};
inline const Tone grey{QColor(0xa7, 0xb0, 0xb6), QColor(0x5f, 0x6b, 0x73)};
inline const Tone silver{QColor(0xec, 0xef, 0xf1), QColor(0x37, 0x47, 0x4f)};
inline const Tone slate{QColor(0x54, 0x6e, 0x7a), QColor(0x26, 0x32, 0x38)};
inline const Tone amber{QColor(0xff, 0xca, 0x28), QColor(0xb2, 0x7b, 0x00)};
inline const QColor ink(0x26, 0x32, 0x38);
inline const QColor deepBlue(0x0d, 0x47, 0xa1);
inline const QColor skyBlue(0x90, 0xca, 0xf9);
} // namespace palette

// An outline pen of the given width on the design grid, never thinner than
// one device pixel, so that small icons keep a visible edge.
QPen edgePen(const QPainter &painter, const QColor &colour, qreal designWidth = 1.5);
// A pen for open strokes (hands, waves, crosses): round ends and joins.
QPen strokePen(const QPainter &painter, const QColor &colour, qreal designWidth);
// Fill with the tone's colour, outline with its edge.
void useTone(QPainter &painter, const Tone &tone, qreal designWidth = 1.5);

// The box to hand a shape so that the part of its design grid given here
// fills the target (used to crop a pictogram to an odd-sized picture).
QRectF boxShowing(const QRectF &gridPart, const QRectF &target, qreal gridSize = 32);
