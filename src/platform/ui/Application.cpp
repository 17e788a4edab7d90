#include "platform/ui/Application.h"

#include "platform/ini/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ProgramStyle.h"
#include "platform/ui/sysutils/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <glib-unix.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <utility>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

TApplication *Application = nullptr;

namespace {

constexpr std::array kEndingSignalNumbers = {SIGTERM, SIGINT, SIGHUP};

// The write end of the signal socket pair; the handler may only make system
// calls that are safe in a signal handler. Xlib's handler of a lost connection
// writes to it from other threads too.
std::atomic<int> g_signalWriteEnd = -1;

// How long the program's own watch waits before it acts on a lost display.
std::atomic<int> g_displayWatchDelayMs = 0;

// The watch's own report of the loss, told apart from the toolkit's.
Q_LOGGING_CATEGORY(lcDisplayWatch, "pelorin.display")

QtMessageHandler g_previousMessageHandler = nullptr;

void ForwardSignal(int number)
{
    const int savedErrno = errno;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(g_signalWriteEnd.load(), &byte, 1);
    errno = savedErrno;
}

// Xlib hands the loss of any connection of the process to one handler, on the
// thread that noticed it, and both its own handler and Qt's end the process
// there and then: from the hook library's thread that meant exit() with the GUI
// thread still running and the recording unfinished. These two return instead;
// every connection the program opens has an exit handler of its own that lets
// Xlib go on, and the connection's owner stops using it.
int EndOnLostDisplay(Display *)
{
    // A delayed watch acts on the loss itself, on the GUI thread.
    if (g_displayWatchDelayMs.load() == 0)
        ForwardSignal(SIGHUP);
    return 0;
}

// Windows that are not on X outlive the X server: only the connection ends.
int KeepOnLostDisplay(Display *)
{
    return 0;
}

QWidget *FirstMainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(widget))
            return widget;
    }
    return nullptr;
}

void Activate(QWidget *window)
{
    window->raise();
    window->activateWindow();
}

} // namespace

// The self-pipe: the handler writes the signal's number into a socket pair,
// and the notifier of the other end acts on it on the GUI thread.
class EndingSignals
{
public:
    explicit EndingSignals(TApplication *application)
    {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, m_ends.data()) != 0)
            return;
        m_notifier = std::make_unique<QSocketNotifier>(m_ends[0], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, application, [this, application] {
            char bytes[16];
            while (::read(m_ends[0], bytes, sizeof bytes) > 0) {
            }
            application->Terminate();
        });
        g_signalWriteEnd = m_ends[1];
        struct sigaction action = {};
        action.sa_handler = ForwardSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < kEndingSignalNumbers.size(); ++i)
            ::sigaction(kEndingSignalNumbers[i], &action, &m_previousActions[i]);
    }

    ~EndingSignals()
    {
        if (!m_notifier)
            return;
        for (std::size_t i = 0; i < kEndingSignalNumbers.size(); ++i)
            ::sigaction(kEndingSignalNumbers[i], &m_previousActions[i], nullptr);
        g_signalWriteEnd = -1;
        m_notifier.reset();
        ::close(m_ends[0]);
        ::close(m_ends[1]);
    }

private:
    std::array<int, 2> m_ends = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::array<struct sigaction, kEndingSignalNumbers.size()> m_previousActions = {};
};

// The X server going away (a session that crashed or was ended). Qt ends the
// process from inside its event handling, with a running recording left
// unfinished. A source of the event loop that comes before Qt's own sees the
// hang-up first and ends the program as an ending signal does; a connection of
// another thread that notices first asks for the same through the handler
// above. Qt's own reader still comes first when the loss falls while the GUI
// thread runs the handlers of one turn of the loop: then the application's
// last work before the toolkit's end takes over. Xlib is told not to exit for
// the toolkit's connection, which is closed once more on the way out.
class DisplayWatch
{
public:
    explicit DisplayWatch(TApplication *application)
    {
        const auto *x11 = application->nativeInterface<QNativeInterface::QX11Application>();
        Display *display = x11 ? x11->display() : nullptr;
        XSetIOErrorHandler(display ? &EndOnLostDisplay : &KeepOnLostDisplay);
        if (!display)
            return;
        m_connection = x11->connection();
        XSetIOErrorExitHandler(display, [](Display *, void *) {}, nullptr);
        m_source = g_unix_fd_source_new(ConnectionNumber(display), GIOCondition(G_IO_HUP | G_IO_ERR));
        g_source_set_priority(m_source, G_PRIORITY_HIGH);
        g_source_set_callback(m_source, G_SOURCE_FUNC(&DisplayWatch::OnHangUp), application, nullptr);
        g_source_attach(m_source, nullptr);
    }

    ~DisplayWatch()
    {
        if (!m_source)
            return;
        g_source_destroy(m_source);
        g_source_unref(m_source);
    }

    DisplayWatch(const DisplayWatch &) = delete;
    DisplayWatch &operator=(const DisplayWatch &) = delete;

    // The toolkit's connection to the display can no longer be used.
    bool ConnectionFailed() const { return m_connection && xcb_connection_has_error(m_connection) != 0; }

    static bool IsOwnReport(const QMessageLogContext &context)
    {
        return qstrcmp(context.category, lcDisplayWatch().categoryName()) == 0;
    }

private:
    static gboolean OnHangUp(gint, GIOCondition, gpointer data)
    {
        qCWarning(lcDisplayWatch, "The connection to the display was lost.");
        auto *application = static_cast<TApplication *>(data);
        if (const int delayMs = g_displayWatchDelayMs.load())
            QTimer::singleShot(delayMs, application, &TApplication::Terminate);
        else
            application->Terminate();
        return G_SOURCE_REMOVE;
    }

    GSource *m_source = nullptr;
    xcb_connection_t *m_connection = nullptr;
};

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv),
      m_endingSignals(std::make_unique<EndingSignals>(this)),
      m_displayWatch(std::make_unique<DisplayWatch>(this))
{
    Application = this;
    setStyle(new ProgramStyle);
}

TApplication::~TApplication()
{
    m_displayWatch.reset();
    m_endingSignals.reset();
    Application = nullptr;
}

void TApplication::RunAhead(std::function<void()> work)
{
    m_workAhead.push_back(std::async(std::launch::async, std::move(work)));
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && receiver->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(receiver);
        if (widget->isWindow())
            m_lastActiveWindow = widget;
    }
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCaughtException();
    }
    return true;
}

void TApplication::RunHandler(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (...) {
        ShowCaughtException();
    }
}

void TApplication::ShowCaughtException()
{
    try {
        throw;
    } catch (const Exception &exception) {
        ShowException(exception);
    } catch (...) {
        // Anything not of the framework's class is shown with an empty text.
        ShowException(QString());
    }
}

QWidget *TApplication::TitledWindow() const
{
    return m_mainForm ? m_mainForm.data() : FirstMainWindow();
}

QString TApplication::ProgramName()
{
    return QStringLiteral("Pelorin");
}

QString TApplication::Title() const
{
    const QWidget *window = TitledWindow();
    return window ? window->windowTitle() : m_title;
}

void TApplication::SetTitle(const QString &title)
{
    m_title = title;
    if (QWidget *window = TitledWindow())
        window->setWindowTitle(title);
}

void TApplication::ShowException(const Exception &exception)
{
    ShowException(exception.Message());
}

void TApplication::ShowException(const QString &message)
{
    ShowErrorBox(message, ProgramName());
}

void TApplication::SetMainForm(QWidget *form)
{
    m_mainForm = form;
}

QWidget *TApplication::MainForm() const
{
    if (m_mainForm)
        return m_mainForm;
    if (QWidget *window = FirstMainWindow())
        return window;
    return activeWindow();
}

void TApplication::Restore()
{
    QWidget *window = MainForm();
    if (!window || !window->isVisible() || !window->isMinimized())
        return;
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    Activate(window);
}

void TApplication::BringToFront()
{
    QWidget *window = activeModalWidget();
    if (!window)
        window = m_lastActiveWindow ? m_lastActiveWindow.data() : MainForm();
    if (window && window->isVisible() && window->isEnabled())
        Activate(window);
}

bool TApplication::IsIconic() const
{
    const QWidget *window = MainForm();
    return window && window->isMinimized();
}

bool TApplication::WaitUntilDrawn(QWidget *window, int budgetMs)
{
    return WaitUntil(
        [window] {
            const QWindow *handle = window->windowHandle();
            return handle && handle->isExposed();
        },
        budgetMs);
}

bool TApplication::WaitUntil(const std::function<bool()> &drawn, int budgetMs)
{
    QTimer budget;
    budget.setSingleShot(true);
    budget.start(budgetMs);
    // The budget's timeout wakes the wait when nothing else comes.
    while (!drawn() && budget.isActive())
        processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    return drawn();
}

int TApplication::Run()
{
    if (std::exchange(m_terminatedBeforeRun, false))
        return 0;
    m_running = true;
    const int result = exec();
    m_running = false;
    return result;
}

void TApplication::Terminate()
{
    Q_EMIT Terminating();
    // quit() would first ask every window to close, and a main window that
    // hides to the tray instead would keep the program running.
    if (m_running) {
        exit(0);
        return;
    }
    m_terminatedBeforeRun = true;
    // A box of the start waits in an event loop of its own: exit() ends it,
    // and any loop opened after it returns at once.
    if (thread()->loopLevel() > 0)
        exit(0);
}

bool TApplication::EndingBeforeRun() const
{
    return m_terminatedBeforeRun;
}

// The toolkit reads its X connection on a thread of its own; once that
// connection has failed, its event handling on the GUI thread, in whatever
// event loop runs (a box's too), warns and calls exit(1). The warning is the
// program's last moment there with everything still standing: the work is done
// then, and the process ends at once, so that no static destructor runs beside
// the capture threads as it would in exit().
void TApplication::SetLastWorkBeforeToolkitEnd(std::function<void()> work)
{
    const bool wasSet = bool(m_lastWorkBeforeToolkitEnd);
    m_lastWorkBeforeToolkitEnd = std::move(work);
    if (m_lastWorkBeforeToolkitEnd && !wasSet)
        g_previousMessageHandler = qInstallMessageHandler(&TApplication::OnMessage);
    else if (!m_lastWorkBeforeToolkitEnd && wasSet)
        qInstallMessageHandler(std::exchange(g_previousMessageHandler, nullptr));
}

void TApplication::OnMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (g_previousMessageHandler)
        g_previousMessageHandler(type, context, text);
    if (Application && type != QtDebugMsg && type != QtInfoMsg && !DisplayWatch::IsOwnReport(context))
        Application->EndBeforeTheToolkit();
}

void TApplication::EndBeforeTheToolkit()
{
    if (QThread::currentThread() != thread() || !m_lastWorkBeforeToolkitEnd || !m_displayWatch->ConnectionFailed())
        return;
    std::exchange(m_lastWorkBeforeToolkitEnd, nullptr)();
    std::fflush(nullptr);
    ::_exit(0);
}

void TApplication::DelayDisplayWatch(int delayMs)
{
    g_displayWatchDelayMs = delayMs;
}

namespace {
QString &ProgramFolderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

QString TApplication::ProgramFolder()
{
    return ProgramFolderOverride().isEmpty() ? applicationDirPath() : ProgramFolderOverride();
}

void TApplication::SetProgramFolder(const QString &folder)
{
    ProgramFolderOverride() = folder;
}

namespace {

// Decided by writing, not by the mode bits: root passes those, yet a
// read-only mount refuses it too.
bool MayWriteIn(const QString &folder)
{
    QTemporaryFile probe(folder + QStringLiteral("/.pelorin-XXXXXX"));
    return probe.open();
}

QString UserSettingsFolder()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return QString();
    const QString folder = config + QStringLiteral("/Pelorin");
    return QDir().mkpath(folder) ? folder : QString();
}

} // namespace

QString TApplication::SettingsFolder()
{
    const QString program = ProgramFolder();
    if (MayWriteIn(program))
        return program;
    const QString user = UserSettingsFolder();
    return user.isEmpty() ? program : user;
}

QString TApplication::SettingsFile(const QString &name)
{
    const QString folder = SettingsFolder();
    const QString path = IniFile::InFolder(folder, name);
    const QString program = ProgramFolder();
    if (folder == program || QFileInfo::exists(path))
        return path;
    const QString programCopy = IniFile::InFolder(program, name);
    if (QFileInfo::exists(programCopy) && QFile::copy(programCopy, path))
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}
