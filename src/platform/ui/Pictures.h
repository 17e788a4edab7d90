#pragma once

#include <QPixmap>
#include <QString>

// The pictures drawn for the program, embedded in it.
QPixmap Picture(const QString &name);
// Image `index` of the named image list ("imagelist1", ...).
QPixmap ImageListPicture(const QString &list, int index);

// Decodes every embedded picture ahead, on any thread, so that Picture() finds
// each one decoded the first time it is asked for; one asked for before its
// turn is decoded there as it always is.
void DecodePictures();
