/*
 * Maps one anonymous region for count RGB32 pictures and copies each placed picture into its slot,
 * returning a QImage over that slot. A user count, one for the block plus one per image handed
 * out, lets Release unmap the region when it reaches zero.
 */
#include "platform/image/PictureBlock.h"

#include <atomic>
#include <cstring>

#include <sys/mman.h>

struct PictureBlock::Memory
{
    void *start = nullptr;
    size_t length = 0;
    std::atomic<qsizetype> users{1};

    static void Release(void *memory)
    {
        auto *block = static_cast<Memory *>(memory);
        if (--block->users > 0)
            return;
        munmap(block->start, block->length);
        delete block;
    }
};

PictureBlock::PictureBlock(QSize size, qsizetype count) : m_memory(new Memory), m_size(size), m_count(count)
{
    // Four bytes per pixel: 160 x 120 with count 1000 asks for 76,800,000 bytes.
    const size_t length = size_t(size.width()) * size_t(size.height()) * 4 * size_t(count);
    if (length == 0)
        return;
    void *start = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED)
        return;
    madvise(start, length, MADV_HUGEPAGE);
    m_memory->start = start;
    m_memory->length = length;
}

PictureBlock::~PictureBlock()
{
    Memory::Release(m_memory);
}

QImage PictureBlock::Place(qsizetype index, const QImage &picture)
{
    // Anything that cannot go in a slot gets a plain converted copy that owns its memory.
    if (!m_memory->start || index < 0 || index >= m_count || picture.size() != m_size)
        return picture.convertToFormat(QImage::Format_RGB32);
    const qsizetype bytesPerLine = qsizetype(m_size.width()) * 4;
    auto *slot = static_cast<uchar *>(m_memory->start) + bytesPerLine * m_size.height() * index;
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < m_size.height(); ++y)
        std::memcpy(slot + bytesPerLine * y, source.constScanLine(y), size_t(bytesPerLine));
    // Raised before the image exists, so the region outlives the PictureBlock while any image
    // still reads it.
    ++m_memory->users;
    return QImage(slot, m_size.width(), m_size.height(), bytesPerLine, QImage::Format_RGB32, Memory::Release,
                  m_memory);
}
