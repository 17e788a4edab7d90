/*
 * Shows frames in an X11 window through shared-memory images. Open makes its own connection to the
 * application's display and accepts the window only when the server offers SHM and its pixels are
 * 32-bit little-endian 0xRRGGBB words. Two shared buffers take turns: NextBuffer hands out the
 * next one's memory, reallocating on a size change, and the caller fills it. Put then sends it,
 * followed by a request whose answer shows the server is done reading. Failed reads queued events
 * and latches any error, after which NextBuffer and Put do nothing.
 */
#include "platform/capture/X11PictureOutput.h"

#include <QGuiApplication>

#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <array>
#include <cstdlib>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <X11/Xlib.h>

namespace capture {

namespace {

template <typename Reply>
struct FreeDeleter
{
    // xcb replies and errors come from malloc, so free releases them.
    void operator()(Reply *reply) const { std::free(reply); }
};

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeDeleter<Reply>>;

const xcb_visualtype_t *FindVisual(const xcb_setup_t *setup, xcb_visualid_t id)
{
    // Searches every visual of every depth of every screen; nullptr when the id is absent.
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens)) {
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem; xcb_depth_next(&depths)) {
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
                if (visuals.data->visual_id == id)
                    return visuals.data;
            }
        }
    }
    return nullptr;
}

bool TakesWordsOf32Bits(const xcb_setup_t *setup, uint8_t depth)
{
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        // The first format for the depth decides. It must use 32 bits a pixel with 32-bit scanline
        // padding, so rows of width*4 bytes carry no padding; a depth packed in 24 bits is
        // refused.
        if (formats.data->depth == depth)
            return formats.data->bits_per_pixel == 32 && formats.data->scanline_pad == 32;
    }
    return false;
}

// Whether the window's pixels are the 0xffRRGGBB words our conversion writes,
// stored as this processor stores them.
bool TakesRgb32(xcb_connection_t *connection, xcb_window_t window, uint8_t &depth)
{
    const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    const ReplyPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (!attributes || !geometry)
        return false;
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const xcb_visualtype_t *visual = FindVisual(setup, attributes->visual);
    // Set before the checks, so depth is written even when the answer is false.
    depth = geometry->depth;
    const bool littleEndianHost = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
    // The masks fix each channel's place in a word, and host and server must both put the least
    // significant byte first, so the bytes written here are the bytes the server reads.
    return visual && visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR && visual->red_mask == 0xff0000
        && visual->green_mask == 0x00ff00 && visual->blue_mask == 0x0000ff && (depth == 24 || depth == 32)
        && TakesWordsOf32Bits(setup, depth) && littleEndianHost
        && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
}

Display *ApplicationDisplay()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

bool HasSharedMemory(xcb_connection_t *connection)
{
    const ReplyPtr<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
    // Any reply to the version query counts; its numbers are not checked.
    return version != nullptr;
}

} // namespace

struct X11PictureOutput::Private
{
    struct Buffer
    {
        QSize size;
        unsigned char *pixels = nullptr;
        xcb_shm_seg_t segment = 0;
        // The request sent after this buffer's put; its answer frees the buffer.
        unsigned answerAwaited = 0;
        bool awaiting = false;
    };

    xcb_connection_t *connection = nullptr;
    xcb_window_t window = 0;
    xcb_gcontext_t context = 0;
    uint8_t depth = 24;
    std::array<Buffer, 2> buffers;
    // The buffer NextBuffer handed out last, which Put sends.
    std::size_t current = 0;
    bool failed = false;

    ~Private();
    bool Free(Buffer &buffer);
    bool Allocate(Buffer &buffer, QSize size);
    void Release(Buffer &buffer);
};

X11PictureOutput::Private::~Private()
{
    // Also runs when Open gives up after connecting, with no buffers and maybe no context.
    if (!connection)
        return;
    for (Buffer &buffer : buffers)
        Release(buffer);
    if (context)
        xcb_free_gc(connection, context);
    xcb_disconnect(connection);
}

bool X11PictureOutput::Private::Free(Buffer &buffer)
{
    if (!buffer.awaiting)
        return true;
    void *answer = nullptr;
    xcb_generic_error_t *error = nullptr;
    // Zero means the answer has not come, so the server may still be reading this buffer.
    if (!xcb_poll_for_reply(connection, buffer.answerAwaited, &answer, &error))
        return false;
    std::free(answer);
    std::free(error);
    buffer.awaiting = false;
    return true;
}

bool X11PictureOutput::Private::Allocate(Buffer &buffer, QSize size)
{
    Release(buffer);
    // Four bytes a pixel, rows unpadded: 640×480 needs 1,228,800 bytes.
    const std::size_t bytes = std::size_t(size.width()) * 4 * std::size_t(size.height());
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0)
        return false;
    void *pixels = shmat(id, nullptr, 0);
    const xcb_shm_seg_t segment = xcb_generate_id(connection);
    bool attached = false;
    if (pixels != reinterpret_cast<void *>(-1)) {
        const ReplyPtr<xcb_generic_error_t> error(
            xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, id, 0)));
        attached = !error;
    }
    // Marked for removal at once: it goes when the last of us and the server lets go.
    shmctl(id, IPC_RMID, nullptr);
    if (!attached) {
        if (pixels != reinterpret_cast<void *>(-1))
            shmdt(pixels);
        return false;
    }
    buffer.pixels = static_cast<unsigned char *>(pixels);
    buffer.segment = segment;
    buffer.size = size;
    return true;
}

void X11PictureOutput::Private::Release(Buffer &buffer)
{
    if (!buffer.pixels)
        return;
    // Discarding lets xcb drop the answer when it comes.
    if (buffer.awaiting)
        xcb_discard_reply(connection, buffer.answerAwaited);
    // The server keeps its own mapping until it has taken the detach.
    xcb_shm_detach(connection, buffer.segment);
    xcb_flush(connection);
    shmdt(buffer.pixels);
    // The default size matches no size NextBuffer accepts, so the next use allocates again.
    buffer = Buffer();
}

bool X11PictureOutput::Available()
{
    return ApplicationDisplay() != nullptr;
}

std::unique_ptr<X11PictureOutput> X11PictureOutput::Open(unsigned window)
{
    Display *display = ApplicationDisplay();
    if (!display)
        return nullptr;
    auto d = std::make_unique<Private>();
    // A connection of our own, so that the toolkit's event reader is not woken by
    // the answers this one waits for.
    d->connection = xcb_connect(XDisplayString(display), nullptr);
    d->window = window;
    // Every failed check returns nullptr; the destructor then closes the connection.
    if (xcb_connection_has_error(d->connection) || !HasSharedMemory(d->connection)
        || !TakesRgb32(d->connection, window, d->depth))
        return nullptr;
    d->context = xcb_generate_id(d->connection);
    const ReplyPtr<xcb_generic_error_t> error(
        xcb_request_check(d->connection, xcb_create_gc_checked(d->connection, d->context, window, 0, nullptr)));
    if (error) {
        // The server made no context, so the destructor must not free one.
        d->context = 0;
        return nullptr;
    }
    return std::unique_ptr<X11PictureOutput>(new X11PictureOutput(std::move(d)));
}

X11PictureOutput::X11PictureOutput(std::unique_ptr<Private> state) : d(std::move(state)) {}

X11PictureOutput::~X11PictureOutput() = default;

unsigned X11PictureOutput::Window() const
{
    return d->window;
}

unsigned char *X11PictureOutput::NextBuffer(QSize size, qsizetype &bytesPerLine)
{
    if (d->failed || size.isEmpty())
        return nullptr;
    // The buffers alternate: after 0 comes 1, after 1 comes 0.
    std::size_t next = (d->current + 1) % d->buffers.size();
    Private::Buffer &buffer = d->buffers[next];
    // Still being read: no buffer this time, but no failure either.
    if (!d->Free(buffer))
        return nullptr;
    // Allocate has already released the buffer, so failure is latched and no later call tries
    // again.
    if (buffer.size != size && !d->Allocate(buffer, size)) {
        d->failed = true;
        return nullptr;
    }
    // Advanced only on success, so Put sends the buffer last handed out.
    d->current = next;
    bytesPerLine = qsizetype(size.width()) * 4;
    return buffer.pixels;
}

void X11PictureOutput::Put(QPoint position)
{
    Private::Buffer &buffer = d->buffers[d->current];
    if (d->failed || !buffer.pixels)
        return;
    const auto width = uint16_t(buffer.size.width());
    const auto height = uint16_t(buffer.size.height());
    // Unchecked, so its errors come back as events, which Failed reads.
    xcb_shm_put_image(d->connection, d->window, d->context, width, height, 0, 0, width, height,
                      int16_t(position.x()), int16_t(position.y()), d->depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                      buffer.segment, 0);
    // GetInputFocus serves as a fence: the server answers in request order, so this answer comes
    // only after the image has been read from the buffer.
    buffer.answerAwaited = xcb_get_input_focus(d->connection).sequence;
    buffer.awaiting = true;
    // Flushed so both requests leave now.
    xcb_flush(d->connection);
}

bool X11PictureOutput::Failed()
{
    if (xcb_connection_has_error(d->connection))
        d->failed = true;
    while (xcb_generic_event_t *event = xcb_poll_for_event(d->connection)) {
        // Response type 0 is an error, for instance from an unchecked put.
        if (event->response_type == 0)
            d->failed = true;
        std::free(event);
    }
    return d->failed;
}

} // namespace capture
