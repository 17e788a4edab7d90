#pragma once

// A dark palette as a desktop theme gives it, and what a widget draws on it.

#include <QImage>
#include <QPalette>
#include <QWidget>

#include <algorithm>

inline QPalette DarkPalette()
{
    QPalette dark(QColor(79, 79, 79), QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Base, QColor(42, 42, 42));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(150, 150, 150));
    return dark;
}

// The brightest pixel of a part of the widget as it is drawn.
inline int Brightest(QWidget *widget, const QRect &part)
{
    const QImage drawn = widget->grab().toImage();
    int brightest = 0;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            brightest = std::max(brightest, qGray(drawn.pixel(x, y)));
    return brightest;
}
