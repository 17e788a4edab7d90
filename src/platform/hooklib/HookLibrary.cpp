// libqHook.so: reports keys of the whole X display to the main window as
// WM_HOOKKEY, through the window-class socket. Plain C++ and Xlib, no Qt.

#include "platform/hooklib/VirtualKeys.h"
#include "platform/ui/WindowClassPeer.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#define HOOK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr char kMainWindowClassName[] = "Quenvar Webcam Recorder";
constexpr std::uint32_t kWmHookKey = 0x0400 + 100;
constexpr int kSlotCount = 99;
constexpr std::int64_t kPreviousStateFlag = std::int64_t{1} << 30;
constexpr std::int64_t kTransitionFlag = std::int64_t{1} << 31;

// One connection carries the records in order. The listener closes a
// connection that stays silent for a few seconds, so one idle for a while is
// replaced before it is used, and a refused write is tried once more on a
// fresh connection.
class MainWindowConnection
{
public:
    ~MainWindowConnection() { Close(); }

    void Post(const WindowMessageRecord::Fields &fields)
    {
        const auto now = std::chrono::steady_clock::now();
        if (now - m_lastUse > kIdleLimit)
            Close();
        m_lastUse = now;
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (m_socket < 0)
                m_socket = WindowClassPeer::Connect(kMainWindowClassName);
            if (m_socket >= 0 && WindowClassPeer::Send(m_socket, fields))
                return;
            Close();
        }
    }

    void Close()
    {
        if (m_socket >= 0)
            ::close(m_socket);
        m_socket = -1;
    }

private:
    static constexpr std::chrono::seconds kIdleLimit{2};
    int m_socket = -1;
    std::chrono::steady_clock::time_point m_lastUse;
};

// The record thread: its own two connections to the X server, one carrying
// the recorded keys, one for requests; a pipe wakes it to end.
class KeyboardHook
{
public:
    ~KeyboardHook() { Stop(); }

    void Start()
    {
        std::lock_guard lock(m_startStop);
        if (m_thread.joinable())
            return;
        Display *control = OpenDisplay();
        if (!control)
            return;
        Display *data = OpenDisplay();
        if (!data || !HasRecordExtension(control)) {
            CloseDisplays(control, data);
            return;
        }
        XRecordRange *range = XRecordAllocRange();
        range->device_events.first = KeyPress;
        range->device_events.last = KeyRelease;
        XRecordClientSpec clients = XRecordAllClients;
        m_context = XRecordCreateContext(control, 0, &clients, 1, &range, 1);
        XFree(range);
        if (!m_context || ::pipe2(m_wake, O_CLOEXEC) != 0) {
            if (m_context)
                XRecordFreeContext(control, m_context);
            CloseDisplays(control, data);
            return;
        }
        XSync(control, False);
        m_control = control;
        m_data = data;
        m_keyboard = KeyboardMap(control);
        m_down.fill(false);
        m_displayLost = false;
        m_recording = false;
        m_thread = std::thread(&KeyboardHook::Run, this);
        WaitUntilRecording();
    }

    void Stop()
    {
        std::lock_guard lock(m_startStop);
        if (!m_thread.joinable())
            return;
        // Only an exit() on the record thread itself (from a handler the host
        // installed) gets here from that thread, which cannot wait for its own end.
        if (m_thread.get_id() == std::this_thread::get_id()) {
            m_thread.detach();
            return;
        }
        const char wake = 0;
        [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &wake, 1);
        m_thread.join();
        ::close(m_wake[0]);
        ::close(m_wake[1]);
    }

    void SetList(const unsigned char *keys, const unsigned char *masks, std::int32_t count)
    {
        std::array<bool, 256> listed = {};
        const int slots = std::clamp(count, 0, kSlotCount);
        for (int i = 0; keys && masks && i < slots; ++i)
            listed[keys[i]] = true;
        std::lock_guard lock(m_listMutex);
        m_listed = listed;
    }

private:
    // A key typed the moment SetHook returns is reported: the server has
    // begun recording by then, or the bounded wait has passed.
    void WaitUntilRecording()
    {
        std::unique_lock lock(m_recordingMutex);
        m_recordingStarted.wait_for(lock, kRecordingStartLimit, [this] { return m_recording; });
    }

    void TellRecording()
    {
        {
            std::lock_guard lock(m_recordingMutex);
            m_recording = true;
        }
        m_recordingStarted.notify_all();
    }

    // A lost server ends the record thread only: Xlib's default would end the
    // whole program from this thread, with the program's recording unfinished.
    Display *OpenDisplay()
    {
        Display *display = XOpenDisplay(nullptr);
        if (display)
            XSetIOErrorExitHandler(display, &KeyboardHook::OnDisplayLost, this);
        return display;
    }

    static void OnDisplayLost(Display *, void *self)
    {
        static_cast<KeyboardHook *>(self)->m_displayLost = true;
    }

    // Asked plainly first: Xlib warns on stderr when an extension it is
    // told to use is missing.
    static bool HasRecordExtension(Display *display)
    {
        int opcode = 0;
        int firstEvent = 0;
        int firstError = 0;
        int major = 0;
        int minor = 0;
        return XQueryExtension(display, "RECORD", &opcode, &firstEvent, &firstError)
               && XRecordQueryVersion(display, &major, &minor);
    }

    static void CloseDisplays(Display *control, Display *data)
    {
        if (data)
            XCloseDisplay(data);
        if (control)
            XCloseDisplay(control);
    }

    void Run()
    {
        if (XRecordEnableContextAsync(m_data, m_context, &KeyboardHook::Intercept, reinterpret_cast<XPointer>(this))) {
            pollfd watched[2] = {{ConnectionNumber(m_data), POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            while (!(watched[1].revents & POLLIN) && !m_displayLost) {
                XRecordProcessReplies(m_data);
                // No timeout: an idle hook costs nothing.
                ::poll(watched, 2, -1);
            }
            if (!m_displayLost) {
                XRecordDisableContext(m_control, m_context);
                XSync(m_control, False);
                XRecordProcessReplies(m_data);
            }
        } else {
            TellRecording();
        }
        if (!m_displayLost)
            XRecordFreeContext(m_control, m_context);
        CloseDisplays(m_control, m_data);
        m_mainWindow.Close();
        m_control = nullptr;
        m_data = nullptr;
    }

    static void Intercept(XPointer self, XRecordInterceptData *data)
    {
        auto *hook = reinterpret_cast<KeyboardHook *>(self);
        if (data->category == XRecordStartOfData)
            hook->TellRecording();
        if (data->category == XRecordFromServer && data->data_len > 0)
            hook->OnKey(data->data[0] & 0x7F, data->data[1]);
        XRecordFreeData(data);
    }

    bool NumLockOn() const
    {
        XkbStateRec state = {};
        XkbGetState(m_control, XkbUseCoreKbd, &state);
        return state.locked_mods & XkbKeysymToModifiers(m_control, XK_Num_Lock);
    }

    void OnKey(int type, unsigned keyCode)
    {
        if ((type != KeyPress && type != KeyRelease) || keyCode >= m_down.size())
            return;
        const bool release = type == KeyRelease;
        const bool wasDown = m_down[keyCode];
        m_down[keyCode] = !release;
        // The server's auto-repeat of a held key comes as further presses of a
        // key already down; a hotkey acts once per press, so they go unreported.
        if (wasDown && !release)
            return;
        const int virtualKey = m_keyboard.VirtualKey(keyCode, m_keyboard.FollowsNumLock(keyCode) && NumLockOn());
        if (!virtualKey || !IsListed(virtualKey))
            return;
        // Keystroke flags of a key message: repeat count 1, the scan code,
        // the previous state, the transition on release.
        std::int64_t flags = 1 | (static_cast<std::int64_t>((keyCode - 8) & 0xFF) << 16);
        if (release)
            flags |= kPreviousStateFlag | kTransitionFlag;
        m_mainWindow.Post({kWmHookKey, static_cast<std::uint64_t>(virtualKey), flags});
    }

    bool IsListed(int virtualKey)
    {
        std::lock_guard lock(m_listMutex);
        return virtualKey < 256 && m_listed[virtualKey];
    }

    std::mutex m_startStop;
    std::thread m_thread;
    int m_wake[2] = {-1, -1};
    Display *m_control = nullptr;
    Display *m_data = nullptr;
    std::atomic<bool> m_displayLost{false};
    static constexpr std::chrono::seconds kRecordingStartLimit{1};
    std::mutex m_recordingMutex;
    std::condition_variable m_recordingStarted;
    bool m_recording = false;
    XRecordContext m_context = 0;
    KeyboardMap m_keyboard;
    std::array<bool, 256> m_down = {};
    MainWindowConnection m_mainWindow;
    std::mutex m_listMutex;
    std::array<bool, 256> m_listed = {};
};

KeyboardHook g_hook;

} // namespace

HOOK_EXPORT void SetHook()
{
    g_hook.Start();
}

HOOK_EXPORT void SetList(unsigned char *keys, unsigned char *masks, std::int32_t count)
{
    g_hook.SetList(keys, masks, count);
}

HOOK_EXPORT void RemoveHook()
{
    g_hook.Stop();
}
