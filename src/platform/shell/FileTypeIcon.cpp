/*
 * Finds the file's MIME type from its extension alone, then tries the type's own icon name before
 * its generic one.
 */
#include "platform/shell/FileTypeIcon.h"

#include <QMimeDatabase>

QIcon FileTypeThemeIcon(const QString &path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    for (const QString &name : {type.iconName(), type.genericIconName()}) {
        const QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull())
            return icon;
    }
    return {};
}
