#pragma once

#include <QPixmap>
#include <QString>

// The pictures drawn for the program, embedded in it.
QPixmap Picture(const QString &name);
// Image `index` of the named image list ("imagelist1", ...).
QPixmap ImageListPicture(const QString &list, int index);
