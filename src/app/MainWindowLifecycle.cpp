#include "app/Unit1.h"

#include "library/FileManagerUnit.h"
#include "platform/capture/TVideoGrabber.h"
#include "platform/ini/IniFile.h"
#include "platform/tray/TCoolTrayIcon.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/views/ImageList.h"
#include "platform/ui/views/ListView.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace {

// How long after the first show the window manager may take to frame the window.
constexpr int kFramingWaitMs = 2000;
// How long a show waits for the window to reach the screen before its work
// (which may put up a message box) goes on.
constexpr int kShowDrawBudgetMs = 500;

} // namespace

QString ConfigFilePath()
{
    return TApplication::SettingsFile(QStringLiteral("Config.ini"));
}

void TForm1::FormCreate()
{
    ListView1->SetColumnWidth(1, 0);
    SpeedButton1Click();
    {
        IniFile config(ConfigFilePath());
        SaveFolder = config.ReadString(QStringLiteral("Other"), QStringLiteral("FileDir"), SaveFolder);
        if (!QDir(SaveFolder).exists())
            QDir().mkdir(SaveFolder);
        const QString viewStyle = config.ReadString(QStringLiteral("Other"), QStringLiteral("ViewStyle"), QStringLiteral("0"));
        bool details = true;
        try {
            details = StrToInt(viewStyle) == 0;
        } catch (const EConvertError &error) {
            // A damaged value must not stop the window from being built: say so
            // and go on with the details view.
            Application->ShowException(error);
        }
        ListView1->SetViewStyle(details ? TViewStyle::vsReport : TViewStyle::vsIcon);
        Details1->setChecked(details);
        Thumbnails1->setChecked(!details);
    }
    Edit1->setText(SaveFolder);
    ReloadFileList();

    TrayIcon = new TCoolTrayIcon(this);
    TrayIcon->SetIconList(ImageList9);
    TrayIcon->SetIconIndex(4);
    TrayIcon->SetPopupMenu(PopupMenu7);
    TrayIcon->OnDblClick = [this] { ShowWindowClick(); };
    TrayIcon->SetShowHint(true);
    TrayIcon->SetHint(QStringLiteral("Click here to show\nPelorin window"));
    TrayIcon->SetIconVisible(true);

    VideoGrabber1->SetFrameRate(RecordFrameRate);
}

void TForm1::FormShow()
{
    MainFormShown = true;
    VideoGrabber1AudioDeviceSelected();
    if (AutoConnectOnStart && ToolButton1->text() == QStringLiteral("Connect"))
        ToolButton1->click();
    SortColumn = 1;
    SortFileList();
    SortAscending[1] = !SortAscending[1];
    InstallHotkeyHook();
}

void TForm1::FormClose(TCloseAction &action)
{
    if (!ExitRequested && MinimizeToTrayOnClose) {
        // Hidden with no notification area, the window would have no icon to
        // come back from.
        if (!TrayIcon->IconShown()) {
            action = TCloseAction::caMinimize;
            return;
        }
        action = TCloseAction::caNone;
        hide();
        TrayIcon->SetShowHint(true);
        TrayIcon->SetHint(QStringLiteral("Click here to show\nPelorin window"));
        TrayIcon->SetIconVisible(true);
        return;
    }
    if (!CurrentRecordingFile.isEmpty()) {
        const int answer = MessageBox(QStringLiteral("The webcam is recording video now.\n\nDo you want to Stop it?"),
                                      QStringLiteral("Note"), MB_OKCANCEL | MB_ICONEXCLAMATION);
        if (answer != IDOK) {
            action = TCloseAction::caNone;
            return;
        }
        ToolButton9->click();
    }
    // The panel's own visibility: it lies on the video panel, which is hidden
    // while no camera is connected.
    if (!Panel11->isHidden()) {
        const int answer = MessageBox(QStringLiteral("Schedule is running.\n\nDo you want to stop it and Exit now?"),
                                      QStringLiteral("Note"), MB_OKCANCEL | MB_ICONEXCLAMATION);
        if (answer != IDOK) {
            action = TCloseAction::caNone;
            return;
        }
    }
    action = TCloseAction::caFree;
    RemoveHotkeyHook();
}

void TForm1::Exit1Click()
{
    ExitRequested = true;
    close();
}

void TForm1::ShowWindowClick()
{
    show();
    Application->Restore();
}

void TForm1::WMExitSizeMove(TMessage &message)
{
    if (FileManagerForm && FileManagerForm->isVisible())
        FileManagerForm->move(x() - 100, y() - 100);
    message.Result = 0;
}

void TForm1::Button1Click()
{
    FileManagerForm->show();
}

// The show event comes before the window is mapped: the show work is held
// until the window is on the screen, so that a message box of it ("Can't
// connect WebCam") comes over the shown window rather than before it.
void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window coming back from the minimized state is not shown anew.
    if (event->spontaneous())
        return;
    m_showWorkHeld = true;
    // The window's exposure from before it was hidden may not have been taken
    // back yet: only an expose that comes after this show counts.
    m_exposedSinceShow = false;
    windowHandle()->installEventFilter(this);
}

void TForm1::setVisible(bool visible)
{
    QMainWindow::setVisible(visible);
    if (!visible || !m_showWorkHeld || m_otherFormsPending)
        return;
    Application->WaitUntil([this] { return m_exposedSinceShow; }, kShowDrawBudgetMs);
    RunHeldShowWork();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed())
        m_exposedSinceShow = true;
    return QMainWindow::eventFilter(watched, event);
}

// Run outside the show event, the work's errors are shown here as the
// application shows those of its events: the window stays shown.
void TForm1::RunHeldShowWork()
{
    if (!std::exchange(m_showWorkHeld, false))
        return;
    Application->RunHandler([this] { FormShow(); });
}

void TForm1::ShowBeforeOtherForms()
{
    m_otherFormsPending = true;
    show();
}

// The start has waited for the window's first draw already.
void TForm1::OtherFormsMade()
{
    m_otherFormsPending = false;
    RunHeldShowWork();
}

void TForm1::FinishBeforeAbruptEnd()
{
    VideoGrabber1->StopRecording();
    delete std::exchange(m_windowClass, nullptr);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    TCloseAction action = TCloseAction::caHide;
    FormClose(action);
    switch (action) {
    case TCloseAction::caNone:
        event->ignore();
        break;
    case TCloseAction::caHide:
        event->accept();
        break;
    case TCloseAction::caMinimize:
        event->ignore();
        showMinimized();
        break;
    case TCloseAction::caFree:
        event->accept();
        Application->Terminate();
        break;
    }
}

void TForm1::PlaceOnFirstShow()
{
    if (m_everShown)
        return;
    m_everShown = true;
    // The window takes its size from its contents only when its layout runs.
    layout()->activate();
    CentreOnScreen();
    m_centreWhenFramed = true;
    // Later moves are the user's own.
    QTimer::singleShot(kFramingWaitMs, this, [this] { m_centreWhenFramed = false; });
}

void TForm1::CentreOnScreen()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

// The frame's size is known only once the window manager has framed the
// window after its first show: centred again then, frame included.
void TForm1::CentreOnceFramed()
{
    if (!m_centreWhenFramed || frameGeometry() == geometry())
        return;
    m_centreWhenFramed = false;
    CentreOnScreen();
}
