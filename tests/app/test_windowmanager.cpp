// The program's windows under a real window manager (openbox on Xvfb), as
// the X server and the window manager see them: where the main window first
// appears, the title a taskbar shows, which window is on top and has the
// focus when a dialog opens, what closing does with and without a
// notification area, what a return from it shows first, and what the toolbar
// and the settings labels show.

#include "MainWindowFixture.h"
#include "WindowTestMain.h"
#include "XWindowFacts.h"

#include "app/BuyUnit.h"
#include "app/Unit1.h"
#include "hotkeys/KeyOptionUnit.h"
#include "library/videofileinfo/VideoFileInfo.h"
#include "platform/tray/TCoolTrayIcon.h"
#include "platform/ui/WindowClass.h"
#include "schedule/ScheduleUnit.h"
#include "settings/SettingUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSemaphore>
#include <QSystemTrayIcon>
#include <QToolBar>

#include <algorithm>
#include <functional>
#include <memory>

using namespace xfacts;

namespace {

// What the window manager showed while a dialog opened from another one was up.
struct OpenedDialog
{
    // X window ids of the outer and the inner dialog, zero if not reached.
    WId outer = 0;
    WId inner = 0;
    QString innerTitle;
    // A later position in this list is higher in the stacking order; the last is on top.
    QList<WId> stacking;
    WId active = 0;
    // Whether the focus widget was inside the inner window within 2 seconds.
    bool innerHadTheFocusWidget = false;
};

// Waits up to 5 seconds for the window manager's active window to be this widget's; returns false
// on timeout instead of failing, leaving the verdict to the caller.
bool Active(const QWidget *window)
{
    return QTest::qWaitFor([window] { return ActiveWindow() == window->winId(); }, 5000);
}

void CloseModal(QWidget *dialog)
{
    dialog->close();
}

// Runs `showOuter` (which shows a modal dialog and returns when it closes),
// then, inside it, `openInner` (which opens a second modal window from it);
// notes what the window manager shows while the second is up, then closes both.
OpenedDialog OpenFromDialog(const std::function<void()> &showOuter, const std::function<void()> &openInner)
{
    OpenedDialog facts;
    // showOuter does not return until its dialog closes, so this zero timer fires inside its modal
    // loop.
    QTimer::singleShot(0, [&] {
        QWidget *outer = QApplication::activeModalWidget();
        // Facts stay zero, which the tests check.
        if (!outer || !Active(outer))
            return;
        facts.outer = outer->winId();
        // Queued before openInner blocks in its own modal loop, so it runs while the second window
        // is up.
        QTimer::singleShot(0, [&facts, outer] {
            QWidget *inner = QApplication::activeModalWidget();
            // If openInner opened nothing, the active modal is still the outer dialog.
            if (!inner || inner == outer)
                return;
            facts.inner = inner->winId();
            // The result is ignored; the facts read next show whatever the window manager has.
            Active(inner);
            facts.innerHadTheFocusWidget =
                QTest::qWaitFor([inner] { return inner->isAncestorOf(QApplication::focusWidget()); }, 2000);
            facts.innerTitle = WindowName(inner->winId());
            facts.stacking = StackingOrder();
            facts.active = ActiveWindow();
            // Closing the inner window ends openInner; closing the outer one then ends showOuter.
            CloseModal(inner);
        });
        openInner();
        CloseModal(outer);
    });
    showOuter();
    return facts;
}

// The title of the modal window `show` opens, as the window manager has it.
QString TitleOfModal(const std::function<void()> &show)
{
    QString title;
    QTimer::singleShot(0, [&title] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        // Waits up to 5 seconds for a non-empty name; otherwise the returned title stays empty.
        if (QTest::qWaitFor([dialog] { return !WindowName(dialog->winId()).isEmpty(); }, 5000))
            title = WindowName(dialog->winId());
        CloseModal(dialog);
    });
    show();
    return title;
}

// The captions of the toolbar as the screen shows them: for each row of
// pixels below the 32-pixel images, how many are drawn in text colour.
QList<int> CaptionRows(QToolBar *toolBar)
{
    // Grabs that rectangle of the whole screen, so it shows what is really drawn there, including
    // any window covering the toolbar.
    const QPoint origin = toolBar->mapToGlobal(QPoint(0, 0));
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, origin.x(), origin.y(), toolBar->width(), toolBar->height())
                            .toImage();
    QList<int> rows;
    for (int y = 38; y < shot.height(); ++y) {
        int dark = 0;
        for (int x = 0; x < shot.width(); ++x)
            dark += qGray(shot.pixel(x, y)) < 128;
        rows << dark;
    }
    return rows;
}

// Every video the program opens waits until this goes, so that a scan of a
// folder with a video runs as long as the test needs it to.
class StalledVideos
{
public:
    StalledVideos()
    {
        // Each video read blocks on the semaphore for up to 60 seconds and then reports failure;
        // the lambda holds its own shared pointer, so a read still waiting never outlives the
        // semaphore.
        SetVideoFactsReader([release = m_release](const QString &, QImage *, qint64 &, int &, int &) {
            release->tryAcquire(1, kLongestStallMs);
            return false;
        });
    }

    ~StalledVideos()
    {
        // Enough permits for every waiting read, and up to 1,000 reads in all, to return at once.
        m_release->release(kReleases);
        // The scan must end before the reader is cleared.
        if (!QTest::qWaitFor([] { return !Form1->FileListScanRunning(); }, kLongestStallMs))
            qWarning("the stalled scan did not end");
        SetVideoFactsReader({});
    }

    // A copy would release the same semaphore and clear the reader twice.
    StalledVideos(const StalledVideos &) = delete;
    StalledVideos &operator=(const StalledVideos &) = delete;

private:
    static constexpr int kLongestStallMs = 60000;
    static constexpr int kReleases = 1000;
    std::shared_ptr<QSemaphore> m_release = std::make_shared<QSemaphore>();
};

} // namespace

class TestWindowManager : public QObject
{
    Q_OBJECT

private:
    // Declared before the fixture, so the window manager is constructed before it and destroyed
    // after it.
    WindowManager m_windowManager;
    MainWindowFixture m_window;
    QProcess m_trayHost;

    void StartTrayHost()
    {
        // trayer docked at the bottom acts as the notification area; the test then waits until Qt
        // sees one.
        m_trayHost.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("bottom"),
                                                    QStringLiteral("--SetDockType"), QStringLiteral("true")});
        QVERIFY(m_trayHost.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 20000);
    }

    void StopTrayHost()
    {
        // Kills trayer if it has not ended 5 seconds after terminate, then waits until Qt sees no
        // notification area.
        m_trayHost.terminate();
        if (!m_trayHost.waitForFinished(5000))
            m_trayHost.kill();
        QTRY_VERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    }

    void SecondStart()
    {
        TMessage message;
        message.Msg = WM_SHOWINSTANCE;
        // WM_SHOWINSTANCE delivered straight to the main form, with no other fields set.
        Form1->Dispatch(message);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The window manager runs before the main window starts, so it manages the window's first
        // show.
        QVERIFY(m_windowManager.Start());
        m_window.Start();
    }

    void cleanupTestCase()
    {
        m_window.Finish();
    }

    void mainWindowIsCentredAtItsFirstShow()
    {
        QRect frame;
        // Waits up to 10 seconds for a frame in screen coordinates.
        QTRY_VERIFY_WITH_TIMEOUT(!(frame = FrameOnScreen(Form1->winId())).isEmpty(), 10000);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(frame.height() > 600, qPrintable(QStringLiteral("%1x%2").arg(frame.width()).arg(frame.height())));
        const QPoint offCentre = frame.center() - screen.center();
        // Within one pixel to allow for rounding: a frame one pixel wider than the space around it
        // cannot be centred exactly.
        QVERIFY2(std::abs(offCentre.x()) <= 1 && std::abs(offCentre.y()) <= 1,
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4, off by %5,%6")
                                .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                                .arg(offCentre.x()).arg(offCentre.y())));
    }

    void aboutBoxTakesTheFocusOnOk()
    {
        bool closedBySpace = false;
        // Runs inside the About box's modal loop; space is pressed through the X server, so it
        // reaches whichever window the window manager focused.
        QTimer::singleShot(0, [&closedBySpace] {
            if (!Active(BuyForm))
                return;
            if (!QTest::qWaitFor([] { return QApplication::focusWidget() == BuyForm->Button1; }, 2000))
                return;
            Run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("space")});
            closedBySpace = QTest::qWaitFor([] { return !BuyForm->isVisible(); }, 5000);
        });
        // Ends the modal loop even if the space press never comes, leaving closedBySpace false.
        QTimer::singleShot(10000, [] { BuyForm->close(); });
        Form1->About1->trigger();
        QVERIFY(closedBySpace);
    }

    // While a long scan shows its progress, the main window clicked or
    // activated comes up below it: the progress belongs to the main window,
    // not to a hidden window of the toolkit.
    void scanProgressStaysAboveTheMainWindow_data()
    {
        QTest::addColumn<bool>("click");
        QTest::newRow("click on the title bar") << true;
        QTest::newRow("activation") << false;
    }

    void scanProgressStaysAboveTheMainWindow()
    {
        QFETCH(bool, click);
        // A folder per data row, so the two rows never share a scan.
        const QString folder = m_window.UseSaveFolder(QStringLiteral("stalled %1").arg(QTest::currentDataTag()));
        WriteFile(folder + QStringLiteral("/Videoclip1.avi"));
        // Must exist before the folder is chosen so that the scan's video read blocks; its
        // destruction at the end lets the scan finish.
        const StalledVideos stalled;
        m_window.ChooseSaveFolder(folder);
        QTRY_VERIFY_WITH_TIMEOUT(ShownScanProgress(), 20000);
        const WId progress = ShownScanProgress()->winId();
        const WId main = Form1->winId();
        QTRY_VERIFY_WITH_TIMEOUT(StackingOrder().contains(progress), 10000);
        QCOMPARE(TransientFor(progress), main);

        if (click) {
            const QRect mainFrame = FrameOnScreen(main);
            const QList<int> extents = Cardinals(main, "_NET_FRAME_EXTENTS");
            QCOMPARE(extents.size(), 4);
            // _NET_FRAME_EXTENTS holds left, right, top, bottom; index 2 is the title bar's
            // height, so a frame top of 100 with 24 gives y = 112, a quarter of the way across.
            const QPoint titleBar(mainFrame.left() + mainFrame.width() / 4, mainFrame.top() + extents[2] / 2);
            // The click must land on the main window's frame, not on the progress window.
            QVERIFY(!FrameOnScreen(progress).contains(titleBar));
            Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(titleBar.x()),
                                            QString::number(titleBar.y()), QStringLiteral("click"), QStringLiteral("1")});
        } else {
            Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::number(main)});
        }
        QVERIFY(Active(Form1));
        const QList<WId> stacking = StackingOrder();
        QVERIFY2(stacking.indexOf(progress) > stacking.indexOf(main),
                 qPrintable(QStringLiteral("progress at %1, main window at %2")
                                .arg(stacking.indexOf(progress)).arg(stacking.indexOf(main))));
        // The scan is still running, so the progress was not gone just because it had finished.
        QVERIFY(Form1->FileListScanRunning());
    }

    void settingsLabelsShowTheirWholeText()
    {
        for (QLabel *label : {SettingForm->Label2, SettingForm->Label3, SettingForm->Label9}) {
            // The text's full advance in the label's own font must fit its contents rectangle.
            const int textWidth = label->fontMetrics().horizontalAdvance(label->text());
            QVERIFY2(textWidth <= label->contentsRect().width(),
                     qPrintable(QStringLiteral("%1: %2 > %3")
                                    .arg(label->text()).arg(textWidth).arg(label->contentsRect().width())));
        }
    }

    void dialogsOpenAboveTheDialogTheyAreOpenedFrom_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("video compressor Settings") << "SpeedButton19";
        QTest::newRow("audio compressor Settings") << "SpeedButton21";
        QTest::newRow("Adjust...") << "Button4";
        QTest::newRow("Set Size...") << "Button5";
    }

    void dialogsOpenAboveTheDialogTheyAreOpenedFrom()
    {
        QFETCH(QString, button);
        m_window.Connect();
        const QHash<QString, QAbstractButton *> buttons = {
            {"SpeedButton19", SettingForm->SpeedButton19}, {"SpeedButton21", SettingForm->SpeedButton21},
            {"Button4", SettingForm->Button4}, {"Button5", SettingForm->Button5}};
        // An unknown tag would give null.
        QAbstractButton *pressed = buttons.value(button);
        const OpenedDialog facts = OpenFromDialog([] { Form1->Settings1Click(); }, [pressed] { pressed->click(); });
        QVERIFY(facts.outer);
        QVERIFY2(facts.inner, "no dialog opened");
        QVERIFY2(facts.stacking.indexOf(facts.inner) > facts.stacking.indexOf(facts.outer),
                 qPrintable(QStringLiteral("%1 under the Settings dialog").arg(facts.innerTitle)));
        QCOMPARE(facts.stacking.last(), facts.inner);
        QCOMPARE(facts.active, facts.inner);
        QVERIFY(facts.innerHadTheFocusWidget);
    }

    void messageBoxOpensAboveTheKeyboardOptions()
    {
        m_window.Connect();
        // No responder, so a real box appears for the window manager to stack; AnswerBoxes deals
        // with it afterwards.
        SetMessageBoxResponder({});
        const OpenedDialog facts = OpenFromDialog([] { Form1->ToolButton14Click(); }, [] {
            // The same key in both edits is what makes Button1 raise a message box here.
            KeyOptionForm->Edit1->setText(QStringLiteral("F9"));
            KeyOptionForm->Edit3->setText(QStringLiteral("F9"));
            KeyOptionForm->Button1->click();
        });
        m_window.AnswerBoxes();
        QVERIFY(facts.inner);
        QCOMPARE(facts.stacking.last(), facts.inner);
        QCOMPARE(facts.active, facts.inner);
    }

    void toolbarCaptionsStayWholeWhileAModalDialogIsOpen_data()
    {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("Schedule button clicked") << false;
        QTest::newRow("Options menu, Schedule Settings...") << true;
    }

    // Opened by the mouse and the keyboard as a person does; the screen is read
    // before and while the Schedule dialog is up.
    void toolbarCaptionsStayWholeWhileAModalDialogIsOpen()
    {
        QFETCH(bool, fromMenu);
        m_window.Connect();
        Form1->activateWindow();
        QVERIFY(Active(Form1));
        // Gives the toolbar time to repaint before the first grab.
        QTest::qWait(300);
        const QList<int> before = CaptionRows(Form1->ToolBar1);
        QList<int> during;
        QTimer poll;
        // Checks every 50 ms for a modal window and stops at the first found.
        connect(&poll, &QTimer::timeout, this, [&during, &poll] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            poll.stop();
            if (Active(dialog)) {
                // Out of the toolbar's way, so that the screen shows the toolbar.
                const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
                dialog->move(screen.right() - dialog->frameGeometry().width(),
                             screen.bottom() - dialog->frameGeometry().height());
                QTest::qWait(300);
                during = CaptionRows(Form1->ToolBar1);
            }
            CloseModal(dialog);
        });
        poll.start(50);
        const auto click = [](const QPoint &at) {
            Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                            QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
        };
        if (fromMenu) {
            QMenuBar *menus = Form1->MainMenu1;
            // The second menu of the bar, clicked at its centre.
            click(menus->mapToGlobal(menus->actionGeometry(menus->actions().value(1)).center()));
            QTRY_VERIFY(QApplication::activePopupWidget());
            // The last item of the Options menu.
            Run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Return")});
        } else {
            click(Form1->ToolButton8->mapToGlobal(Form1->ToolButton8->rect().center()));
        }
        // The poll stops only once it has found the dialog.
        QTRY_VERIFY_WITH_TIMEOUT(!poll.isActive(), 10000);
        QTRY_VERIFY(!ScheduleForm->isVisible());
        const auto shown = [](const QList<int> &rows) {
            QStringList texts;
            for (int dark : rows)
                texts << QString::number(dark);
            return texts.join(QLatin1Char(' '));
        };
        // At least six rows with text colour, so there were captions to compare.
        QVERIFY(std::count_if(before.begin(), before.end(), [](int dark) { return dark > 0; }) >= 6);
        // Every row of text still there, each within a few pixels.
        QCOMPARE(during.size(), before.size());
        // The allowance grows with the row: a row of 60 dark pixels may differ by up to 10.
        for (qsizetype row = 0; row < before.size(); ++row)
            QVERIFY2(std::abs(during[row] - before[row]) <= 4 + before[row] / 10,
                     qPrintable(QStringLiteral("before %1\nduring %2").arg(shown(before), shown(during))));
    }

    void titleIsTheMainWindowsOwnAndNoOtherWindowCarriesIt()
    {
        m_window.Connect();
        const WId main = Form1->winId();
        QCOMPARE(WindowName(main), QStringLiteral("Pelorin"));
        Form1->ToolButton4->click();
        // On failure, lists the texts the fixture has collected.
        QVERIFY2(!CurrentRecordingFile.isEmpty(), qPrintable(m_window.Texts().join(", ")));
        m_window.Advance(2);
        QTRY_COMPARE(WindowName(main), QStringLiteral("00:00:02 Recording"));
        QCOMPARE(Application->property("Title").toString(), QStringLiteral("00:00:02 Recording"));

        Form1->ToolButton13->click();
        // While paused, the title alternates between these two, and both must be seen.
        QTRY_COMPARE(WindowName(main), QStringLiteral("00:00:02 Paused"));
        QTRY_COMPARE(WindowName(main), QStringLiteral("00:00:02"));
        // Resumes, so the stop below stops a running recording.
        Form1->ToolButton13->click();

        Form1->ToolButton9->click();
        QTRY_COMPARE(WindowName(main), QStringLiteral("Pelorin - Stop"));
        // The window's title is not the application's display name.
        QVERIFY(QGuiApplication::applicationDisplayName() != QStringLiteral("Pelorin - Stop"));

        QCOMPARE(TitleOfModal([] { Form1->About1Click(); }), QStringLiteral("About Pelorin"));
        QCOMPARE(TitleOfModal([] { Form1->Settings1Click(); }), QStringLiteral("Settings"));
        QCOMPARE(TitleOfModal([] { Form1->ToolButton8Click(); }), QStringLiteral("Schedule"));
        SetMessageBoxResponder({});
        const QString boxTitle =
            TitleOfModal([] { MessageBox(QStringLiteral("Device is lost."), QStringLiteral("Note"), MB_OK); });
        m_window.AnswerBoxes();
        QCOMPARE(boxTitle, QStringLiteral("Note"));
    }

    void closeMinimisesWhereThereIsNoNotificationArea()
    {
        // Slots run in declaration order; no trayer has been started yet.
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        MinimizeToTrayOnClose = true;
        Form1->close();
        QTRY_VERIFY(Form1->isMinimized());
        QVERIFY(Form1->isVisible());
        SecondStart();
        QTRY_VERIFY(!Form1->isMinimized());
        QVERIFY(Active(Form1));

        // Hidden to a notification area that has gone since: a second start
        // brings it back, there being no icon to click.
        Form1->hide();
        SecondStart();
        QTRY_VERIFY(Form1->isVisible());
        QVERIFY(Active(Form1));
    }

    void closeHidesToTheNotificationAreaWhereThereIsOne()
    {
        StartTrayHost();
        MinimizeToTrayOnClose = true;
        QTRY_VERIFY(TrayIcon->IconShown());
        Form1->close();
        QTRY_VERIFY(!Form1->isVisible());
        SecondStart();
        // Long enough for a second start to have shown the window had it done so; the icon is
        // there, so it must not.
        QTest::qWait(300);
        QVERIFY(!Form1->isVisible());
        TrayIcon->OnDblClick();
        QTRY_VERIFY(Form1->isVisible());

        Form1->close();
        QTRY_VERIFY(!Form1->isVisible());
        StopTrayHost();
        // With the notification area gone, a second start shows the window.
        SecondStart();
        QTRY_VERIFY(Form1->isVisible());
        MinimizeToTrayOnClose = false;
    }

    // With auto-connect on and no camera, the window comes back from the
    // notification area first; the failed connect's box then comes over it.
    void connectFailureBoxComesOverTheWindowBackFromTheTray()
    {
        // Clicks ToolButton1 unless it already reads Connect, so it reads Connect before the
        // auto-connect.
        if (Form1->ToolButton1->text() != QStringLiteral("Connect"))
            Form1->ToolButton1->click();
        StartTrayHost();
        MinimizeToTrayOnClose = true;
        QTRY_VERIFY(TrayIcon->IconShown());
        Form1->close();
        QTRY_VERIFY(!Form1->isVisible());

        AutoConnectOnStart = true;
        const int camera = SettingForm->cboVideoDevices->currentIndex();
        // Index -1 leaves no camera chosen, so the connect fails; the old index is restored below.
        SettingForm->cboVideoDevices->setCurrentIndex(-1);
        QString mapState;
        bool exposed = false;
        m_window.boxes.clear();
        m_window.onBox = [&] {
            // Noted when the fixture calls onBox: the main window's X map state and whether Qt
            // sees it exposed.
            mapState = MapState(Form1->winId());
            exposed = Form1->windowHandle()->isExposed();
        };
        TrayIcon->OnDblClick();
        m_window.onBox = {};
        AutoConnectOnStart = false;
        SettingForm->cboVideoDevices->setCurrentIndex(camera);
        // Exactly one box, the failed connect's.
        QCOMPARE(m_window.Texts(), QStringList{QStringLiteral("Can't connect WebCam")});
        QCOMPARE(mapState, QStringLiteral("IsViewable"));
        QVERIFY(exposed);

        StopTrayHost();
        MinimizeToTrayOnClose = false;
    }
};

int main(int argc, char **argv)
{
    // Runs the test class under the shared window-test startup, with RuntimeFolder::OwnFolder.
    return RunWindowTest<TestWindowManager>(argc, argv, RuntimeFolder::OwnFolder);
}

#include "test_windowmanager.moc"
