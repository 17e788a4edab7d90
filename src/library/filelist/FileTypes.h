#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

// The four file types of the list and their small icons.

// The probe files asked about, in the order of the icon list: BMP, JPEG, AVI, WMV.
QStringList FileTypeProbeNames();
// 0 to 3 for ".bmp", ".jpg", ".avi", ".wmv" (any letter case), -1 otherwise.
int FileTypeIconIndex(const QString &path);
// The icon theme's icon for the type of path on white, or a drawn one where
// the theme has none.
QPixmap FileTypeIconPicture(const QString &path, QSize size);
// A picture drawn on white, as an icon list stores it.
QPixmap OnWhite(const QPixmap &picture, QSize size);
