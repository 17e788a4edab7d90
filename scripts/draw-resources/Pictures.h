#pragma once

#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

// One picture file of resources/images: its name without ".png", its size and
// how to draw it. An opaque picture is stored as 24-bit RGB, the rest with alpha.
struct Picture
{
    QString name;
    QSize size;
    std::function<void(QPainter &, const QRectF &)> draw;
    bool opaque = false;
};

std::vector<Picture> allPictures();

// The program's icon at any size: the 48 x 48 window icon and the desktop's
// icon theme.
void applicationIcon(QPainter &p, const QRectF &box);
