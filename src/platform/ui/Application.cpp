#include "platform/ui/Application.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/SysUtils.h"

#include <QMainWindow>
#include <QWidget>

namespace {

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

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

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

void TApplication::Terminate()
{
    Q_EMIT Terminating();
    quit();
}

QString TApplication::ProgramFolder()
{
    return applicationDirPath();
}
