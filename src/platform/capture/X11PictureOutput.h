#pragma once

#include <QPoint>
#include <QSize>

#include <memory>

namespace capture {

// Puts pictures straight into a native X11 window from shared memory, over a
// connection of its own: a live picture then costs one conversion into the
// shared buffer and one request per frame, with no toolkit repaint and no wait
// on the server. Two buffers take turns; a buffer is written again only once
// the server has answered a request sent after its put.
class X11PictureOutput
{
public:
    // Whether the application shows its windows on an X server.
    static bool Available();

    // Null when the application's X server or the window cannot take such
    // pictures (no shared-memory extension, a remote server, or a window whose
    // pixels are not 32-bit 0xRRGGBB words).
    static std::unique_ptr<X11PictureOutput> Open(unsigned window);
    ~X11PictureOutput();

    X11PictureOutput(const X11PictureOutput &) = delete;
    X11PictureOutput &operator=(const X11PictureOutput &) = delete;

    unsigned Window() const;

    // A buffer of `size` pixels that is free to be written, rows `bytesPerLine`
    // apart; null while the server may still be reading both, or on failure.
    unsigned char *NextBuffer(QSize size, qsizetype &bytesPerLine);

    // Shows the buffer NextBuffer gave last with its top left corner at `position`.
    void Put(QPoint position);

    // True once the server has refused a request (the window is gone, for one).
    bool Failed();

private:
    struct Private;
    explicit X11PictureOutput(std::unique_ptr<Private> state);
    std::unique_ptr<Private> d;
};

} // namespace capture
