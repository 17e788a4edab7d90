// The level meters of the real main window and Settings dialog on a sound
// server of the test's own, whose null output's monitor hears a tone: the
// chosen sound device, another null output, is unplugged and plugged in
// again. The server moves a stream whose source goes away to that tone. A
// recording from it ends where it was unplugged, and so does its clock.

#include "app/MainWindowFixture.h"
#include "platform/capture/MediaCheck.h"
#include "platform/capture/PrivateSoundServer.h"
#include "WindowTestMain.h"

#include <QProgressBar>
#include <QElapsedTimer>
#include <QSet>
#include <QTimer>

namespace {

const QString Headset = QStringLiteral("Headset");
const QString HeadsetSource = QStringLiteral("Monitor of Headset");


// The higher of the two meters, read as often as they change, over a span.
int LoudestMeterFor(int milliseconds)
{
    int loudest = 0;
    for (QDeadlineTimer end(milliseconds); !end.hasExpired();) {
        QTest::qWait(20);
        loudest = std::max({loudest, Form1->ProgressBar1->value(), SettingForm->ProgressBar1->value()});
    }
    return loudest;
}

int Meter()
{
    return std::max(Form1->ProgressBar1->value(), SettingForm->ProgressBar1->value());
}

// The whole seconds the status bar's elapsed time shows; -1 for none.
int ShownElapsedSeconds()
{
    const QString shown = Form1->StatusBar1->PanelText(1);
    for (int seconds = 0; seconds < 3600; ++seconds)
        if (shown == QStringLiteral("Elapsed Time: ") + DateTimeText(seconds / 86400.0))
            return seconds;
    return -1;
}

} // namespace

class TestAudioPanelUnplug : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void meterReadsZeroWhileGoneAndFollowsItBack();
    void connectedLossIsToldOnce();
    void elapsedTimeStopsWithTheRecording();

private:
    void ChooseHeadset();
    void Unplug();
    void PlugIn();

    PrivateSoundServer m_server;
    MainWindowFixture m_window;
    QProcess m_fallbackTone;
    QString m_headsetModule;
};

void TestAudioPanelUnplug::initTestCase()
{
    QVERIFY(m_server.Start());
    PlugIn();
    PrivateSoundServer::PlayTone(m_fallbackTone, QStringLiteral("nullsink"));
    m_window.Start();
}

void TestAudioPanelUnplug::cleanupTestCase()
{
    PrivateSoundServer::Stop(m_fallbackTone);
    m_window.Finish();
}

void TestAudioPanelUnplug::init()
{
    m_window.boxes.clear();
    if (m_headsetModule.isEmpty())
        PlugIn();
    ChooseHeadset();
}

void TestAudioPanelUnplug::cleanup()
{
    if (Form1->ToolButton1->text() == QStringLiteral("Disconnect"))
        Form1->ToolButton1->click();
}

// As the user chooses it in the Settings dialog.
void TestAudioPanelUnplug::ChooseHeadset()
{
    const int index = SettingForm->cboAudioDevices->findText(HeadsetSource);
    QVERIFY(index >= 0);
    SettingForm->cboAudioDevices->setCurrentIndex(index);
    SettingForm->cboAudioDevicesChange();
    QTRY_VERIFY_WITH_TIMEOUT(!Form1->VideoGrabber1->AudioDeviceLost(), 5000);
    QCOMPARE(Form1->Timer4->Tag, 1);
    QVERIFY(Form1->Timer4->isActive());
}

void TestAudioPanelUnplug::Unplug()
{
    QVERIFY(PrivateSoundServer::Pactl({QStringLiteral("unload-module"), m_headsetModule}));
    m_headsetModule.clear();
}

void TestAudioPanelUnplug::PlugIn()
{
    m_headsetModule = PrivateSoundServer::LoadNullSink(Headset);
    QVERIFY(!m_headsetModule.isEmpty());
}

void TestAudioPanelUnplug::meterReadsZeroWhileGoneAndFollowsItBack()
{
    QCOMPARE(LoudestMeterFor(500), 0);

    Unplug();
    const int whileGone = LoudestMeterFor(2000);
    qInfo("meters while the device is gone: %d", whileGone);
    QCOMPARE(whileGone, 0);
    QCOMPARE(m_window.Texts(), QStringList{QStringLiteral("The sound device \"Monitor of Headset\" is not there any "
                                                          "more.\n\nPlease plug it in again, or choose another one "
                                                          "in the Settings.")});
    QCOMPARE(SettingForm->cboAudioDevices->currentText(), HeadsetSource);

    PlugIn();
    QProcess headsetTone;
    PrivateSoundServer::PlayTone(headsetTone, Headset);
    QTRY_VERIFY_WITH_TIMEOUT(Meter() > 0, 10000);
    const int back = LoudestMeterFor(500);
    qInfo("meters with the device back and a tone played into it: %d", back);
    QVERIFY2(back >= 30 && back <= 50, qPrintable(QString::number(back)));
    PrivateSoundServer::Stop(headsetTone);
    QTRY_COMPARE_WITH_TIMEOUT(LoudestMeterFor(500), 0, 10000);
    QCOMPARE(m_window.boxes.size(), 1);
}

// The capture component tells of the loss of the device it records from; the
// meter does not tell of it again.
void TestAudioPanelUnplug::connectedLossIsToldOnce()
{
    m_window.Connect();
    Unplug();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window.boxes.isEmpty(), 5000);
    QCOMPARE(LoudestMeterFor(1500), 0);
    QCOMPARE(m_window.Texts(), QStringList{QStringLiteral("Device is lost.\n\nPlease Check your Webcam.")});
}

// The box stays up as long as the user leaves it; the status bar meanwhile
// shows the time the recording ran, not the time since it started.
void TestAudioPanelUnplug::elapsedTimeStopsWithTheRecording()
{
    SetNowSource({});
    const QString folder = m_window.UseSaveFolder(QStringLiteral("unplugged"));
    m_window.Connect();
    QVERIFY(Form1->VideoGrabber1->AudioRecording());
    Form1->ToolButton4->click();
    const QString file = CurrentRecordingFile;
    QVERIFY(!file.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(ShownElapsedSeconds() >= 2, 10000);

    QElapsedTimer sinceUnplug;
    qint64 boxAfterMs = -1;
    QSet<QString> shownUnderTheBox;
    m_window.onBox = [&] {
        boxAfterMs = sinceUnplug.elapsed();
        for (QDeadlineTimer end(4000); !end.hasExpired();) {
            shownUnderTheBox << Form1->StatusBar1->PanelText(1);
            QTest::qWait(50);
        }
    };
    sinceUnplug.start();
    Unplug();
    QTRY_VERIFY_WITH_TIMEOUT(CurrentRecordingFile.isEmpty(), 15000);
    m_window.onBox = {};
    SetNowSource([this] { return m_window.now; });

    QCOMPARE(m_window.Texts(), QStringList{QStringLiteral("Device is lost.\n\nPlease Check your Webcam.")});
    QCOMPARE(shownUnderTheBox.size(), 1);
    const MediaCheck::Report recorded = MediaCheck::Discover(folder + QStringLiteral("/Videoclip1.avi"));
    QVERIFY2(recorded.readable, qPrintable(recorded.log));
    const MediaCheck::Report probed = MediaCheck::ProbeEveryFrame(folder + QStringLiteral("/Videoclip1.avi"));
    QVERIFY2(probed.readable && probed.videoFrames > 0, qPrintable(probed.log));
    const int shown = ShownElapsedSeconds();
    qInfo("file %.2f s, elapsed time shown %d s, box up %lld ms after the unplug", recorded.duration, shown, boxAfterMs);
    QVERIFY(shown >= int(recorded.duration) - 1);
    QVERIFY(shown <= recorded.duration + 1 + boxAfterMs / 1000.0);
}

int main(int argc, char **argv)
{
    return RunWindowTest<TestAudioPanelUnplug>(argc, argv);
}

#include "test_audiopanel_unplug.moc"
