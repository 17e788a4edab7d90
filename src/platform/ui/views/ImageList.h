#pragma once

#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QVector>

// A list of pictures of one size that only grows. A picture of another size is
// scaled into the list's size, keeping its aspect ratio, centred.
class TImageList : public QObject
{
    Q_OBJECT

public:
    TImageList(int width, int height, QObject *parent = nullptr);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Count() const { return m_pictures.size(); }

    // Appends the picture; returns its index.
    int Add(const QPixmap &picture);
    // An empty pixmap for an index outside the list.
    QPixmap GetBitmap(int index) const;
    QIcon GetIcon(int index) const;

Q_SIGNALS:
    void Changed();

private:
    int m_width;
    int m_height;
    QVector<QPixmap> m_pictures;
};
