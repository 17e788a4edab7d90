#include "platform/ui/Application.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/sysutils/SysUtils.h"

#include <QMainWindow>
#include <QSocketNotifier>
#include <QWidget>

#include <array>
#include <cerrno>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

TApplication *Application = nullptr;

namespace {

constexpr std::array kEndingSignalNumbers = {SIGTERM, SIGINT, SIGHUP};

// The write end of the signal socket pair; the handler may only make system
// calls that are safe in a signal handler.
int g_signalWriteEnd = -1;

void ForwardSignal(int number)
{
    const int savedErrno = errno;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(g_signalWriteEnd, &byte, 1);
    errno = savedErrno;
}

QWidget *FirstMainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(widget))
            return widget;
    }
    return QApplication::activeWindow();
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

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv), m_endingSignals(std::make_unique<EndingSignals>(this))
{
    Application = this;
}

TApplication::~TApplication()
{
    m_endingSignals.reset();
    Application = nullptr;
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
    } catch (const Exception &exception) {
        ShowException(exception);
    } catch (...) {
        // Anything not of the framework's class is shown with an empty text.
        ShowException(QString());
    }
    return true;
}

QString TApplication::Title() const
{
    return applicationDisplayName();
}

void TApplication::SetTitle(const QString &title)
{
    setApplicationDisplayName(title);
}

void TApplication::ShowException(const Exception &exception)
{
    ShowException(exception.Message());
}

void TApplication::ShowException(const QString &message)
{
    ShowErrorBox(message, Title());
}

void TApplication::SetMainForm(QWidget *form)
{
    m_mainForm = form;
}

QWidget *TApplication::MainForm() const
{
    return m_mainForm ? m_mainForm.data() : FirstMainWindow();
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

int TApplication::Run()
{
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
    if (m_running)
        exit(0);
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
