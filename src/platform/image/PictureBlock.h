#pragma once

#include <QImage>
#include <QSize>

#include <memory>

// Room for many RGB32 pictures of one size in one block of memory, mapped
// with large pages where the system offers them: thousands of thumbnails then
// cost a few page faults instead of one every 4 KiB. Every picture handed out
// keeps the block alive; the block goes when the last of them does.
class PictureBlock
{
public:
    PictureBlock(QSize size, qsizetype count);
    ~PictureBlock();
    PictureBlock(const PictureBlock &) = delete;
    PictureBlock &operator=(const PictureBlock &) = delete;

    // A copy of picture (of the block's size) in slot index, each slot given
    // out once, from any thread; a plain copy where the block has no room.
    QImage Place(qsizetype index, const QImage &picture);

private:
    struct Memory;
    Memory *m_memory;
    QSize m_size;
    qsizetype m_count;
};
