/*
 * Keeps an append-only list of pixmaps of one size, fitting pictures of other sizes into that size
 * on the way in and signalling Changed after each addition.
 */
#include "platform/ui/views/ImageList.h"

#include <QPainter>

TImageList::TImageList(int width, int height, QObject *parent)
    : QObject(parent), m_width(width), m_height(height)
{
}

static QPixmap fittedInto(const QSize &size, const QPixmap &picture)
{
    // The canvas starts fully transparent, so a null picture yields an empty slot of the right
    // size.
    QPixmap fitted(size);
    fitted.fill(Qt::transparent);
    if (picture.isNull())
        return fitted;
    const QPixmap scaled = picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&fitted);
    // Centred along the axis that scaling left short: a 32x16 picture in a 16x16 slot scales to
    // 16x8 and is drawn at (0, 4).
    painter.drawPixmap((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2, scaled);
    return fitted;
}

int TImageList::Add(const QPixmap &picture)
{
    const QSize size(m_width, m_height);
    // A picture already of the list's size is stored unchanged.
    m_pictures.append(picture.size() == size ? picture : fittedInto(size, picture));
    Q_EMIT Changed();
    return m_pictures.size() - 1;
}

QPixmap TImageList::GetBitmap(int index) const
{
    if (index < 0 || index >= m_pictures.size())
        return QPixmap();
    return m_pictures.at(index);
}

QIcon TImageList::GetIcon(int index) const
{
    const QPixmap picture = GetBitmap(index);
    // An index outside the list gives an empty icon rather than an icon of an empty pixmap.
    return picture.isNull() ? QIcon() : QIcon(picture);
}
