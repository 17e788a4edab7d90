// The whole road with the real libqHook.so and the test camera: keys typed
// with xdotool into another X program record, pause, resume, snapshot and
// stop, and the files play; with the keyboard options dialog open no key acts.

#include "app/MainWindowFixture.h"
#include "WindowTestMain.h"

#include "hotkeys/HotKeyFile.h"
#include "hotkeys/KeyOptionUnit.h"
#include "platform/capture/MediaCheck.h"
#include "platform/hooklib/XKeyboard.h"
#include "TestSlowdown.h"

#include <QPushButton>
#include <QTimer>

class TestHotkeyRecording : public QObject
{
    Q_OBJECT

private:
    MainWindowFixture m_window;
    OtherProgram m_otherProgram;

    void Press(const QString &key)
    {
        QVERIFY(m_otherProgram.Focus());
        QVERIFY(Xdotool({QStringLiteral("key"), key}));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(WriteHotKeyFile("[HotKey]\nCount=4\nHotKey0=x\nCASKey0=0\nHotKey1=z\nCASKey1=0\nHotKey2=y\n"
                                "CASKey2=0\nHotKey3={\nCASKey3=0\n"));
        m_window.Start();
        QVERIFY(HookLibraryHandle);
        QVERIFY(m_otherProgram.Start());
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

        Press(QStringLiteral("F9"));
        QTRY_COMPARE(CurrentRecordingFile, folder + QStringLiteral("/Videoclip1.avi"));
        QTest::qWait(1000);
        Press(QStringLiteral("F10"));
        QTRY_VERIFY(RecordingPaused);
        QTest::qWait(500);
        Press(QStringLiteral("F10"));
        QTRY_VERIFY(!RecordingPaused);
        Press(QStringLiteral("F12"));
        const QString snapshot = folder + QStringLiteral("/Snapshot1.jpg");
        QTRY_VERIFY(QFile::exists(snapshot));
        QTest::qWait(1000);
        Press(QStringLiteral("F11"));
        QTRY_VERIFY_WITH_TIMEOUT(CurrentRecordingFile.isEmpty(), 10000);
        QTRY_VERIFY(Form1->ToolButton4->isEnabled());

        QVERIFY(MediaCheck::Run(QStringLiteral("djpeg"), {QStringLiteral("-outfile"), QStringLiteral("/dev/null"), snapshot}));
        const QString video = folder + QStringLiteral("/Videoclip1.avi");
        const MediaCheck::Report probed = MediaCheck::ProbeEveryFrame(video);
        QVERIFY2(probed.readable, qPrintable(probed.log));
        // About 2 s recorded at 20 frames a second, the pause left out; a slow
        // build answers the keys later and records longer.
        QVERIFY2(probed.videoFrames >= 25 && probed.videoFrames <= Slowed(60), qPrintable(QString::number(probed.videoFrames)));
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
};

int main(int argc, char **argv)
{
    return RunWindowTest<TestHotkeyRecording>(argc, argv, RuntimeFolder::OwnFolder);
}

#include "test_hotkeyrecording.moc"
