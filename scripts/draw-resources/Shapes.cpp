/*
 * Draws the pictograms declared in Shapes.h. Every pictogram opens a DesignSpace over the box it
 * gets, then paints shapes back to front, each covering the last, with colours from useTone and
 * the palette and lines from strokePen or edgePen. Most use coordinates from 0 to 32; triangle and
 * closeCross pass a 10 x 10 grid, thumbnailWindow 28 x 18 and prohibitionSign 64 x 64. Private
 * helpers give clock-face points, the current scale, a shared camera lens, keyboard rows and open
 * arcs, and alarmClock reuses clock inside its own drawing. caption opens no DesignSpace and draws
 * its text as a path.
 */
#include "Shapes.h"

#include <QFont>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <numeric>
#include <vector>

namespace shapes {
namespace {

// Multiplies degrees into the radians that std::sin and std::cos take: 90 * degrees is pi / 2.
constexpr qreal degrees = std::numbers::pi / 180.0;

// A point at the given distance from the centre, in the direction of a clock
// hand turned by the angle (0 = twelve o'clock, clockwise).
QPointF onDial(const QPointF &centre, qreal radius, qreal angleDegrees)
{
    const qreal angle = angleDegrees * degrees;
    // Screen y grows downwards, hence the minus: angle 0 gives a point radius above the centre, 90
    // gives radius to its right, and 180 gives radius below.
    return centre + QPointF(std::sin(angle) * radius, -std::cos(angle) * radius);
}

// Device pixels per design unit, taken from the width of a unit square mapped through the world
// transform; a transform scaling by 0.5 gives 0.5.
qreal pixelsPerUnit(const QPainter &painter)
{
    return painter.worldTransform().mapRect(QRectF(0, 0, 1, 1)).width();
}

// Camera lens for webcam and photoCamera: ink, blue and deep blue discs at 1, 0.68 and 0.34 of the
// radius, then a translucent white glint of 0.2 radius set up and to the left of the centre.
void lens(QPainter &painter, const QPointF &centre, qreal radius)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::ink);
    painter.drawEllipse(centre, radius, radius);
    painter.setBrush(QColor(0x19, 0x76, 0xd2));
    painter.drawEllipse(centre, radius * 0.68, radius * 0.68);
    painter.setBrush(palette::deepBlue);
    painter.drawEllipse(centre, radius * 0.34, radius * 0.34);
    painter.setBrush(QColor(255, 255, 255, 210));
    painter.drawEllipse(centre - QPointF(radius * 0.27, radius * 0.27), radius * 0.2, radius * 0.2);
}

// One row of keys spread over the keyboard's width, each key as wide as its weight says.
void keyRow(QPainter &painter, qreal top, std::initializer_list<qreal> weights)
{
    constexpr qreal left = 4.0, width = 24.0, gap = 0.9, height = 3.0;
    const qreal totalWeight = std::accumulate(weights.begin(), weights.end(), 0.0);
    // Width per unit of weight is the width left after the gaps, shared out by total weight: for
    // {1.4, 1, 5, 1, 1.4}, 24 - 4 * 0.9 = 20.4 over 9.8 gives about 2.08, so the 5-weight key is
    // about 10.4 wide.
    const qreal unit = (width - gap * (weights.size() - 1)) / totalWeight;
    qreal x = left;
    for (qreal weight : weights) {
        painter.drawRoundedRect(QRectF(x, top, weight * unit, height), 0.6, 0.6);
        x += weight * unit + gap;
    }
}

QPainterPath arc(const QRectF &circle, qreal startDegrees, qreal spanDegrees)
{
    QPainterPath path;
    // arcMoveTo puts the start on the circle, so no line runs from the path's origin. Angles go
    // counterclockwise from three o'clock, and a negative span sweeps clockwise.
    path.arcMoveTo(circle, startDegrees);
    path.arcTo(circle, startDegrees, spanDegrees);
    return path;
}

QRectF circleAround(const QPointF &centre, qreal radius)
{
    return QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
}

} // namespace

// Lays the text out once at 100 pixels as a path, then scales it by pixelSize / 100 and moves the
// centre of its scaled bounds onto centre; for pixelSize 20 the scale is 0.2.
void caption(QPainter &painter, const QString &words, const QPointF &centre, qreal pixelSize, const QColor &fill,
             const QColor &halo)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(100);
    QPainterPath path;
    path.addText(QPointF(0, 0), font, words);
    QTransform fit;
    const qreal scale = pixelSize / 100.0;
    const QRectF bounds = path.boundingRect();
    // QTransform applies the later scale before this translation, which is why the bounds' centre
    // is multiplied by scale here.
    fit.translate(centre.x() - bounds.center().x() * scale, centre.y() - bounds.center().y() * scale);
    fit.scale(scale, scale);
    path = fit.map(path);
    if (halo.isValid()) {
        // The halo is stroked before the fill, so the fill hides its inner half and only a ring
        // shows round each letter.
        painter.strokePath(path, strokePen(painter, halo, pixelSize * 0.22));
    }
    painter.fillPath(path, fill);
}

void recordDot(QPainter &painter, const QRectF &box)
{
    DesignSpace space(painter, box);
    useTone(painter, palette::red);
    painter.drawEllipse(QPointF(16, 16), 11, 11);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 90));
    painter.drawEllipse(QPointF(12.5, 12), 3.2, 2.4);
}

void stopSquare(QPainter &painter, const QRectF &box)
{
    DesignSpace space(painter, box);
    useTone(painter, palette::green);
    painter.drawRoundedRect(QRectF(6, 6, 20, 20), 3, 3);
}

void pauseBars(QPainter &painter, const QRectF &box, const Tone &tone)
{
    DesignSpace space(painter, box);
    useTone(painter, tone);
    painter.drawRoundedRect(QRectF(7, 5.5, 7, 21), 2, 2);
    painter.drawRoundedRect(QRectF(18, 5.5, 7, 21), 2, 2);
}

void webcam(QPainter &painter, const QRectF &box)
{
    DesignSpace space(painter, box);
    useTone(painter, palette::slate);
    painter.drawRoundedRect(QRectF(14, 20, 4, 7.5), 1, 1);
    painter.drawEllipse(QRectF(6.5, 25.5, 19, 5.5));
    useTone(painter, palette::silver);
    painter.drawEllipse(QPointF(16, 12.5), 11.2, 11.2);
    // The lens sits one unit below the head's centre; the red light near the top of the head is
    // drawn last.
    lens(painter, QPointF(16, 13.5), 6.8);
    painter.setBrush(palette::red.fill);
    painter.drawEllipse(QPointF(16, 4.4), 1.3, 1.3);
}

void photoCamera(QPainter &painter, const QRectF &box)
{
    DesignSpace space(painter, box);
    useTone(painter, palette::red);
    painter.drawRoundedRect(QRectF(22.5, 6, 5, 3.5), 1, 1);
    useTone(painter, palette::slate);
    painter.drawPolygon(QPolygonF({{9.5, 10}, {12, 4.5}, {20, 4.5}, {22.5, 10}}));
    painter.drawRoundedRect(QRectF(2, 9, 28, 19.5), 3.5, 3.5);
    useTone(painter, palette::silver);
    painter.drawEllipse(QPointF(16, 18.5), 7.6, 7.6);
    lens(painter, QPointF(16, 18.5), 5.6);
    useTone(painter, Tone{QColor(0xff, 0xf5, 0x9d), QColor(0x8d, 0x6e, 0x00)}, 1);
    painter.drawRect(QRectF(4.5, 11.5, 4.5, 3));
}

void redCross(QPainter &painter, const QRectF &box)
{
    DesignSpace space(painter, box);
    // Both strokes are drawn over the same lines, wide white first and then narrower red, which
    // leaves a white border of (10 - 5.5) / 2 = 2.25 on either side.
    const QLineF strokes[] = {QLineF(8, 8, 24, 24), QLineF(24, 8, 8, 24)};
    painter.setPen(strokePen(painter, Qt::white, 10));
    painter.drawLines(strokes, 2);
    painter.setPen(strokePen(painter, palette::red.fill, 5.5));
    painter.drawLines(strokes, 2);
}

void gear(QPainter &painter, const QRectF &box)
{
    DesignSpace space(painter, box);
    constexpr int teeth = 8;
    constexpr qreal tipRadius = 14.5, rootRadius = 10.8, tipHalf = 9, rootHalf = 15;
    const QPointF centre(16, 16);
    QPolygonF outline;
    for (int tooth = 0; tooth < teeth; ++tooth) {
        const qreal middle = tooth * 360.0 / teeth;
        // Each tooth adds four points: two on the root circle at 15 degrees either side of its
        // middle and two on the tip circle at 9. With teeth 45 degrees apart, each tip spans 18
        // degrees and each root gap 15.
        outline << onDial(centre, rootRadius, middle - rootHalf) << onDial(centre, tipRadius, middle - tipHalf)
                << onDial(centre, tipRadius, middle + tipHalf) << onDial(centre, rootRadius, middle + rootHalf);
    }
    QPainterPath path;
    path.addPolygon(outline);
    path.closeSubpath();
    path.addEllipse(centre, 4.6, 4.6);
    // Odd-even filling turns the inner circle into a hole.
    path.setFillRule(Qt::OddEvenFill);
    useTone(painter, Tone{QColor(0x78, 0x90, 0x9c), palette::ink});
    painter.drawPath(path);
}

void keyboard(QPainter &painter, const QRectF &box)
{
    DesignSpace space(painter, box);
    useTone(painter, palette::slate);
    painter.drawRoundedRect(QRectF(1.5, 7.5, 29, 17), 3, 3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::silver.fill);
    keyRow(painter, 10.0, {1, 1, 1, 1, 1, 1, 1});
    keyRow(painter, 14.0, {1.5, 1, 1, 1, 1, 1, 1.5});
    // Rows at y 10, 14 and 18, each 3 high, leave 1 between rows and end at 21, inside the body
    // that ends at 24.5.
    keyRow(painter, 18.0, {1.4, 1, 5, 1, 1.4});
}

void clock(QPainter &painter, const QRectF &box, bool coloured)
{
    DesignSpace space(painter, box);
    const QPointF centre(16, 16);
    const QColor hands = coloured ? palette::ink : palette::grey.edge;
    useTone(painter, coloured ? palette::blue : palette::grey);
    painter.drawEllipse(centre, 14, 14);
    painter.setPen(Qt::NoPen);
    painter.setBrush(coloured ? QColor(Qt::white) : QColor(0xee, 0xee, 0xee));
    painter.drawEllipse(centre, 10.8, 10.8);

    // When one unit is under 0.7 pixels, the eight minor ticks are left out and only those at 12,
    // 3, 6 and 9 remain.
    const bool roomForMinorTicks = pixelsPerUnit(painter) >= 0.7;
    for (int hour = 0; hour < 12; ++hour) {
        const bool major = hour % 3 == 0;
        if (!major && !roomForMinorTicks) {
            continue;
        }
        painter.setPen(strokePen(painter, hands, major ? 1.8 : 1.0));
        // Ticks every 30 degrees end at radius 9.6; major ones start at 7.8 and minor ones at 8.8.
        painter.drawLine(onDial(centre, major ? 7.8 : 8.8, hour * 30), onDial(centre, 9.6, hour * 30));
    }
    painter.setPen(strokePen(painter, hands, 2.4));
    // The hour hand at -55 degrees and the minute hand at 60 show ten past ten: 10.17 hours * 30 =
    // 305, that is -55, and 10 minutes * 6 = 60.
    painter.drawLine(centre, onDial(centre, 5.8, -55));
    painter.setPen(strokePen(painter, hands, 1.8));
    painter.drawLine(centre, onDial(centre, 8.3, 60));
    if (coloured) {
        painter.setPen(strokePen(painter, palette::red.fill, 0.9));
        // The second hand crosses the centre, with a 2.5 tail at 20 degrees and an 8.8 pointer at
        // 200.
        painter.drawLine(onDial(centre, 2.5, 20), onDial(centre, 8.8, 200));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(coloured ? palette::red.fill : hands);
    painter.drawEllipse(centre, 1.5, 1.5);
}

void alarmClock(QPainter &painter, const QRectF &box)
{
    DesignSpace space(painter, box);
    painter.setPen(strokePen(painter, palette::ink, 2.2));
    painter.drawLine(QPointF(9.5, 27.5), QPointF(6.5, 30.5));
    painter.drawLine(QPointF(22.5, 27.5), QPointF(25.5, 30.5));
    useTone(painter, palette::red);
    // drawChord counts in sixteenths of a degree. The left bell is the half of its circle from 40
    // to 220 degrees and the right one runs from -40 to 140, both leaning away from the dial.
    painter.drawChord(circleAround(QPointF(7.5, 8), 5.5), 40 * 16, 180 * 16);
    painter.drawChord(circleAround(QPointF(24.5, 8), 5.5), -40 * 16, 180 * 16);
    // Drawn last, into a 25-unit box in this picture's coordinates, so the dial covers the inner
    // parts of both bells.
    clock(painter, QRectF(3.5, 5, 25, 25), true);
}

void loudspeaker(QPainter &painter, const QRectF &box, const Tone &tone)
{
    DesignSpace space(painter, box);
    useTone(painter, tone);
    // The cone's mouth is at x 18, the centre that soundWaves uses for its arcs.
    painter.drawPolygon(QPolygonF({{4, 12}, {10, 12}, {18, 4.5}, {18, 27.5}, {10, 20}, {4, 20}}));
}

void soundWaves(QPainter &painter, const QRectF &box, const QColor &colour)
{
    DesignSpace space(painter, box);
    painter.setPen(strokePen(painter, colour, 2.4));
    painter.setBrush(Qt::NoBrush);
    // Arcs run from -50 to 50 degrees around three o'clock at radius 5.5 and 10.5, lining up with
    // loudspeaker's mouth when both get the same box.
    painter.drawPath(arc(circleAround(QPointF(18, 16), 5.5), -50, 100));
    painter.drawPath(arc(circleAround(QPointF(18, 16), 10.5), -50, 100));
}

void noEntrySign(QPainter &painter, const QRectF &box)
{
    DesignSpace space(painter, box);
    painter.setPen(edgePen(painter, Qt::white, 2.5));
    painter.setBrush(palette::red.fill);
    painter.drawEllipse(QPointF(16, 16), 14, 14);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(7, 12.5, 18, 7));
}

void powerSymbol(QPainter &painter, const QRectF &box)
{
    DesignSpace space(painter, box);
    painter.setPen(strokePen(painter, QColor(0xd3, 0x2f, 0x2f), 3.6));
    painter.setBrush(Qt::NoBrush);
    // Starts at 125 degrees and sweeps 290 to 415, that is 55, leaving a 70-degree gap round
    // twelve o'clock for the bar from y 4 to 16.
    painter.drawPath(arc(circleAround(QPointF(16, 17.5), 10.5), 125, 290));
    painter.drawLine(QPointF(16, 4), QPointF(16, 16));
}

void microphone(QPainter &painter, const QRectF &box)
{
    DesignSpace space(painter, box);
    painter.setPen(strokePen(painter, palette::ink, 2.2));
    painter.setBrush(Qt::NoBrush);
    // Lower half of the circle, from nine o'clock through six; its bottom, y 23.5, is where the
    // stand starts.
    painter.drawPath(arc(QRectF(7.5, 6.5, 17, 17), 180, 180));
    painter.drawLine(QPointF(16, 23.5), QPointF(16, 27.5));
    painter.drawLine(QPointF(10.5, 28.5), QPointF(21.5, 28.5));
    useTone(painter, palette::slate);
    painter.drawRoundedRect(QRectF(11.5, 2.5, 9, 16.5), 4.5, 4.5);
    painter.setPen(strokePen(painter, palette::silver.fill, 1.0));
    for (qreal y : {7.0, 10.0, 13.0}) {
        painter.drawLine(QPointF(13.8, y), QPointF(18.2, y));
    }
}

void openFolder(QPainter &painter, const QRectF &box)
{
    DesignSpace space(painter, box);
    useTone(painter, Tone{QColor(0xf9, 0xa8, 0x25), QColor(0x8d, 0x5e, 0x00)});
    painter.drawPolygon(QPolygonF({{3, 6}, {11.5, 6}, {14, 9}, {27, 9}, {27, 26}, {3, 26}}));
    useTone(painter, palette::white, 1.0);
    painter.drawRect(QRectF(6.5, 11, 18, 10));
    useTone(painter, Tone{QColor(0xff, 0xd5, 0x4f), QColor(0x8d, 0x5e, 0x00)});
    painter.drawPolygon(QPolygonF({{7.5, 14}, {31, 14}, {26.5, 26}, {3, 26}}));
}

void openDocument(QPainter &painter, const QRectF &box)
{
    DesignSpace space(painter, box);
    useTone(painter, palette::white);
    painter.drawPolygon(QPolygonF({{5, 2.5}, {18, 2.5}, {24, 8.5}, {24, 29.5}, {5, 29.5}}));
    useTone(painter, Tone{QColor(0xcf, 0xd8, 0xdc), palette::white.edge});
    painter.drawPolygon(QPolygonF({{18, 2.5}, {18, 8.5}, {24, 8.5}}));
    painter.setPen(strokePen(painter, palette::grey.fill, 1.4));
    for (qreal y : {12.0, 15.5, 19.0}) {
        painter.drawLine(QPointF(8.5, y), QPointF(20.5, y));
    }
    useTone(painter, palette::green);
    painter.drawEllipse(QPointF(22.5, 23), 7.5, 7.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPolygon(QPolygonF({{20.2, 19}, {27, 23}, {20.2, 27}}));
}

void trashCan(QPainter &painter, const QRectF &box)
{
    DesignSpace space(painter, box);
    useTone(painter, palette::grey);
    painter.drawRoundedRect(QRectF(12.5, 2.5, 7, 4), 1.2, 1.2);
    painter.drawPolygon(QPolygonF({{7, 10}, {25, 10}, {23, 29.5}, {9, 29.5}}));
    painter.drawRoundedRect(QRectF(4.5, 5.5, 23, 4.5), 1.2, 1.2);
    painter.setPen(strokePen(painter, palette::grey.edge, 1.5));
    painter.drawLine(QPointF(12.3, 14), QPointF(12.9, 26));
    painter.drawLine(QPointF(16, 14), QPointF(16, 26));
    painter.drawLine(QPointF(19.7, 14), QPointF(19.1, 26));
}

void floppyDisk(QPainter &painter, const QRectF &box)
{
    DesignSpace space(painter, box);
    useTone(painter, palette::blue);
    painter.drawPolygon(QPolygonF({{3.5, 3.5}, {24.5, 3.5}, {28.5, 7.5}, {28.5, 28.5}, {3.5, 28.5}}));
    useTone(painter, palette::silver, 1.0);
    painter.drawRect(QRectF(9.5, 3.5, 13, 9));
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::ink);
    painter.drawRect(QRectF(17.5, 5.3, 3, 5.4));
    useTone(painter, palette::white, 1.0);
    painter.drawRect(QRectF(7.5, 16.5, 17, 12));
    painter.setPen(strokePen(painter, palette::skyBlue, 1.2));
    painter.drawLine(QPointF(10, 20.5), QPointF(22, 20.5));
    painter.drawLine(QPointF(10, 24), QPointF(22, 24));
}

void envelope(QPainter &painter, const QRectF &box)
{
    DesignSpace space(painter, box);
    useTone(painter, Tone{QColor(0xff, 0xf8, 0xe1), palette::slate.edge});
    painter.drawRoundedRect(QRectF(2.5, 7, 27, 18.5), 1.5, 1.5);
    painter.setPen(strokePen(painter, palette::slate.edge, 1.0));
    painter.drawLine(QPointF(3.5, 24.5), QPointF(12.5, 16));
    painter.drawLine(QPointF(28.5, 24.5), QPointF(19.5, 16));
    painter.setPen(strokePen(painter, palette::slate.edge, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF({{3.3, 8}, {16, 18.5}, {28.7, 8}}));
}

void filmStrip(QPainter &painter, const QRectF &box)
{
    DesignSpace space(painter, box);
    useTone(painter, palette::slate);
    painter.drawRoundedRect(QRectF(4, 2.5, 24, 27), 1.5, 1.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // Holes every 4 units from y 4.5 while y < 27: six per side, the last at 24.5.
    for (qreal y = 4.5; y < 27; y += 4) {
        painter.drawRect(QRectF(5.5, y, 2.4, 2));
        painter.drawRect(QRectF(24.1, y, 2.4, 2));
    }
    painter.setBrush(palette::skyBlue);
    painter.drawRect(QRectF(10, 5, 12, 9.5));
    painter.drawRect(QRectF(10, 17.5, 12, 9.5));
}

void helpMark(QPainter &painter, const QRectF &box)
{
    DesignSpace space(painter, box);
    useTone(painter, palette::blue);
    painter.drawEllipse(QPointF(16, 16), 13, 13);
    caption(painter, QStringLiteral("?"), QPointF(16, 16), 20, Qt::white);
}

void triangle(QPainter &painter, const QRectF &box, Direction direction, const QColor &colour)
{
    DesignSpace space(painter, box, QRectF(0, 0, 10, 10));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    if (direction == Direction::Right) {
        painter.drawPolygon(QPolygonF({{3, 1}, {8, 5}, {3, 9}}));
    } else {
        painter.drawPolygon(QPolygonF({{1, 3}, {9, 3}, {5, 8}}));
    }
}

void closeCross(QPainter &painter, const QRectF &box)
{
    DesignSpace space(painter, box, QRectF(0, 0, 10, 10));
    painter.setPen(strokePen(painter, palette::ink, 1.6));
    painter.drawLine(QPointF(2.5, 2.5), QPointF(7.5, 7.5));
    painter.drawLine(QPointF(7.5, 2.5), QPointF(2.5, 7.5));
}

void resetArrow(QPainter &painter, const QRectF &box)
{
    DesignSpace space(painter, box);
    const QPointF centre(16, 16.5);
    // Sweeping 290 degrees clockwise from 80 ends at -210, that is 150, leaving a 70-degree gap
    // between 80 and 150, just left of twelve o'clock.
    constexpr qreal radius = 10, startDegrees = 80, spanDegrees = -290;
    painter.setPen(strokePen(painter, palette::blue.fill, 3.4));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(arc(circleAround(centre, radius), startDegrees, spanDegrees));

    const qreal end = (startDegrees + spanDegrees) * degrees;
    // For end -210 degrees cos is -0.866 and sin 0.5, so tip is (16 - 8.66, 16.5 - 5) = (7.34,
    // 11.5), the arc's end.
    const QPointF tip = centre + QPointF(std::cos(end), -std::sin(end)) * radius;
    const QPointF ahead(std::sin(end), std::cos(end)); // the way a clockwise sweep goes on
    // side is ahead turned a quarter turn; here ahead is (0.5, -0.866), up and to the right, and
    // side is (0.866, 0.5).
    const QPointF side(-ahead.y(), ahead.x());
    useTone(painter, Tone{palette::blue.fill, palette::blue.fill}, 1.0);
    // The head's point lies 5 ahead of the arc's end, and its base corners lie 5.5 to either side
    // and 1.5 back, so the head overlaps the stroke's end.
    painter.drawPolygon(QPolygonF({tip + ahead * 5, tip + side * 5.5 - ahead * 1.5, tip - side * 5.5 - ahead * 1.5}));
}

void thumbnailWindow(QPainter &painter, const QRectF &box)
{
    DesignSpace space(painter, box, QRectF(0, 0, 28, 18));
    useTone(painter, palette::white, 1.0);
    painter.drawRect(QRectF(1.5, 1.5, 18, 15));
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::blue.fill);
    painter.drawRect(QRectF(2, 2, 17, 3));
    useTone(painter, Tone{palette::skyBlue, palette::blue.edge}, 1.0);
    for (qreal x : {4.0, 11.5}) {
        for (qreal y : {7.0, 12.0}) {
            painter.drawRect(QRectF(x, y, 5.5, 3));
        }
    }
    // The right-hand 8 pixels stay empty: the button draws its drop-down
    // arrow there in its own text colour.
}

void prohibitionSign(QPainter &painter, const QRectF &box)
{
    DesignSpace space(painter, box, QRectF(0, 0, 64, 64));
    const QPointF centre(32, 32);
    constexpr qreal radius = 23;
    QPen ring(palette::red.fill, 7);
    painter.setPen(ring);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius, radius);
    // The slash runs from -45 degrees to 135, upper left to lower right, through the centre.
    painter.drawLine(onDial(centre, radius, -45), onDial(centre, radius, 135));
    caption(painter, QStringLiteral("Unknow"), centre, 12, Qt::white, Qt::black);
}

} // namespace shapes
