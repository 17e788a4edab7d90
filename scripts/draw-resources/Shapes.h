/*
 * Declares the pictograms drawn with DesignSpace, Tone and the palette, plus caption, the text
 * helper some of them use. Each pictogram takes a painter and a box, and some also take a Tone or
 * colour to paint in; caption's halo defaults to an invalid QColor, which caption takes as no
 * halo.
 */
#pragma once

#include "DesignSpace.h"

// Flat, antialiased pictograms. Each one fills the box it is given.
namespace shapes {

// Which way triangle points; any value other than Right gives the downward triangle.
enum class Direction { Right, Down };

void recordDot(QPainter &painter, const QRectF &box);
void stopSquare(QPainter &painter, const QRectF &box);
void pauseBars(QPainter &painter, const QRectF &box, const Tone &tone);
void webcam(QPainter &painter, const QRectF &box);
void photoCamera(QPainter &painter, const QRectF &box);
void redCross(QPainter &painter, const QRectF &box);
void gear(QPainter &painter, const QRectF &box);
void keyboard(QPainter &painter, const QRectF &box);
// coloured picks a blue face with ink hands and a red second hand and centre; false draws
// everything in grey with no second hand.
void clock(QPainter &painter, const QRectF &box, bool coloured);
void alarmClock(QPainter &painter, const QRectF &box);
void loudspeaker(QPainter &painter, const QRectF &box, const Tone &tone);
void soundWaves(QPainter &painter, const QRectF &box, const QColor &colour);
void noEntrySign(QPainter &painter, const QRectF &box);
void powerSymbol(QPainter &painter, const QRectF &box);
void microphone(QPainter &painter, const QRectF &box);
void openFolder(QPainter &painter, const QRectF &box);
void openDocument(QPainter &painter, const QRectF &box);
void trashCan(QPainter &painter, const QRectF &box);
void floppyDisk(QPainter &painter, const QRectF &box);
void envelope(QPainter &painter, const QRectF &box);
void filmStrip(QPainter &painter, const QRectF &box);
void helpMark(QPainter &painter, const QRectF &box);
void triangle(QPainter &painter, const QRectF &box, Direction direction, const QColor &colour);
void closeCross(QPainter &painter, const QRectF &box);
void resetArrow(QPainter &painter, const QRectF &box);
void thumbnailWindow(QPainter &painter, const QRectF &box);
void prohibitionSign(QPainter &painter, const QRectF &box);

// Bold words centred on a point; the halo, when given, rings every letter.
void caption(QPainter &painter, const QString &words, const QPointF &centre, qreal pixelSize, const QColor &fill,
             const QColor &halo = QColor());

} // namespace shapes
