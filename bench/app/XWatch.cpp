/*
 * Watches what the X server shows, over XCB connections of its own. DamageConnection sets up the
 * damage extension, creates damage objects and picks their reports out of the event stream.
 * DrawingTimes owns one such connection and, on a reader thread, stamps each report for its window
 * into a mutex-guarded list that LongestGap later scans. The construction order is fixed: watch,
 * drain the initial report, start the thread; the destructor wakes the thread through a pipe
 * before joining it. The free functions hash a window's visible pixels, read its EWMH type, and
 * start openbox for the run when no window manager holds the screen.
 */
#include "XWatch.h"

#include <QRect>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawnp so openbox inherits this process's environment, DISPLAY included.
extern char **environ;

namespace {

struct FreeReply
{
    // XCB allocates replies and errors with malloc, so they are released with free.
    void operator()(void *reply) const { std::free(reply); }
};

template <typename Answer>
using Reply = std::unique_ptr<Answer, FreeReply>;

xcb_atom_t Atom(xcb_connection_t *connection, const char *name)
{
    // With only_if_exists set to 1, an atom the server does not know comes back as XCB_ATOM_NONE
    // instead of being created.
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The property's atoms, empty when the window has none.
std::vector<xcb_atom_t> AtomsOf(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property)
{
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 32), nullptr));
    // The value length is in bytes, so dividing by 4 counts 32-bit atoms; a long length of 32 caps
    // the read at 32 atoms.
    if (!reply || reply->format != 32)
        return {};
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    return {atoms, atoms + xcb_get_property_value_length(reply.get()) / 4};
}

// Opens a short-lived connection of its own. An EWMH window manager sets _NET_SUPPORTING_WM_CHECK
// on the root to one window, which is 4 bytes of value.
bool WindowManagerHoldsScreen()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    bool held = false;
    if (!xcb_connection_has_error(connection)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const xcb_atom_t check = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
        held = reply && xcb_get_property_value_length(reply.get()) == 4;
    }
    // Runs even after a failed connect, since xcb_connect still returns an object that must be
    // freed.
    xcb_disconnect(connection);
    return held;
}

} // namespace

// --- DamageConnection --------------------------------------------------------

DamageConnection::DamageConnection() : m_connection(xcb_connect(nullptr, nullptr))
{
    // On either failure m_ready stays false, and the destructor still disconnects.
    if (const int error = xcb_connection_has_error(m_connection)) {
        std::fprintf(stderr, "no connection to the X server (%d)\n", error);
        return;
    }
    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(m_connection, &xcb_damage_id);
    const Reply<xcb_damage_query_version_reply_t> version(xcb_damage_query_version_reply(
        m_connection, xcb_damage_query_version(m_connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr));
    if (!damage || !damage->present || !version) {
        std::fprintf(stderr, "the X server has no damage extension\n");
        return;
    }
    // The base event code; DrawnWindow adds the XCB_DAMAGE_NOTIFY offset to it.
    m_firstEvent = damage->first_event;
    m_ready = true;
}

DamageConnection::~DamageConnection()
{
    xcb_disconnect(m_connection);
}

xcb_screen_t *DamageConnection::Screen() const
{
    return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
}

xcb_damage_damage_t DamageConnection::Watch(xcb_window_t window, bool everyDrawing)
{
    // The id is made on the client side; the server learns it from the create request.
    const xcb_damage_damage_t damage = xcb_generate_id(m_connection);
    // Waited for: drawing that other clients ask for after this returns is reported.
    const Reply<xcb_generic_error_t> refused(xcb_request_check(
        m_connection,
        xcb_damage_create_checked(m_connection, damage, window,
                                  everyDrawing ? XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES
                                               : XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY)));
    // An error, such as a window destroyed before the request arrived, yields 0 and is freed by
    // Reply.
    return refused ? 0 : damage;
}

void DamageConnection::Clear(xcb_damage_damage_t damage)
{
    // Passing XCB_NONE for both regions removes all accumulated damage, so a NON_EMPTY watch
    // reports again at the next drawing.
    xcb_damage_subtract(m_connection, damage, XCB_NONE, XCB_NONE);
    // No reply is awaited here, so without a flush the request could sit in the output buffer.
    xcb_flush(m_connection);
}

xcb_window_t DamageConnection::DrawnWindow(const xcb_generic_event_t *event) const
{
    // 0x7F drops the bit that marks events delivered through SendEvent.
    if ((event->response_type & 0x7F) != m_firstEvent + XCB_DAMAGE_NOTIFY)
        return 0;
    return reinterpret_cast<const xcb_damage_notify_event_t *>(event)->drawable;
}

// --- DrawingTimes ------------------------------------------------------------

DrawingTimes::DrawingTimes(xcb_window_t window, const QElapsedTimer &clock) : m_window(window), m_clock(clock)
{
    // On failure no thread starts and Watching() is false; the pipe ends stay -1 if pipe itself
    // failed.
    if (!m_server.Ready() || pipe(m_stop) != 0)
        return;
    m_server.Watch(window, true);
    // The server reports the whole window once as the watch begins: no drawing.
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_server.Connection()))
        std::free(event);
    m_reader = std::thread([this] { Read(); });
}

DrawingTimes::~DrawingTimes()
{
    // The reader blocks in poll with no timeout; one byte on the pipe wakes it to leave.
    if (m_reader.joinable()) {
        const char stop = 0;
        if (write(m_stop[1], &stop, 1) != 1)
            std::fprintf(stderr, "the drawing reader could not be told to stop\n");
        m_reader.join();
    }
    // Closes both pipe ends, skipping any that were never opened.
    for (const int end : m_stop)
        if (end >= 0)
            close(end);
}

std::vector<double> DrawingTimes::Times() const
{
    const std::lock_guard lock(m_mutex);
    // Returns a copy, so the caller can scan it while the reader keeps appending.
    return m_times;
}

void DrawingTimes::Read()
{
    // One wait on the X connection and one on the read end of the stop pipe.
    pollfd waits[2] = {{xcb_get_file_descriptor(m_server.Connection()), POLLIN, 0}, {m_stop[0], POLLIN, 0}};
    while (!xcb_connection_has_error(m_server.Connection())) {
        // Events XCB already holds in its queue are taken before sleeping, because poll only sees
        // bytes still unread on the socket.
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_server.Connection())) {
            if (m_server.DrawnWindow(event) == m_window) {
                // Milliseconds on the shared clock, appended in order, so m_times stays sorted as
                // LongestGap requires.
                const double now = m_clock.nsecsElapsed() / 1e6;
                const std::lock_guard lock(m_mutex);
                m_times.push_back(now);
            }
            std::free(event);
        }
        // Leaves on a poll error or on any activity on the stop pipe.
        if (poll(waits, 2, -1) < 0 || waits[1].revents != 0)
            return;
    }
}

// Times {10, 40, 45, 90}, from 20, to 80: start at 40 with previous 10, giving gaps 30, 5 and 45,
// then 90 >= 80 returns 45. With no times it returns to - from.
double LongestGap(const std::vector<double> &times, double from, double to)
{
    auto next = std::upper_bound(times.begin(), times.end(), from);
    double previous = next == times.begin() ? from : *(next - 1);
    double longest = 0;
    for (; next != times.end(); ++next) {
        longest = std::max(longest, *next - previous);
        previous = *next;
        if (previous >= to)
            return longest;
    }
    return std::max(longest, to - previous);
}

// --- pixels and window kinds -------------------------------------------------

std::size_t WindowPixelsDigest(xcb_connection_t *connection, xcb_window_t window)
{
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (!geometry)
        return 0;
    // Translating the origin to the root gives the window's position on the screen.
    const Reply<xcb_translate_coordinates_reply_t> place(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, geometry->root, 0, 0), nullptr));
    const Reply<xcb_get_geometry_reply_t> screen(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, geometry->root), nullptr));
    if (!place || !screen)
        return 0;
    // The server reads only pixels that are on the screen.
    const QRect onWindow(place->dst_x, place->dst_y, geometry->width, geometry->height);
    // A 640x480 window at (-100, 0) on a 1280x1024 screen leaves (0, 0, 540, 480), which is read
    // from x = 100 inside the window.
    const QRect shown = onWindow & QRect(0, 0, screen->width, screen->height);
    if (shown.isEmpty())
        return 0;
    const Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(shown.x() - onWindow.x()),
                      int16_t(shown.y() - onWindow.y()), uint16_t(shown.width()), uint16_t(shown.height()), ~0u),
        nullptr));
    if (!image)
        return 0;
    const std::string_view pixels(reinterpret_cast<const char *>(xcb_get_image_data(image.get())),
                                  std::size_t(xcb_get_image_data_length(image.get())));
    // Raised to at least 1 so that 0 keeps meaning unreadable.
    return std::max<std::size_t>(1, std::hash<std::string_view>{}(pixels));
}

bool IsNormalWindow(xcb_connection_t *connection, xcb_window_t window)
{
    // Looked up once through the first connection passed; atoms are server-wide, so other
    // connections to the same server see the same values.
    static const xcb_atom_t type = Atom(connection, "_NET_WM_WINDOW_TYPE");
    static const xcb_atom_t normal = Atom(connection, "_NET_WM_WINDOW_TYPE_NORMAL");
    const std::vector<xcb_atom_t> types = AtomsOf(connection, window, type);
    // A window without the property counts as normal; only its first listed type is compared.
    return types.empty() || types.front() == normal;
}

// --- WindowManagerForRun -----------------------------------------------------

WindowManagerForRun::WindowManagerForRun()
{
    // m_started stays 0 here, so the destructor kills nothing it did not start.
    if (WindowManagerHoldsScreen()) {
        m_running = true;
        return;
    }
    // Writable arrays because posix_spawnp takes a char *const argument vector.
    char program[] = "openbox";
    char option[] = "--sm-disable";
    char *arguments[] = {program, option, nullptr};
    if (posix_spawnp(&m_started, program, nullptr, nullptr, arguments, environ) != 0) {
        m_started = 0;
        std::fprintf(stderr, "openbox could not be started\n");
        return;
    }
    // A loaded machine may take seconds to start it.
    for (int wait = 0; wait < 600 && !m_running; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_running = WindowManagerHoldsScreen();
    }
}

WindowManagerForRun::~WindowManagerForRun()
{
    if (m_started == 0)
        return;
    kill(m_started, SIGTERM);
    // Waits for openbox to end so that no zombie process remains.
    waitpid(m_started, nullptr, 0);
}
