// The main window as a user meets it: its layout and start states, the close
// paths (to the tray, Exit with and without a recording or a schedule), the
// About box, the file-list host window and the toolbar's captions on a palette
// that changes while the program runs.

#include "app/BuyUnit.h"
#include "app/Program.h"
#include "app/Unit1.h"
#include "library/FileManagerUnit.h"
#include "platform/shell/Shell.h"
#include "platform/tray/TCoolTrayIcon.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/views/ListView.h"
#include "Palettes.h"
#include "WindowTestMain.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// One message box the program asked for, as the responder installed in initTestCase logs it; the
// close and help tests compare both fields with the expected wording.
struct RecordedBox
{
    QString text;
    QString caption;
};

// Runs `action` and tells whether the program asked to end.
bool EndsProgram(const std::function<void()> &action)
{
    // The spy is attached before `action` runs, so a Terminating emitted inside the action is
    // counted. Only exactly one emission counts as ending; zero or two both give false.
    QSignalSpy terminating(Application, &TApplication::Terminating);
    action();
    return terminating.count() == 1;
}

// How a toolbar button's caption comes out: the shade behind it and the shade
// of its pixel farthest from that.
struct DrawnCaption
{
    // Gray levels from 0 to 255, as qGray gives them.
    int background = 0;
    int text = 0;
};

// Takes the most common gray in a strip along the bottom of the button as the background, then the
// gray farthest from it as the text. Example: shades {240: 700 pixels, 30: 60, 200: 24} give
// background 240 and text 30, because |30−240| = 210 beats |200−240| = 40. Blended edge pixels
// therefore never stand in for the glyphs.
DrawnCaption CaptionOf(QToolButton *button)
{
    constexpr int kCaptionHeight = 14;
    constexpr int kButtonWidth = 56; // the part left of a drop-down arrow
    const QImage drawn = button->grab().toImage();
    // The strip is the bottom kCaptionHeight rows, from x 0 to 55; for a button 60 pixels tall
    // that is rows 46 through 59.
    const QRect caption(0, button->height() - kCaptionHeight, kButtonWidth, kCaptionHeight);
    QHash<int, int> shades;
    for (int y = caption.top(); y <= caption.bottom(); ++y)
        for (int x = caption.left(); x <= caption.right(); ++x)
            ++shades[qGray(drawn.pixel(x, y))];
    DrawnCaption result;
    // Only a strictly larger count replaces the leader, so a tie goes to whichever shade the QHash
    // visits first, and that order is unspecified.
    int mostFrequent = 0;
    for (auto shade = shades.cbegin(); shade != shades.cend(); ++shade)
        if (shade.value() > mostFrequent) {
            mostFrequent = shade.value();
            result.background = shade.key();
        }
    // Starting the text at the background means a strip of one shade reports text equal to
    // background.
    result.text = result.background;
    for (auto shade = shades.cbegin(); shade != shades.cend(); ++shade)
        if (std::abs(shade.key() - result.background) > std::abs(result.text - result.background))
            result.text = shade.key();
    return result;
}

} // namespace

// Slots run in declaration order against the one set of forms made in initTestCase, so window
// state left by one test carries into the next. ResetCloseState undoes what the close tests
// change.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Its path goes into Config.ini as FileDir, so the save folder the program makes lies under it
    // and is removed with this object.
    QTemporaryDir m_saveFolder;
    // Every box shown since the last clear, in order.
    QList<RecordedBox> m_boxes;
    // What the responder answers to each box. Tests that change it set it back to IDOK at their
    // end, so later tests get OK.
    int m_answer = IDOK;

    // A failed open records the failure and returns from this helper only; initTestCase then goes
    // on.
    void WriteConfig(const QByteArray &contents)
    {
        QFile config(TApplication::ProgramFolder() + QStringLiteral("/Config.ini"));
        QVERIFY(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write(contents);
    }

    // Sets back the globals the close paths read: no exit asked, closing goes to the tray, no
    // recording, and the schedule panel hidden. It also shows the window again, since an earlier
    // close may have left it hidden.
    void ResetCloseState()
    {
        ExitRequested = false;
        MinimizeToTrayOnClose = true;
        CurrentRecordingFile.clear();
        Form1->Panel11->hide();
        m_boxes.clear();
        if (!Form1->isVisible())
            Form1->show();
    }

private Q_SLOTS:
    // The config and the box responder must both be in place before CreateForms. The form reads
    // FileDir and ViewStyle at creation, and any box shown then is logged and answered instead of
    // waiting.
    void initTestCase()
    {
        QVERIFY(m_saveFolder.isValid());
        // readsSaveFolderAndViewStyle expects ViewStyle=1 to come out as the icon view, with
        // Thumbnails checked.
        WriteConfig("[Other]\nFileDir=" + m_saveFolder.path().toUtf8() + "/Pelorin\nViewStyle=1\nAutoConnect=0\n");
        SetMessageBoxResponder([this](const MessageBoxRequest &request) {
            m_boxes.append({request.text, request.caption});
            return m_answer;
        });
        CreateForms();
        // As the file above says; the window must start without a camera.
        AutoConnectOnStart = false;
        Form1->PlaceOnFirstShow();
        Form1->show();
        // Later tests grab pixels, move the window and send keys, and all of this needs it
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }

    void cleanupTestCase()
    {
        // Only Config.ini is removed here; the save folder goes with m_saveFolder.
        QFile::remove(TApplication::ProgramFolder() + QStringLiteral("/Config.ini"));
    }

    void createsEveryWindowInOrder()
    {
        // All three forms must exist after CreateForms; the file manager starting hidden is what
        // the Enter test relies on.
        QVERIFY(Form1 && BuyForm && FileManagerForm);
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Pelorin"));
        QCOMPARE(BuyForm->windowTitle(), QStringLiteral("About Pelorin"));
        QVERIFY(!FileManagerForm->isVisible());
    }

    void readsSaveFolderAndViewStyle()
    {
        // FileDir from the config; the test also expects the program to have created the folder.
        const QString folder = m_saveFolder.path() + QStringLiteral("/Pelorin");
        QCOMPARE(SaveFolder, folder);
        QVERIFY(QDir(folder).exists());
        QCOMPARE(Form1->Edit1->text(), folder);
        QCOMPARE(Form1->ListView1->ViewStyle(), TViewStyle::vsIcon);
        QVERIFY(Form1->Thumbnails1->isChecked());
        QVERIFY(!Form1->Details1->isChecked());
    }

    void layoutAtStart()
    {
        QCOMPARE(Form1->centralWidget()->width(), 650);
        QStringList toolBar;
        // An action with no tool button, a separator, is written as "|", so one list comparison
        // checks both order and captions.
        for (QAction *action : Form1->ToolBar1->actions()) {
            auto *button = qobject_cast<QToolButton *>(Form1->ToolBar1->widgetForAction(action));
            toolBar << (button ? button->text() : QStringLiteral("|"));
        }
        QCOMPARE(toolBar, QStringList({"Connect", "|", "Record", "Pause", "Stop", "Snapshot", "|", "Settings",
                                       "Keybord", "Schedule"}));
        QVERIFY(Form1->Image1->isVisible());
        QVERIFY(!Form1->Panel2->isVisible());
        QVERIFY(!Form1->Panel4->isVisible());
        QVERIFY(!Form1->Panel5->isVisible());
        QCOMPARE(Form1->SpeedButton1->text(), QStringLiteral("   Files Manager"));
        QCOMPARE(Form1->Panel6->height(), 30);
        QCOMPARE(Form1->Panel6->Tag, 168);
        QVERIFY(!Form1->ListView1->isVisible());
        QCOMPARE(Form1->ListView1->ColumnWidth(1), 0);
        QVERIFY(Form1->Rectangle->isChecked());
        QVERIFY(!Form1->Ellipse->isChecked());
        // Rectangle and Ellipse act as an exclusive pair; triggering Rectangle again restores the
        // start state for later tests.
        Form1->Ellipse->trigger();
        QVERIFY(!Form1->Rectangle->isChecked());
        Form1->Rectangle->trigger();
    }

    void unfoldingTheFilePanelGrowsTheWindow()
    {
        // The height is read first, so the check holds whatever size placement chose; QTRY_COMPARE
        // polls the event loop, so a resize that lands later still counts.
        const int foldedHeight = Form1->height();
        Form1->SpeedButton1->click();
        QTRY_COMPARE(Form1->height(), foldedHeight + 138);
        QVERIFY(Form1->ListView1->isVisible());
        Form1->SpeedButton1->click();
        QTRY_COMPARE(Form1->height(), foldedHeight);
        QVERIFY(!Form1->ListView1->isVisible());
    }

    // Each row names a control and whether it is enabled before any camera connects: the menu,
    // help and tray items are on, and the capture actions are off.
    void enabledStatesAtStart_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("enabled");
        const QList<QPair<QString, bool>> states = {
            {"ToolButton1", true},   {"Connect1", true},      {"Exit1", true},          {"Help2", true},
            {"SubmitQuestion1", true}, {"HomePage1", true},   {"OtherProducts1", true}, {"About1", true},
            {"Record1", true},       {"ShowWindow", true},    {"Exit2", true},          {"SpeedButton16", true},
            {"ToolButton4", false},  {"ToolButton13", false}, {"ToolButton9", false},   {"ToolButton3", false},
            {"ToolButton11", false}, {"ToolButton14", false}, {"ToolButton8", false},   {"Recorder1", false},
            {"Pause1", false},       {"Stop1", false},        {"Snapshot1", false},     {"VideoSettings1", false},
            {"ImageSettings1", false}, {"SizeSettings1", false}, {"Keybord1", false},   {"Schedule1", false},
            {"Pause2", false},       {"Stop2", false},
        };
        // The row is named after the control, so a failure names it.
        for (const auto &[control, enabled] : states)
            QTest::newRow(qPrintable(control)) << control << enabled;
    }

    void enabledStatesAtStart()
    {
        QFETCH(QString, control);
        QFETCH(bool, enabled);
        // Reading "enabled" through the property system works for actions and widgets alike.
        const QHash<QString, QObject *> controls = {
            {"ToolButton1", Form1->ToolButton1}, {"Connect1", Form1->Connect1}, {"Exit1", Form1->Exit1},
            {"Help2", Form1->Help2}, {"SubmitQuestion1", Form1->SubmitQuestion1}, {"HomePage1", Form1->HomePage1},
            {"OtherProducts1", Form1->OtherProducts1}, {"About1", Form1->About1}, {"Record1", Form1->Record1},
            {"ShowWindow", Form1->ShowWindow}, {"Exit2", Form1->Exit2}, {"SpeedButton16", Form1->SpeedButton16},
            {"ToolButton4", Form1->ToolButton4}, {"ToolButton13", Form1->ToolButton13},
            {"ToolButton9", Form1->ToolButton9}, {"ToolButton3", Form1->ToolButton3},
            {"ToolButton11", Form1->ToolButton11}, {"ToolButton14", Form1->ToolButton14},
            {"ToolButton8", Form1->ToolButton8}, {"Recorder1", Form1->Recorder1}, {"Pause1", Form1->Pause1},
            {"Stop1", Form1->Stop1}, {"Snapshot1", Form1->Snapshot1}, {"VideoSettings1", Form1->VideoSettings1},
            {"ImageSettings1", Form1->ImageSettings1}, {"SizeSettings1", Form1->SizeSettings1},
            {"Keybord1", Form1->Keybord1}, {"Schedule1", Form1->Schedule1}, {"Pause2", Form1->Pause2},
            {"Stop2", Form1->Stop2},
        };
        // An unknown name gives null, which fails the QVERIFY below.
        QObject *object = controls.value(control);
        QVERIFY(object);
        QCOMPARE(object->property("enabled").toBool(), enabled);
    }

    void trayIconFromCreation()
    {
        QVERIFY(TrayIcon);
        QVERIFY(TrayIcon->IconVisible());
        QCOMPARE(TrayIcon->IconIndex(), 4);
        QCOMPARE(TrayIcon->Hint(), QStringLiteral("Click here to show\nPelorin window"));
        // This compares pointers: the tray uses the window's own PopupMenu7 object.
        QCOMPARE(TrayIcon->PopupMenu(), Form1->PopupMenu7);
    }

    // Offscreen there is no notification area: closing minimises instead.
    void closeMinimisesWithoutNotificationArea()
    {
        // ResetCloseState turns on closing to the tray; offscreen, the close is expected to
        // minimise without ending the program or asking anything.
        ResetCloseState();
        QVERIFY(!EndsProgram([] { Form1->close(); }));
        QVERIFY(Form1->isVisible());
        QVERIFY(Form1->isMinimized());
        QVERIFY(m_boxes.isEmpty());
        // Restored so the next test starts from a normal window.
        Form1->showNormal();
    }

    void showWindowBringsAHiddenWindowBack()
    {
        ResetCloseState();
        // Saved so the test can check the window comes back where it was.
        const QPoint placeBefore = Form1->pos();
        Form1->hide();
        // The double-click is expected to invert SortAscending[1] as well; comparing with the
        // saved value keeps the check independent of its start.
        const bool ascendingBefore = SortAscending[1];
        TrayIcon->OnDblClick();
        QVERIFY(Form1->isVisible());
        QCOMPARE(Form1->pos(), placeBefore);
        QCOMPARE(SortAscending[1], !ascendingBefore);
    }

    void closeWithoutTrayEndsWithoutQuestion()
    {
        ResetCloseState();
        // With tray closing off and nothing recording, a plain close ends the program with no
        // question.
        MinimizeToTrayOnClose = false;
        QVERIFY(EndsProgram([] { Form1->close(); }));
        QVERIFY(m_boxes.isEmpty());
    }

    // Each row gives the answer to the box and whether Exit then ends: OK ends, Cancel keeps the
    // program.
    void exitWhileRecording_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("ends");
        QTest::newRow("OK stops and ends") << int(IDOK) << true;
        QTest::newRow("Cancel keeps it") << int(IDCANCEL) << false;
    }

    void exitWhileRecording()
    {
        QFETCH(int, answer);
        QFETCH(bool, ends);
        ResetCloseState();
        // A non-empty CurrentRecordingFile is what makes Exit ask first; the file itself is never
        // created.
        CurrentRecordingFile = SaveFolder + QStringLiteral("/Videoclip1.avi");
        m_answer = answer;
        QCOMPARE(EndsProgram([] { Form1->Exit1Click(); }), ends);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("The webcam is recording video now.\n\nDo you want to Stop it?"));
        QCOMPARE(m_boxes[0].caption, QStringLiteral("Note"));
        // After OK the window is expected hidden, after Cancel still shown.
        QCOMPARE(Form1->isVisible(), !ends);
        m_answer = IDOK;
    }

    void exitWithScheduleRunning_data()
    {
        // Reuses the same two rows: OK ends, Cancel keeps.
        exitWhileRecording_data();
    }

    void exitWithScheduleRunning()
    {
        QFETCH(int, answer);
        QFETCH(bool, ends);
        ResetCloseState();
        // A visible Panel11 is what makes Exit treat the schedule as running; ResetCloseState
        // hides it again.
        Form1->Panel11->setVisible(true);
        m_answer = answer;
        QCOMPARE(EndsProgram([] { Form1->Exit1Click(); }), ends);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("Schedule is running.\n\nDo you want to stop it and Exit now?"));
        m_answer = IDOK;
    }

    // After a cancelled Exit, the next close must not slip off to the tray: it asks again, which
    // makes two boxes, and the window stays.
    void exitCancelledKeepsAskingInsteadOfHiding()
    {
        ResetCloseState();
        CurrentRecordingFile = SaveFolder + QStringLiteral("/Videoclip1.avi");
        m_answer = IDCANCEL;
        QVERIFY(!EndsProgram([] { Form1->Exit1Click(); }));
        QVERIFY(!EndsProgram([] { Form1->close(); }));
        QCOMPARE(m_boxes.size(), 2);
        QVERIFY(Form1->isVisible());
        m_answer = IDOK;
    }

    void aboutBoxClosesWithOkAndEscape_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Space on OK") << false;
        QTest::newRow("Escape while OK has the focus") << true;
    }

    // Triggering About returns only once the box has closed, so the key press is queued with a
    // zero timer to run inside the box's own loop.
    void aboutBoxClosesWithOkAndEscape()
    {
        QFETCH(bool, escape);
        bool shown = false;
        // `shown` holds only if the box was up and OK took the focus within 2 s; the key is sent
        // to OK in either case.
        QTimer::singleShot(0, [escape, &shown] {
            shown = BuyForm->isVisible()
                    && QTest::qWaitFor([] { return BuyForm->focusWidget() == BuyForm->Button1; }, 2000);
            QTest::keyClick(BuyForm->Button1, escape ? Qt::Key_Escape : Qt::Key_Space);
        });
        Form1->About1->trigger();
        QVERIFY(shown);
        QVERIFY(!BuyForm->isVisible());
        // The labels are read after closing, since the form object remains.
        QCOMPARE(BuyForm->Label1->text(), QStringLiteral("Pelorin"));
        QCOMPARE(BuyForm->Label2->text(), QStringLiteral("Version 4.1"));
        QVERIFY(!BuyForm->Image1->pixmap().isNull());
    }

    void helpMenuHandsItsTargetsToTheDesktop_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QUrl>("target");
        // Each row pairs a help menu item with the URL it should hand to the shell.
        QTest::newRow("Help") << "Help2"
                              << QUrl::fromLocalFile(TApplication::ProgramFolder() + QStringLiteral("/Help/index.htm"));
        QTest::newRow("Submit Question") << "SubmitQuestion1" << QUrl(QStringLiteral("mailto:support@quenvar.com?subject=Pelorin"));
        QTest::newRow("Pelorin Website") << "HomePage1" << QUrl(QStringLiteral("https://www.quenvar.com/pelorin/"));
        QTest::newRow("Quenvar Other Products") << "OtherProducts1" << QUrl(QStringLiteral("https://www.quenvar.com/"));
    }

    void helpMenuHandsItsTargetsToTheDesktop()
    {
        QFETCH(QString, item);
        QFETCH(QUrl, target);
        QList<QUrl> opened;
        // The desktop has nothing to take it: the program says nothing either.
        SetShellRecorder([&opened](const QUrl &url) {
            opened.append(url);
            return false;
        });
        const QHash<QString, QAction *> items = {{"Help2", Form1->Help2}, {"SubmitQuestion1", Form1->SubmitQuestion1},
                                                 {"HomePage1", Form1->HomePage1}, {"OtherProducts1", Form1->OtherProducts1}};
        m_boxes.clear();
        items.value(item)->trigger();
        // Cleared right after the trigger, so the recorder does not outlive this row.
        SetShellRecorder({});
        QCOMPARE(opened, QList<QUrl>({target}));
        QVERIFY(m_boxes.isEmpty());
    }

    void enterOnHiddenButtonOpensHostWindowWhichFollowsMoves()
    {
        ResetCloseState();
        // Button1 must hold the focus for the key clicks to reach it; QTRY waits for activation
        // and focus to settle.
        Form1->activateWindow();
        QTRY_VERIFY(Form1->isActiveWindow());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(Form1->Button1));
        // The host is hidden before each key, so Return, Enter and Space are each shown to open it
        // on their own.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            FileManagerForm->hide();
            QTest::keyClick(Form1->Button1, key);
            QTRY_VERIFY2(FileManagerForm->isVisible(), qPrintable(QKeySequence(key).toString()));
        }
        QCOMPARE(FileManagerForm->windowTitle(), QStringLiteral("FileManagerForm"));
        QCOMPARE(FileManagerForm->size(), QSize(581, 419));

        // The host is expected to follow, 100 pixels up and left of the main window. A main window
        // at (x, y) moved by (40, 30) puts the host at (x−60, y−70).
        Form1->move(Form1->pos() + QPoint(40, 30));
        QTRY_COMPARE(FileManagerForm->pos(), Form1->pos() - QPoint(100, 100));

        // Once hidden, the host must stay where it was, even when the main window dispatches an
        // end-of-move message.
        FileManagerForm->hide();
        const QPoint hostPlace = FileManagerForm->pos();
        Form1->move(Form1->pos() + QPoint(20, 20));
        TMessage endOfMove;
        endOfMove.Msg = WM_EXITSIZEMOVE;
        Form1->Dispatch(endOfMove);
        QCOMPARE(FileManagerForm->pos(), hostPlace);
    }

    // The desktop turns dark and light again while the window is up: every
    // caption is drawn in the palette's button text, enabled or not.
    void toolBarCaptionsFollowThePalette()
    {
        // The start palette is the second pass of the loop, so the window ends on it again.
        const QPalette light = QApplication::palette();
        QList<QToolButton *> buttons;
        for (QAction *action : Form1->ToolBar1->actions())
            if (auto *button = qobject_cast<QToolButton *>(Form1->ToolBar1->widgetForAction(action)))
                buttons << button;
        // Saved so the buttons can be put back after the loop turns each one on and off.
        QHash<QToolButton *, bool> enabledBefore;
        for (QToolButton *button : buttons)
            enabledBefore[button] = button->isEnabled();

        for (const auto &[name, palette] : {std::pair{"dark", DarkPalette()}, std::pair{"light", light}}) {
            QApplication::setPalette(palette);
            // Waits until the window has taken up the new palette before any grab.
            QTRY_COMPARE(Form1->palette().color(QPalette::Window), palette.color(QPalette::Window));
            for (const bool enabled : {true, false}) {
                const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
                // Enabled buttons are expected in the Active group's ButtonText, disabled ones in
                // the Disabled group's.
                const int expected = qGray(palette.color(group, QPalette::ButtonText).rgb());
                for (QToolButton *button : buttons) {
                    button->setEnabled(enabled);
                    const DrawnCaption caption = CaptionOf(button);
                    // Allows up to 40 gray levels between the farthest caption pixel and the
                    // palette's ButtonText.
                    QVERIFY2(std::abs(caption.text - expected) <= 40,
                             qPrintable(QStringLiteral("%1 palette, %2 \"%3\": text %4 on %5, expected %6")
                                            .arg(QLatin1String(name), enabled ? "enabled" : "disabled",
                                                 button->text())
                                            .arg(caption.text)
                                            .arg(caption.background)
                                            .arg(expected)));
                }
            }
        }
        for (QToolButton *button : buttons)
            button->setEnabled(enabledBefore.value(button));
    }
};

int main(int argc, char **argv)
{
    // The value RunWindowTest returns after running the TestMainWindow slots becomes the process
    // exit code.
    return RunWindowTest<TestMainWindow>(argc, argv);
}

#include "test_mainwindow.moc"
