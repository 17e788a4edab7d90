// The whole road with the real libqHook.so and the test camera: keys typed
// with xdotool into another X program record, pause, resume, snapshot and
// stop, and the files play; a held key acts once; with the keyboard options
// dialog open no key acts.

#include "app/MainWindowFixture.h"
#include "WindowTestMain.h"

#include "hotkeys/HotKeyFile.h"
#include "hotkeys/KeyOptionUnit.h"
#include "platform/capture/MediaCheck.h"
#include "platform/hooklib/XKeyboard.h"
#include "platform/ui/WindowClass.h"
#include "RecordedSpan.h"
#include "TestSlowdown.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr std::int64_t kKeyReleased = std::int64_t{1} << 31;
constexpr int kHoldMs = 1500;

// A window of the test's own that takes the keyboard while a key is held and
// counts the repeats the X server makes of it.
class RepeatWitness : public QLineEdit
{
public:
    int repeats = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        repeats += event->isAutoRepeat();
        QLineEdit::keyPressEvent(event);
    }
};

} // namespace

class TestHotkeyRecording : public QObject
{
    Q_OBJECT

private:
    MainWindowFixture m_window;
    OtherProgram m_otherProgram;
    RepeatWitness m_witness;
    QList<TMessage> m_reports;

    void Press(const QString &key)
    {
        QVERIFY(m_otherProgram.Focus());
        QVERIFY(Xdotool({QStringLiteral("key"), key}));
    }

    // Holds the key down long enough for the server to repeat it, and returns
    // once the window has taken the key's release, and so every report before it.
    void Hold(const QString &key, int virtualKey)
    {
        QVERIFY(Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(m_witness.winId())}));
        m_witness.repeats = 0;
        m_reports.clear();
        QVERIFY(Xdotool({QStringLiteral("keydown"), key}));
        QTest::qWait(kHoldMs);
        QVERIFY(Xdotool({QStringLiteral("keyup"), key}));
        QTRY_VERIFY(std::any_of(m_reports.cbegin(), m_reports.cend(), [virtualKey](const TMessage &report) {
            return report.WParam == std::uint64_t(virtualKey) && (report.LParam & kKeyReleased);
        }));
        // The server did repeat the key: at its usual 25 a second, well over ten.
        QVERIFY2(m_witness.repeats > 10, qPrintable(QString::number(m_witness.repeats)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The keys users have: F9 Record, F11 Stop, F10 Pause/Resume, F12 Snapshot.
        QFile::remove(HotKeyFileName());
        QVERIFY(QFile::copy(QStringLiteral(PELORIN_SOURCE_DIR "/resources/HotKey.ini"), HotKeyFileName()));
        m_window.Start();
        QVERIFY(HookLibraryHandle);
        QVERIFY(m_otherProgram.Start());
        auto *windowClass = Form1->findChild<WindowClassListener *>();
        QVERIFY(windowClass);
        connect(windowClass, &WindowClassListener::messageReceived, this, [this](TMessage message) {
            if (message.Msg == WM_HOOKKEY)
                m_reports << message;
        });
        m_witness.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_witness));
    }

    void cleanupTestCase()
    {
        if (!CurrentRecordingFile.isEmpty())
            Form1->ToolButton9Click();
        m_window.Finish();
        QFile::remove(HotKeyFileName());
    }

    void keysRecordPauseSnapshotAndStop()
    {
        m_window.Connect();
        const QString folder = m_window.UseSaveFolder(QStringLiteral("keys"));
        VideoCounter = 1;
        SnapshotCounter = 1;
        // A key acts some time after it is typed: each command's click ends
        // the moment its key began.
        RecordedSpan span;
        const QList<QMetaObject::Connection> clicks{
            connect(Form1->ToolButton4, &QToolButton::clicked, this, [&span] { span.StartEnds(); }),
            connect(Form1->ToolButton13, &QToolButton::clicked, this,
                    [&span] { RecordingPaused ? span.StopEnds() : span.StartEnds(); }),
            connect(Form1->ToolButton9, &QToolButton::clicked, this, [&span] { span.StopEnds(); })};
        const auto disconnectClicks = qScopeGuard([&clicks] {
            for (const QMetaObject::Connection &click : clicks)
                disconnect(click);
        });

        span.StartBegins();
        Press(QStringLiteral("F9"));
        QTRY_COMPARE(CurrentRecordingFile, folder + QStringLiteral("/Videoclip1.avi"));
        QTest::qWait(1000);
        span.StopBegins();
        Press(QStringLiteral("F10"));
        QTRY_VERIFY(RecordingPaused);
        QTest::qWait(500);
        span.StartBegins();
        Press(QStringLiteral("F10"));
        QTRY_VERIFY(!RecordingPaused);
        Press(QStringLiteral("F12"));
        const QString snapshot = folder + QStringLiteral("/Snapshot1.jpg");
        QTRY_VERIFY(QFile::exists(snapshot));
        QTest::qWait(1000);
        span.StopBegins();
        Press(QStringLiteral("F11"));
        QTRY_VERIFY_WITH_TIMEOUT(CurrentRecordingFile.isEmpty(), 10000);
        QTRY_VERIFY(Form1->ToolButton4->isEnabled());

        QVERIFY(MediaCheck::Run(QStringLiteral("djpeg"), {QStringLiteral("-outfile"), QStringLiteral("/dev/null"), snapshot}));
        const QString video = folder + QStringLiteral("/Videoclip1.avi");
        const MediaCheck::Report probed = MediaCheck::ProbeEveryFrame(video);
        QVERIFY2(probed.readable, qPrintable(probed.log));
        // As long as the keys kept it recording at 20 frames a second, the
        // pause left out.
        const double seconds = probed.videoFrames / 20.0;
        QVERIFY2(span.Fits(seconds, Slowed(0.75)), qPrintable(span.Text(seconds)));
        const MediaCheck::Report decoded = MediaCheck::DecodeEveryFrame(video);
        QVERIFY2(decoded.readable, qPrintable(decoded.log));
    }

    void noKeyActsWhileTheDialogIsOpen()
    {
        m_window.Connect();
        const QString folder = m_window.UseSaveFolder(QStringLiteral("dialog"));
        QVERIFY(Form1->ToolButton14->isEnabled());
        QTimer::singleShot(0, this, [this] {
            Press(QStringLiteral("F12"));
            Press(QStringLiteral("F9"));
            QTest::qWait(500);
            KeyOptionForm->Button2->click();
        });
        Form1->ToolButton14->click();
        QVERIFY(CurrentRecordingFile.isEmpty());
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());

        Press(QStringLiteral("F12"));
        QTRY_COMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Snapshot1.jpg")});
    }

    void heldKeysActOncePerPress()
    {
        m_window.Connect();
        const QString folder = m_window.UseSaveFolder(QStringLiteral("held"));
        VideoCounter = 1;
        SnapshotCounter = 1;
        int snapshotClicks = 0;
        int pauseClicks = 0;
        const QMetaObject::Connection snapshots =
            connect(Form1->ToolButton3, &QToolButton::clicked, this, [&snapshotClicks] { ++snapshotClicks; });
        const QMetaObject::Connection pauses =
            connect(Form1->ToolButton13, &QToolButton::clicked, this, [&pauseClicks] { ++pauseClicks; });

        Hold(QStringLiteral("F12"), 123);
        QCOMPARE(snapshotClicks, 1);
        Hold(QStringLiteral("F12"), 123);
        QCOMPARE(snapshotClicks, 2);
        QTRY_COMPARE(QDir(folder).entryList(QDir::Files),
                     (QStringList{QStringLiteral("Snapshot1.jpg"), QStringLiteral("Snapshot2.jpg")}));

        Press(QStringLiteral("F9"));
        QTRY_VERIFY(!CurrentRecordingFile.isEmpty());
        Hold(QStringLiteral("F10"), 121);
        QCOMPARE(pauseClicks, 1);
        QVERIFY(RecordingPaused);
        Hold(QStringLiteral("F10"), 121);
        QCOMPARE(pauseClicks, 2);
        QVERIFY(!RecordingPaused);
        Press(QStringLiteral("F11"));
        QTRY_VERIFY_WITH_TIMEOUT(CurrentRecordingFile.isEmpty(), 10000);
        disconnect(snapshots);
        disconnect(pauses);
    }
};

int main(int argc, char **argv)
{
    return RunWindowTest<TestHotkeyRecording>(argc, argv, RuntimeFolder::OwnFolder);
}

#include "test_hotkeyrecording.moc"
