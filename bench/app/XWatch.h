#pragma once

// What the X server shows, watched from connections of the bench's own: the
// damage extension tells when anything draws into a window, whichever code of
// the program drew it, and the window's pixels tell what a user sees.

#include <QElapsedTimer>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/types.h>

// A connection to the server of DISPLAY with the damage extension ready.
class DamageConnection
{
public:
    DamageConnection();
    ~DamageConnection();
    DamageConnection(const DamageConnection &) = delete;
    DamageConnection &operator=(const DamageConnection &) = delete;

    // False, with the reason on stderr, without a server or its damage extension.
    bool Ready() const { return m_ready; }
    xcb_connection_t *Connection() const { return m_connection; }
    xcb_screen_t *Screen() const;

    // Reports drawing into `window` and its children: every drawing when
    // `everyDrawing`, otherwise the first since the last Clear. 0 when the
    // window is gone.
    xcb_damage_damage_t Watch(xcb_window_t window, bool everyDrawing);
    void Clear(xcb_damage_damage_t damage);
    // The window drawn into when `event` reports drawing, 0 for other events.
    xcb_window_t DrawnWindow(const xcb_generic_event_t *event) const;

private:
    xcb_connection_t *m_connection = nullptr;
    uint8_t m_firstEvent = 0;
    bool m_ready = false;
};

// The times, in milliseconds on `clock`, at which the server drew into one
// window. Read on a thread of their own, so that a busy GUI thread in this
// process delays none of them.
class DrawingTimes
{
public:
    DrawingTimes(xcb_window_t window, const QElapsedTimer &clock);
    ~DrawingTimes();
    DrawingTimes(const DrawingTimes &) = delete;
    DrawingTimes &operator=(const DrawingTimes &) = delete;

    bool Watching() const { return m_reader.joinable(); }
    std::vector<double> Times() const;

private:
    void Read();

    DamageConnection m_server;
    const xcb_window_t m_window;
    const QElapsedTimer &m_clock;
    int m_stop[2] = {-1, -1};
    mutable std::mutex m_mutex;
    std::vector<double> m_times;
    std::thread m_reader;
};

// The longest stretch without an entry of the sorted `times` that touches
// [from, to], counting from the last entry before `from` to the first after
// `to`: the whole span when nothing came in it.
double LongestGap(const std::vector<double> &times, double from, double to);

// A digest of the window's pixels as far as they are on the screen; 0 when
// they cannot be read.
std::size_t WindowPixelsDigest(xcb_connection_t *connection, xcb_window_t window);

// Whether the window asks to be a plain application window (not a dialog,
// a menu or a tooltip).
bool IsNormalWindow(xcb_connection_t *connection, xcb_window_t window);

// openbox for the length of the run when no window manager holds the screen:
// windows then get frames, placement and stacking as on a desktop.
class WindowManagerForRun
{
public:
    WindowManagerForRun();
    ~WindowManagerForRun();
    WindowManagerForRun(const WindowManagerForRun &) = delete;
    WindowManagerForRun &operator=(const WindowManagerForRun &) = delete;

    // False when no window manager holds the screen.
    bool Running() const { return m_running; }

private:
    pid_t m_started = 0;
    bool m_running = false;
};
