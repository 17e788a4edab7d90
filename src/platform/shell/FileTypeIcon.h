#pragma once

#include <QIcon>
#include <QString>

// The desktop icon theme's icon for the type of a file, found by its name's
// extension (the file need not exist); a null icon where the theme has none.
QIcon FileTypeThemeIcon(const QString &path);
