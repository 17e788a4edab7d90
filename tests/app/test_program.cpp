// The program as a real process: a second start hands over to the running
// copy and ends at once; a copy that died leaves nothing in the way; a logout
// or Ctrl-C ends it cleanly and finishes a running recording, and so does the
// loss of its display.

#include "app/Program.h"
#include "app/Unit1.h"
#include "platform/ui/Application.h"
#include "platform/capture/CaptureTestSupport.h"
#include "platform/capture/PrivateSoundServer.h"
#include "platform/capture/WaitBudgets.h"
#include "platform/ui/WindowClass.h"
#include "TestSlowdown.h"
#include "WindowTestMain.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

const QString kProgram = QStringLiteral(PELORIN_PROGRAM_FOLDER "/pelorin");
const QString kRecordingProgram = QStringLiteral(PELORIN_RECORDING_EXIT);
const QString kClassName = QString::fromLatin1(kMainWindowClassName);

// A runtime folder of its own for the programs started while it lives, so
// that they do not meet this test process's own listener.
class OwnRuntimeFolder
{
public:
    OwnRuntimeFolder() : m_previous(qgetenv("XDG_RUNTIME_DIR"))
    {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_folder.path()));
    }
    ~OwnRuntimeFolder() { qputenv("XDG_RUNTIME_DIR", m_previous); }

private:
    QTemporaryDir m_folder;
    QByteArray m_previous;
};

// A program folder as the program is shipped: the hook library and the
// HotKey.ini that gives the four actions their keys, so the hook runs.
class ShippedProgramFolder
{
public:
    ShippedProgramFolder()
    {
        const QString shipped = QStringLiteral(PELORIN_PROGRAM_FOLDER);
        m_ready = QFile::link(shipped + QStringLiteral("/libqHook.so"), m_folder.filePath(QStringLiteral("libqHook.so")))
                  && QFile::copy(shipped + QStringLiteral("/HotKey.ini"), m_folder.filePath(QStringLiteral("HotKey.ini")));
    }
    bool IsReady() const { return m_ready; }
    bool Write(const QString &name, const QByteArray &contents)
    {
        QFile file(m_folder.filePath(name));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
    }
    QString Path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
    bool m_ready = false;
};

// The environment of a program started by the test, offscreen unless an X
// server of the test's serves it.
QProcessEnvironment ProgramEnvironment(const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

bool HasLoaded(const QProcess &process, const QByteArray &library)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(process.processId()));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// A process held stopped while this lives; none for 0.
class HeldStopped
{
public:
    explicit HeldStopped(pid_t process) : m_process(process)
    {
        if (m_process > 0)
            ::kill(m_process, SIGSTOP);
    }
    ~HeldStopped()
    {
        if (m_process > 0)
            ::kill(m_process, SIGCONT);
    }
    HeldStopped(const HeldStopped &) = delete;
    HeldStopped &operator=(const HeldStopped &) = delete;

private:
    pid_t m_process;
};

bool EndedWithZero(QProcess &process)
{
    return (process.state() == QProcess::NotRunning || process.waitForFinished(20000))
           && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

// An X server of the test's own, to be killed under the program, with a
// window manager on it when asked.
class OwnXServer
{
public:
    // The window manager goes on a while after its server died.
    ~OwnXServer()
    {
        m_windowManager.kill();
        m_windowManager.waitForFinished(5000);
    }

    bool Start()
    {
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                                QStringLiteral("-screen"), QStringLiteral("0"),
                                                QStringLiteral("1024x768x24")});
        QByteArray number;
        if (!QTest::qWaitFor([&] { return (number += m_server.readAllStandardOutput()).contains('\n'); }, 20000))
            return false;
        m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
        return true;
    }

    // openbox, once it has taken the screen.
    bool StartWindowManager()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        Serve(environment);
        m_windowManager.setProcessEnvironment(environment);
        m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        return m_windowManager.waitForStarted(10000) && QTest::qWaitFor([this] { return IsManaged(); }, 10000);
    }

    // Makes the programs started with `environment` its clients.
    void Serve(QProcessEnvironment &environment) const
    {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        // A sanitized build's leak check knows what the dead server leaves behind.
        const QString killedServerLeaks = environment.value(QStringLiteral("PELORIN_X_SERVER_KILLED_LSAN_OPTIONS"));
        if (!killedServerLeaks.isEmpty())
            environment.insert(QStringLiteral("LSAN_OPTIONS"), killedServerLeaks);
    }

    bool Kill()
    {
        m_server.kill();
        return m_server.waitForFinished(10000);
    }

private:
    bool IsManaged() const
    {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-display"), m_display, QStringLiteral("-root"),
                                              QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        return xprop.waitForFinished(5000) && xprop.readAllStandardOutput().contains("window id");
    }

    QProcess m_server;
    QProcess m_windowManager;
    QString m_display;
};

// The program that records, with a runtime folder, a program folder as
// shipped and a folder for its recording of its own.
struct RecordingRun
{
    RecordingRun(const QString &home, const QString &fileName)
        : path(files.filePath(fileName)), environment(ProgramEnvironment(home))
    {
        environment.insert(QStringLiteral("PELORIN_TEST_RECORDING"), path);
        environment.insert(QStringLiteral("PELORIN_TEST_DEVICES"), QStringLiteral("1"));
        environment.insert(QStringLiteral("PELORIN_TEST_PROGRAM_FOLDER"), programFolder.Path());
    }

    // First, so that the environment names it.
    const OwnRuntimeFolder runtime;
    ShippedProgramFolder programFolder;
    QTemporaryDir files;
    const QString path;
    QProcessEnvironment environment;
    QProcess program;
    // What the program wrote to its standard output so far.
    QByteArray output;
    QElapsedTimer recorded;
};

} // namespace

class TestProgram : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

    QProcessEnvironment ProgramEnvironment() const { return ::ProgramEnvironment(m_home.path()); }

    // Starts the program and tells how it ended; -1 when it still runs after `waitMs`.
    int RunSecondStart(int waitMs)
    {
        QProcess second;
        second.setProcessEnvironment(ProgramEnvironment());
        second.start(kProgram, {});
        if (!second.waitForFinished(waitMs)) {
            second.kill();
            second.waitForFinished();
            return -1;
        }
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -2;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(QFile::exists(kProgram));
    }

    void secondStartRestoresTheMinimizedFirstCopy()
    {
        CreateForms();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QVERIFY(FindWindowClass(QString::fromLatin1(kMainWindowClassName)));
        Form1->showMinimized();
        QTRY_VERIFY(Form1->isMinimized());

        // The second copy ends as soon as it has handed over, however long its
        // own start took.
        QProcess second;
        second.setProcessEnvironment(ProgramEnvironment());
        second.start(kProgram, {});
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->isMinimized(), 10000);
        QElapsedTimer handedOver;
        handedOver.start();
        // It may have ended already, which waitForFinished counts as a failure.
        QVERIFY(second.state() == QProcess::NotRunning || second.waitForFinished(5000));
        QVERIFY2(handedOver.elapsed() < Slowed(1000), qPrintable(QString::number(handedOver.elapsed())));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(Form1->isVisible());
    }

    // Offscreen there is no notification area, so no icon to bring it back.
    void secondStartBringsBackAHiddenWindowWithNoIconToClick()
    {
        Form1->hide();
        QCOMPARE(RunSecondStart(5000), 0);
        QTRY_VERIFY(Form1->isVisible());
    }

    void killedCopyDoesNotBlockTheNextStart()
    {
        const OwnRuntimeFolder runtime;
        const QString &className = kClassName;
        QVERIFY(!FindWindowClass(className));

        QProcess first;
        first.setProcessEnvironment(ProgramEnvironment());
        first.start(kProgram, {});
        QTRY_VERIFY_WITH_TIMEOUT(FindWindowClass(className), 10000);
        first.kill();
        QVERIFY(first.waitForFinished());
        QVERIFY(QFile::exists(WindowClassSocketPath(className)));
        QVERIFY(!FindWindowClass(className));

        QProcess next;
        next.setProcessEnvironment(ProgramEnvironment());
        next.start(kProgram, {});
        QTRY_VERIFY_WITH_TIMEOUT(FindWindowClass(className), 10000);
        QCOMPARE(next.state(), QProcess::Running);

        QCOMPARE(RunSecondStart(5000), 0);
        QCOMPARE(next.state(), QProcess::Running);
        next.kill();
        next.waitForFinished();
    }

    void programEndsCleanlyOnSignal_data()
    {
        QTest::addColumn<int>("signalNumber");

        QTest::newRow("SIGTERM (shutdown)") << SIGTERM;
        QTest::newRow("SIGINT (Ctrl-C)") << SIGINT;
        QTest::newRow("SIGHUP (logout)") << SIGHUP;
    }

    void programEndsCleanlyOnSignal()
    {
        QFETCH(int, signalNumber);
        const OwnRuntimeFolder runtime;
        QProcess program;
        program.setProcessEnvironment(ProgramEnvironment());
        program.start(kProgram, {});
        QTRY_VERIFY_WITH_TIMEOUT(FindWindowClass(kClassName), 10000);
        QVERIFY(::kill(pid_t(program.processId()), signalNumber) == 0);
        QVERIFY2(EndedWithZero(program), qPrintable(program.readAllStandardError()));
        QVERIFY(!FindWindowClass(kClassName));
    }

    void recordingSurvivesTheEndOfTheProgram_data()
    {
        // An ending signal, or 0 for the X server killed under the program.
        QTest::addColumn<int>("ending");
        QTest::addColumn<QString>("fileName");
        // A settings file written into the program folder, and the box it
        // raises at the start, open when the program is asked to end.
        QTest::addColumn<QString>("settingsFile");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("box");
        // Recorded from a sound server that stops answering just before the end.
        QTest::addColumn<bool>("soundServerHangs");

        const QString avi = QStringLiteral("Videoclip1.avi");
        QTest::newRow("SIGTERM") << SIGTERM << avi << QString() << QByteArray() << QString() << false;
        QTest::newRow("X server killed, AVI") << 0 << avi << QString() << QByteArray() << QString() << false;
        QTest::newRow("X server killed, WMV") << 0 << QStringLiteral("Videoclip1.wmv") << QString() << QByteArray()
                                              << QString() << false;
        QTest::newRow("SIGTERM under the Config.ini box")
            << SIGTERM << avi << QStringLiteral("Config.ini") << QByteArray("[audio]\ncapture=1\n[Other]\nDevice=abc\n")
            << QStringLiteral("'abc' is not a valid integer value") << false;
        QTest::newRow("SIGHUP under the HotKey.ini box")
            << SIGHUP << avi << QStringLiteral("HotKey.ini") << QByteArray("[HotKey]\nCount=4\nHotKey0=x\nCASKey0=Ctrl\n")
            << QStringLiteral("'Ctrl' is not a valid integer value") << false;
        QTest::newRow("SIGTERM, sound server hangs") << SIGTERM << avi << QString() << QByteArray() << QString() << true;
        QTest::newRow("X server killed, sound server hangs")
            << 0 << avi << QString() << QByteArray() << QString() << true;
    }

    // The main window's capture component records while the program gets an
    // ending signal, also under a box of its start, or while its X server dies
    // under its window, the picture's own connection and the hook's: the file
    // plays to that moment, and the program ends as it always does. A sound
    // server that hangs holds each of the program's stops of its sources (the
    // level meter's, the camera's) at most for its budget.
    void recordingSurvivesTheEndOfTheProgram()
    {
        QFETCH(int, ending);
        QFETCH(QString, fileName);
        QFETCH(QString, settingsFile);
        QFETCH(QByteArray, settings);
        QFETCH(QString, box);
        QFETCH(bool, soundServerHangs);
        const bool displayLost = ending == 0;
        PrivateSoundServer soundServer;
        const pid_t soundServerProcess = soundServerHangs && soundServer.Start() ? soundServer.ServingProcess() : 0;
        QVERIFY(!soundServerHangs || soundServerProcess > 0);
        RecordingRun run(m_home.path(), fileName);
        QVERIFY(run.programFolder.IsReady());
        if (!settingsFile.isEmpty())
            QVERIFY(run.programFolder.Write(settingsFile, settings));
        if (soundServerHangs) {
            run.environment.insert(QStringLiteral("PULSE_SERVER"), soundServer.Address());
            run.environment.insert(QStringLiteral("PELORIN_TEST_MICROPHONE"), QStringLiteral("Monitor of Null Output"));
        }
        OwnXServer server;
        if (displayLost) {
            QVERIFY(server.Start());
            server.Serve(run.environment);
        }
        StartRecording(run);
        if (QTest::currentTestFailed())
            return;
        if (box.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(HasLoaded(run.program, "libqHook.so"), 10000);
        } else {
            const QByteArray boxLine = "box: " + box.toUtf8() + '\n';
            QTRY_COMPARE_WITH_TIMEOUT(run.output += run.program.readAllStandardOutput(), "recording\n" + boxLine,
                                      20000);
        }
        RunFor(3000);
        const double seconds = run.recorded.elapsed() / 1000.0;
        const HeldStopped hungSoundServer(soundServerProcess);
        QElapsedTimer ended;
        ended.start();
        if (displayLost)
            QVERIFY(server.Kill());
        else
            QVERIFY(::kill(pid_t(run.program.processId()), ending) == 0);
        // An ordinary end takes a fraction of a second; what it may wait for
        // at most is the end of the file and a stop of each of two sources.
        const qint64 endingBound = capture::kFileEndBudgetMs + 2 * capture::kDeviceStopBudgetMs + 2000;
        run.program.waitForFinished(int(Slowed(endingBound)));
        QVERIFY2(ended.elapsed() < Slowed(endingBound), qPrintable(QString::number(ended.elapsed())));
        VerifyEndedWithTheRecording(run, seconds);
    }

    void lostDisplayUnderAModalWindowEndsAsASignalDoes_data()
    {
        QTest::addColumn<QString>("fileName");
        // What the test program opens over the main window, and its title.
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("title");
        // How long the program's own watch waits before it acts on the loss.
        QTest::addColumn<int>("watchDelayMs");

        // Longer than the whole row: the toolkit's own reader of the
        // connection always finds the loss first.
        constexpr int toolkitFirst = 120000;
        const QString avi = QStringLiteral("Videoclip1.avi");
        const QString wmv = QStringLiteral("Videoclip1.wmv");
        const QString stopBox = QStringLiteral("exit");
        const QString about = QStringLiteral("about");
        QTest::newRow("toolkit first, Stop box, AVI") << avi << stopBox << QStringLiteral("Note") << toolkitFirst;
        QTest::newRow("toolkit first, Stop box, WMV") << wmv << stopBox << QStringLiteral("Note") << toolkitFirst;
        QTest::newRow("toolkit first, About, AVI") << avi << about << QStringLiteral("About Pelorin") << toolkitFirst;
        QTest::newRow("toolkit first, About, WMV") << wmv << about << QStringLiteral("About Pelorin") << toolkitFirst;
        QTest::newRow("watch first, Stop box, AVI") << avi << stopBox << QStringLiteral("Note") << 0;
    }

    // The X server dies while a modal window of the program waits in an event
    // loop of its own over a running recording, under a window manager and
    // with the hook running: whatever part of the program notices the loss
    // first, the recording is finished and the program ends as on SIGTERM.
    void lostDisplayUnderAModalWindowEndsAsASignalDoes()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, open);
        QFETCH(QString, title);
        QFETCH(int, watchDelayMs);
        RecordingRun run(m_home.path(), fileName);
        QVERIFY(run.programFolder.IsReady());
        run.environment.insert(QStringLiteral("PELORIN_TEST_OPEN"), open);
        run.environment.insert(QStringLiteral("PELORIN_TEST_DISPLAY_WATCH_DELAY_MS"), QString::number(watchDelayMs));
        OwnXServer server;
        QVERIFY(server.Start());
        QVERIFY(server.StartWindowManager());
        server.Serve(run.environment);
        StartRecording(run);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(HasLoaded(run.program, "libqHook.so"), 10000);
        const QByteArray openLine = "open: " + title.toUtf8() + '\n';
        QTRY_VERIFY_WITH_TIMEOUT((run.output += run.program.readAllStandardOutput()).contains(openLine), 20000);
        RunFor(2000);
        const double seconds = run.recorded.elapsed() / 1000.0;
        QVERIFY(server.Kill());
        VerifyEndedWithTheRecording(run, seconds);
    }

private:
    // Starts the program and waits until it records; the box of its start
    // may come in the same read.
    static void StartRecording(RecordingRun &run)
    {
        run.program.setProcessEnvironment(run.environment);
        run.program.start(kRecordingProgram, {});
        QTRY_VERIFY_WITH_TIMEOUT((run.output += run.program.readAllStandardOutput()).contains('\n'), 20000);
        QVERIFY2(run.output.startsWith("recording\n"), run.output.constData());
        run.recorded.start();
    }

    // The program ended with exit code 0 and took its window class with it,
    // and both readers read the file it recorded for about `seconds` whole.
    static void VerifyEndedWithTheRecording(RecordingRun &run, double seconds)
    {
        const QString &path = run.path;
        QVERIFY2(EndedWithZero(run.program), qPrintable(run.program.readAllStandardError()));
        QVERIFY(!QFile::exists(WindowClassSocketPath(kClassName)));

        // Up to the end at least; finishing may add a little. A file left
        // unfinished reads about 0.6 s short, and ffprobe finds no duration in it.
        const auto coversTheRecording = [seconds](double fileSeconds) {
            return fileSeconds >= seconds - 0.2 && fileSeconds <= seconds + 1.0;
        };
        const MediaCheck::Report header = MediaCheck::Discover(path);
        QVERIFY2(header.readable, qPrintable(header.log));
        QVERIFY2(coversTheRecording(header.duration), qPrintable(QString::number(header.duration)));
        QVERIFY2(!header.audioCodec.isEmpty(), qPrintable(header.log));
        const MediaCheck::Report probed = MediaCheck::ProbeEveryFrame(path);
        QVERIFY2(probed.readable, qPrintable(probed.log));
        QVERIFY2(coversTheRecording(probed.duration), qPrintable(QString::number(probed.duration)));
        QVERIFY2(coversTheRecording(probed.videoFrames / 30.0), qPrintable(QString::number(probed.videoFrames)));
    }
};

int main(int argc, char **argv)
{
    // This test process is the first copy; it listens in a runtime folder of
    // its own so that no other program on the machine answers.
    return RunWindowTest<TestProgram>(argc, argv, RuntimeFolder::OwnFolder);
}

#include "test_program.moc"
