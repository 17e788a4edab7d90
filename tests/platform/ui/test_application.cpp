/*
 * Tests the global Application object. A responder installed in init catches every message box in
 * m_boxes, and cleanup removes it. Tests cover exceptions thrown from timers, the title kept on
 * the main form, restore and bring-to-front, and ending on a signal or Terminate. QtTest runs the
 * slots in the order written, and the first slot needs that order. main makes one TApplication for
 * every test and checks that the global is gone once that object is destroyed.
 */
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/sysutils/SysUtils.h"

// Qt headers that name an enumerator "Application" compile after the global.
#include <QAccessible>
#include <QDialog>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <stdexcept>

class ApplicationTest : public QObject
{
    Q_OBJECT

private:
    // Holds each box request that init's responder answered during the current test; init empties
    // it first.
    QList<MessageBoxRequest> m_boxes;

private Q_SLOTS:
    // First, before any other test loads them: the menu bar and the toolbar
    // of the main window are made without the image-format plugins, which
    // the start would otherwise wait for.
    void menuAndToolBarLoadNoImagePlugin()
    {
        QMainWindow window;
        window.menuBar()->addMenu(QStringLiteral("File"));
        window.addToolBar(QStringLiteral("Tools"));
        for (const auto arrow : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton})
            QVERIFY(!window.style()->standardIcon(arrow).pixmap(16).isNull());
        // /proc/self/maps lists every file mapped into the process, so no path with /imageformats/
        // means no image plugin was loaded.
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY(!maps.readAll().contains("/imageformats/"));
    }

    void init()
    {
        m_boxes.clear();
        // Every box is answered with IDOK at once, so no real modal box stops a test.
        SetMessageBoxResponder([this](const MessageBoxRequest &request) {
            m_boxes.append(request);
            return int(IDOK);
        });
        // A clock-like title lets tests show that box captions never take the title.
        Application->SetTitle(QStringLiteral("00:00:05"));
    }

    void cleanup()
    {
        SetMessageBoxResponder({});
    }

    void exceptionFromATimerIsShownAndTheLoopGoesOn_data()
    {
        QTest::addColumn<bool>("frameworkException");
        QTest::addColumn<QString>("shownText");

        QTest::newRow("framework exception") << true << "'x' is not a valid integer value";
        QTest::newRow("foreign exception shows no text") << false << "";
    }

    void exceptionFromATimerIsShownAndTheLoopGoesOn()
    {
        QFETCH(bool, frameworkException);
        QFETCH(QString, shownText);
        QTimer failing;
        failing.setSingleShot(true);
        connect(&failing, &QTimer::timeout, this, [frameworkException] {
            // With frameworkException set, StrToInt throws EConvertError first, so the
            // runtime_error only runs for the other row.
            if (frameworkException)
                StrToInt(QStringLiteral("x"));
            throw std::runtime_error("not shown");
        });
        bool laterTimerFired = false;
        failing.start(0);
        // This later timer fires only if the event loop keeps going after the exception;
        // QTRY_VERIFY processes events until it does.
        QTimer::singleShot(10, this, [&laterTimerFired] { laterTimerFired = true; });

        QTRY_VERIFY(laterTimerFired);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].kind, MessageBoxRequest::Kind::Error);
        // An exception that is not the framework's shows an empty text but still makes an error
        // box.
        QCOMPARE(m_boxes[0].text, shownText);
        // The program's name, not the title's clock.
        QCOMPARE(m_boxes[0].caption, QStringLiteral("Pelorin"));
        QCOMPARE(m_boxes[0].flags, unsigned(MB_OK | MB_ICONERROR));
    }

    void titleIsTheMainWindowsOwnTitle()
    {
        // The title is also readable as the Qt property "Title".
        QCOMPARE(Application->property("Title").toString(), QStringLiteral("00:00:05"));
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Pelorin"));
        // Once a main form is set, Title reads that window's title and SetTitle writes it.
        Application->SetMainForm(&window);
        QCOMPARE(Application->Title(), QStringLiteral("Pelorin"));
        Application->SetTitle(QStringLiteral("00:00:02 Recording"));
        QCOMPARE(window.windowTitle(), QStringLiteral("00:00:02 Recording"));
        QCOMPARE(Application->property("Title").toString(), QStringLiteral("00:00:02 Recording"));
        // Qt would append a display name to every other window's caption.
        QVERIFY(QGuiApplication::applicationDisplayName() != QStringLiteral("00:00:02 Recording"));
        ShowMessage(QStringLiteral("Can't capture image."));
        QCOMPARE(m_boxes.value(0).caption, QStringLiteral("Pelorin"));
        // The main form is cleared before the local window is destroyed at the end of scope.
        Application->SetMainForm(nullptr);
    }

    void restoreBringsBackAMinimizedMainWindow()
    {
        QMainWindow other;
        other.show();
        QMainWindow window;
        Application->SetMainForm(&window);
        window.showMinimized();
        // Minimizing takes effect through window events, so QTRY waits until IsIconic reports it.
        QTRY_VERIFY(Application->IsIconic());
        Application->Restore();
        QTRY_VERIFY(!window.isMinimized());
        QVERIFY(window.isVisible());
        QVERIFY(!Application->IsIconic());
        Application->SetMainForm(nullptr);
    }

    void restoreLeavesAHiddenWindowHidden()
    {
        QMainWindow window;
        window.showMinimized();
        // A window minimized and then hidden must stay hidden through both Restore and
        // BringToFront.
        window.hide();
        Application->Restore();
        Application->BringToFront();
        QVERIFY(!window.isVisible());
    }

    void bringToFrontPicksTheModalDialog()
    {
        QMainWindow window;
        window.show();
        QDialog dialog(&window);
        dialog.setModal(true);
        dialog.show();
        QWidget other;
        // Another window is made active, so BringToFront has to move activation to the modal
        // dialog, not to its parent.
        other.show();
        other.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &other);
        Application->BringToFront();
        QTRY_COMPARE(QApplication::activeWindow(), &dialog);
    }

    void applicationIsTheOneObject()
    {
        QCOMPARE(Application, qobject_cast<TApplication *>(QCoreApplication::instance()));
        // The Qt enumerator named Application must still resolve beside the global of that name.
        QCOMPARE(QAccessible::Application, QAccessible::Role(0x0E));
    }

    void signalEndsRunAndTheModalLoopInIt_data()
    {
        QTest::addColumn<int>("signalNumber");

        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void signalEndsRunAndTheModalLoopInIt()
    {
        QFETCH(int, signalNumber);
        QSignalSpy terminating(Application, &TApplication::Terminating);
        bool dialogEnded = false;
        // This runs inside Run's loop and opens a modal dialog; the signal is raised from the
        // dialog's own nested loop. Run returning 0 with dialogEnded set shows that the signal
        // ended both loops.
        QTimer::singleShot(0, [&dialogEnded, signalNumber] {
            QDialog dialog;
            QTimer::singleShot(0, [signalNumber] { ::raise(signalNumber); });
            dialog.exec();
            dialogEnded = true;
        });
        QTimer giveUp;
        giveUp.setSingleShot(true);
        // After ten seconds the loop is ended with 1, so a signal that was not handled fails the
        // test instead of hanging it.
        connect(&giveUp, &QTimer::timeout, this, [] { QCoreApplication::exit(1); });
        giveUp.start(10000);
        QCOMPARE(Application->Run(), 0);
        QVERIFY(dialogEnded);
        QCOMPARE(terminating.size(), 1);
    }

    // An ending signal handled while the start still makes its windows must
    // end the program once it reaches its event loop.
    void terminateBeforeRunEndsTheNextRunAtOnce()
    {
        QSignalSpy terminating(Application, &TApplication::Terminating);
        // Terminate outside Run emits Terminating at once.
        Application->Terminate();
        QCOMPARE(terminating.size(), 1);
        bool later = false;
        QTimer::singleShot(0, [&later] { later = true; });
        // QTRY_VERIFY processes events, so the pending end is shown to survive ordinary event
        // processing until Run.
        QTRY_VERIFY(later);

        QTimer giveUp;
        giveUp.setSingleShot(true);
        connect(&giveUp, &QTimer::timeout, this, [] { QCoreApplication::exit(1); });
        giveUp.start(10000);
        QCOMPARE(Application->Run(), 0);
        // The give-up timer still running shows that Run returned at once, not through the
        // timeout.
        QVERIFY(giveUp.isActive());
        // Only that one Run.
        QTimer::singleShot(0, [] { QCoreApplication::exit(2); });
        // The second Run ends only through exit(2), so the earlier Terminate was used up by one
        // Run.
        QCOMPARE(Application->Run(), 2);
    }

    // A box that the start asks for after an ending signal was taken does not
    // wait for anyone: the program is on its way out.
    void terminateBeforeRunLeavesLaterBoxesUnshown()
    {
        // Without a responder, MessageBox would open a real box.
        SetMessageBoxResponder({});
        Application->Terminate();
        bool shown = false;
        QTimer closer;
        // The zero-interval timer fires on each pass of the loop and closes any modal widget,
        // recording that one was shown.
        connect(&closer, &QTimer::timeout, this, [&shown] {
            if (QWidget *box = QApplication::activeModalWidget()) {
                shown = true;
                box->close();
            }
        });
        closer.start(0);
        // After Terminate the box answers IDCANCEL without being shown.
        QCOMPARE(MessageBox(QStringLiteral("Schedule is running."), QStringLiteral("Note"), MB_OKCANCEL), int(IDCANCEL));
        QVERIFY(!shown);
        // The Terminate is still pending, so this Run returns 0 at once.
        QCOMPARE(Application->Run(), 0);
    }

    void programFolderHasNoTrailingSlash()
    {
        const QString folder = TApplication::ProgramFolder();
        QVERIFY(!folder.endsWith(u'/'));
        QCOMPARE(folder, QCoreApplication::applicationDirPath());
    }
};

int main(int argc, char **argv)
{
    int result = 0;
    {
        // The application lives in an inner scope, so it is destroyed before the global is
        // checked.
        TApplication application(argc, argv);
        ApplicationTest test;
        // QtTest's crash handler would otherwise catch SIGTERM, SIGINT and
        // SIGHUP before the application object does.
        QList<char *> arguments(argv, argv + argc);
        // qExec takes non-const char pointers, so the extra argument needs a writable array.
        char noCrashHandler[] = "-nocrashhandler";
        arguments.append(noCrashHandler);
        result = QTest::qExec(&test, int(arguments.size()), arguments.data());
    }
    // The global goes with the object.
    return Application ? 1 : result;
}

#include "test_application.moc"
