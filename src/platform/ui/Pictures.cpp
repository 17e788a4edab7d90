#include "platform/ui/Pictures.h"

QPixmap Picture(const QString &name)
{
    return QPixmap(QStringLiteral(":/images/%1.png").arg(name));
}

QPixmap ImageListPicture(const QString &list, int index)
{
    return Picture(QStringLiteral("%1_%2").arg(list).arg(index, 2, 10, QLatin1Char('0')));
}
