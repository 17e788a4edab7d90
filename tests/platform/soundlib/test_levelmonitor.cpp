// The level monitor over a recorder in place of the sound library (what it
// calls, in which order, and how it turns peaks into a meter value), then over
// the real library: the test microphone and a PulseAudio of the test's own
// whose null output's monitor hears a tone the test plays into it.

#include "platform/capture/MediaCheck.h"
#include "platform/capture/PrivateSoundServer.h"
#include "platform/capture/TVideoGrabber.h"
#include "platform/soundlib/SoundLibrary.h"
#include "platform/soundlib/TBassRecord.h"

#include <QProcess>
#include <QtTest>

#include <cstdlib>
#include <deque>

namespace {

// What the recorder library was asked, and what it answers.
struct Recorded
{
    // Each call the library got, as text with its arguments, in call order. Tests compare the
    // whole list, so order and spelling matter.
    QStringList calls;
    // Returned by OpenDevice and OpenCapture. The construction rows set 0 to make either fail.
    int openDeviceResult = 1;
    int openCaptureResult = 1;
    // StartCapture returns this and then increments it, so the first capture after init gets 7 and
    // a restart gets 8.
    quint32 nextHandle = 7;
    // ChannelLevel pops these front first. Once the queue is empty it returns 0, which reads as
    // silence.
    std::deque<quint32> levels;
};

// A global because the library's functions are captureless lambdas. init replaces it with a fresh
// value before each test.
Recorded recorded;

SoundLibrary RecorderLibrary()
{
    // The lambdas fill SoundLibrary by position, so their order must follow its members.
    return SoundLibrary{
        [](int device, int frequency, unsigned flags, WId, void *reserved) {
            // The last field prints 1 when reserved is null, giving "OpenDevice -1 44100 0 1" for
            // the default device.
            recorded.calls << QStringLiteral("OpenDevice %1 %2 %3 %4").arg(device).arg(frequency).arg(flags).arg(reserved == nullptr);
            return recorded.openDeviceResult;
        },
        [](int device) {
            recorded.calls << QStringLiteral("OpenCapture %1").arg(device);
            return recorded.openCaptureResult;
        },
        [](int device) {
            recorded.calls << QStringLiteral("SelectCapture %1").arg(device);
            return 1;
        },
        [](int input, unsigned flags, float volume) {
            // Flags print in hex, for example "0x20000". The volume prints as a plain number, for
            // example "-1".
            recorded.calls << QStringLiteral("SetCaptureInput %1 0x%2 %3").arg(input).arg(flags, 0, 16).arg(volume);
            return 1;
        },
        [](int frequency, int channels, unsigned flags, void *procedure, void *user) {
            // Prints 1 only when both procedure and user are null, that is, when no callback is
            // passed.
            recorded.calls << QStringLiteral("StartCapture %1 %2 %3 %4").arg(frequency).arg(channels).arg(flags).arg(procedure == nullptr && user == nullptr);
            return recorded.nextHandle++;
        },
        [](quint32 handle) {
            recorded.calls << QStringLiteral("ChannelLevel %1").arg(handle);
            const quint32 level = recorded.levels.empty() ? 0 : recorded.levels.front();
            if (!recorded.levels.empty())
                recorded.levels.pop_front();
            return level;
        },
        [](quint32 handle) {
            recorded.calls << QStringLiteral("StopChannel %1").arg(handle);
            return 1;
        },
        [] {
            recorded.calls << QStringLiteral("CloseCapture");
            return 1;
        },
        [](quint32 handle) {
            recorded.calls << QStringLiteral("FreeChannel %1").arg(handle);
            return 1;
        },
        [] {
            recorded.calls << QStringLiteral("CloseDevice");
            return 1;
        },
        [](quint32 handle) {
            recorded.calls << QStringLiteral("CaptureDeviceLost %1").arg(handle);
            // Reports 0 for every handle, so under the recorder no input counts as lost.
            return 0;
        },
    };
}

// A seed whose first pseudo-random number ends in the digit.
unsigned SeedForJitterDigit(int digit)
{
    // Tries seeds from 1 upward until rand() % 10 equals the digit. The search itself consumes
    // rand(), so the caller must call srand with the result again.
    for (unsigned seed = 1;; ++seed) {
        std::srand(seed);
        if (std::rand() % 10 == digit)
            return seed;
    }
}

quint32 Peaks(quint32 high, quint32 low)
{
    // Packs two 16-bit peaks into one query result. For example Peaks(32768, 0) is 0x80000000.
    return high << 16 | low;
}

int IndexOfAudioDevice(const QString &name)
{
    TVideoGrabber grabber;
    // A negative index means the name is not in the device list. Every caller checks for >= 0.
    return MediaCheck::IndexOfLine(grabber.AudioDevices(), name);
}

} // namespace

class TestLevelMonitor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void construction_data();
    void construction();
    void restartStopsTheRunningCaptureFirst();
    void setGain_data();
    void setGain();
    void meterValueFromTwoQueries_data();
    void meterValueFromTwoQueries();

    void testMicrophoneToneAndSilence();
    void soundServerToneFollowsGainAndSilenceGivesZero();
    void unpluggedDeviceReadsZeroUntilItComesBack();

private:
    static int SteadyLevel(TBassRecord &monitor);
    static int LoudestLevelFor(TBassRecord &monitor, int milliseconds);

    // Started once in initTestCase. It provides the sources named "Monitor of ...".
    PrivateSoundServer m_server;
    // The tone played into nullsink. It is stopped in cleanupTestCase too, in case a test ends
    // early.
    QProcess m_tone;
};

void TestLevelMonitor::initTestCase()
{
    QVERIFY(m_server.Start());
}

void TestLevelMonitor::cleanupTestCase()
{
    // Restores the real library after tests that used the recorder.
    SetSoundLibrary(GStreamerSoundLibrary());
    PrivateSoundServer::Stop(m_tone);
}

void TestLevelMonitor::init()
{
    // A fresh Recorded, so the call list is empty, the handle starts at 7 and both opens succeed.
    recorded = Recorded();
    SetSoundLibrary(RecorderLibrary());
}

void TestLevelMonitor::construction_data()
{
    QTest::addColumn<int>("openDevice");
    QTest::addColumn<int>("openCapture");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("ready");

    const QString openDevice = QStringLiteral("OpenDevice -1 44100 0 1");
    const QString openCapture = QStringLiteral("OpenCapture -1");
    QTest::newRow("both open: ready") << 1 << 1 << QStringList{openDevice, openCapture} << true;
    // When OpenDevice fails, OpenCapture must not be called at all.
    QTest::newRow("no device: capture not tried") << 0 << 1 << QStringList{openDevice} << false;
    QTest::newRow("no capture") << 1 << 0 << QStringList{openDevice, openCapture} << false;
}

void TestLevelMonitor::construction()
{
    QFETCH(int, openDevice);
    QFETCH(int, openCapture);
    recorded.openDeviceResult = openDevice;
    recorded.openCaptureResult = openCapture;

    TBassRecord monitor(0);
    QTEST(monitor.Ready, "ready");
    QTEST(recorded.calls, "calls");
    QCOMPARE(monitor.Gain, 0.8f);
    // Zero because construction starts no capture; only SelectInput does.
    QCOMPARE(LevelCaptureHandle, 0u);
}

void TestLevelMonitor::restartStopsTheRunningCaptureFirst()
{
    // Makes construction fail, so the test can check that SelectInput alone brings Ready to true.
    recorded.openDeviceResult = 0;
    {
        TBassRecord monitor(0);
        QVERIFY(!monitor.Ready);
        recorded.calls.clear();
        monitor.SelectInput(2, 1);
        QVERIFY(monitor.Ready);
        QCOMPARE(recorded.calls, QStringList({"OpenCapture 2", "SelectCapture 2", "SetCaptureInput 1 0x20000 -1",
                                              "StartCapture 44100 2 0 1"}));
        QCOMPARE(LevelCaptureHandle, 7u);
        recorded.calls.clear();
        monitor.SelectInput(0, 0);
        // A running capture is torn down first, in this order: stop channel, close capture, free
        // channel, close device. Only then is the new input opened.
        QCOMPARE(recorded.calls, QStringList({"StopChannel 7", "CloseCapture", "FreeChannel 7", "CloseDevice",
                                              "OpenCapture 0", "SelectCapture 0", "SetCaptureInput 0 0x20000 -1",
                                              "StartCapture 44100 2 0 1"}));
        QCOMPARE(LevelCaptureHandle, 8u);
        recorded.calls.clear();
    }
    // Leaving the scope destroys the monitor. It runs the same teardown for handle 8 and sets
    // LevelCaptureHandle back to 0.
    QCOMPARE(recorded.calls, QStringList({"StopChannel 8", "CloseCapture", "FreeChannel 8", "CloseDevice"}));
    QCOMPARE(LevelCaptureHandle, 0u);
}

void TestLevelMonitor::setGain_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<float>("gain");
    // The rows expect percent / 100, but never below 0.01. So 0, -3 and 1 all give 0.01, and 50
    // gives 0.5.
    QTest::newRow("0: the lowest scale") << 0 << 0.01f;
    QTest::newRow("negative: the lowest scale") << -3 << 0.01f;
    QTest::newRow("100") << 100 << 1.0f;
    QTest::newRow("50") << 50 << 0.5f;
    QTest::newRow("1") << 1 << 0.01f;
}

void TestLevelMonitor::setGain()
{
    QFETCH(int, percent);
    TBassRecord monitor(0);
    monitor.SetGain(percent);
    QTEST(monitor.Gain, "gain");
}

void TestLevelMonitor::meterValueFromTwoQueries_data()
{
    QTest::addColumn<quint32>("firstQuery");
    QTest::addColumn<quint32>("secondQuery");
    // A negative value means SetGain is not called, so the gain stays at the 0.8 set by
    // construction.
    QTest::addColumn<int>("gainPercent"); // −1: the scale after construction
    QTest::addColumn<int>("jitterDigit");
    QTest::addColumn<int>("level");

    const quint32 full = 32768;
    // The rows expect the larger of the first query's high half and the second's low half, times
    // 100 / 32768, times gain, times a jitter of 0.9 + digit / 100, with the fraction dropped. For
    // example half peak 16384 gives 50, times 0.8 times 0.95 = 38.
    QTest::newRow("silence") << 0u << 0u << 100 << 9 << 0;
    QTest::newRow("full, gain 1, jitter 0.99") << Peaks(full, full) << Peaks(full, full) << 100 << 9 << 99;
    QTest::newRow("full, gain 1, jitter 0.90") << Peaks(full, full) << Peaks(full, full) << 100 << 0 << 90;
    QTest::newRow("full, first gain, jitter 0.90") << Peaks(full, full) << Peaks(full, full) << -1 << 0 << 72;
    QTest::newRow("full, first gain, jitter 0.99") << Peaks(full, full) << Peaks(full, full) << -1 << 9 << 79;
    QTest::newRow("half, first gain, jitter 0.95") << Peaks(16384, 0) << 0u << -1 << 5 << 38;
    // Peaks 1000 and 2000 give 2000: 2000 / 32768 × 100 ≈ 6.1, times 0.9 ≈ 5.5, which becomes 5.
    QTest::newRow("high half of the first query, low of the second")
        << Peaks(1000, full) << Peaks(full, 2000) << 100 << 0 << 5;
    QTest::newRow("the first query's peak when larger") << Peaks(full, 0) << Peaks(full, 0) << 50 << 4 << 47;
    // 100 × 0.01 × 0.99 = 0.99, which truncates to 0.
    QTest::newRow("lowest gain") << Peaks(full, full) << Peaks(full, full) << 0 << 9 << 0;
}

void TestLevelMonitor::meterValueFromTwoQueries()
{
    QFETCH(quint32, firstQuery);
    QFETCH(quint32, secondQuery);
    QFETCH(int, gainPercent);
    QFETCH(int, jitterDigit);

    TBassRecord monitor(0);
    // Starts the capture that gets handle 7, so both ChannelLevel calls name 7.
    monitor.SelectInput(0, 0);
    if (gainPercent >= 0)
        monitor.SetGain(gainPercent);
    recorded.calls.clear();
    recorded.levels = {firstQuery, secondQuery};
    // Seeds right before GetLevel, so its first rand() gives the chosen digit.
    std::srand(SeedForJitterDigit(jitterDigit));
    QTEST(monitor.GetLevel(), "level");
    // Exactly two queries per reading, no more.
    QCOMPARE(recorded.calls, QStringList({"ChannelLevel 7", "ChannelLevel 7"}));
}

// The largest of a few readings spread over half a second, so a reading
// between two buffers does not decide: the spread is the measurement, not a wait.
int TestLevelMonitor::SteadyLevel(TBassRecord &monitor)
{
    int level = 0;
    for (int reading = 0; reading < 5; ++reading) {
        QTest::qWait(100);
        level = std::max(level, monitor.GetLevel());
    }
    return level;
}

void TestLevelMonitor::testMicrophoneToneAndSilence()
{
    SetSoundLibrary(GStreamerSoundLibrary());
    const int microphone = IndexOfAudioDevice(QStringLiteral("Test Microphone"));
    QVERIFY(microphone >= 0);
    TBassRecord monitor(0);
    QVERIFY(monitor.Ready);
    monitor.SetGain(100);
    monitor.SelectInput(microphone, 0);
    // A nonzero handle shows that the real library started a capture.
    QVERIFY(LevelCaptureHandle != 0);
    // The test tone is at half volume: peaks near 16384, a meter near 45.
    QTRY_VERIFY(monitor.GetLevel() > 0);
    const int tone = SteadyLevel(monitor);
    QVERIFY2(tone >= 40 && tone <= 50, qPrintable(QString::number(tone)));
    // With the second argument at 1, the same device is expected to read 0.
    monitor.SelectInput(microphone, 1);
    // Silence reads like a capture with no buffer yet, so no event can mark its start: wait.
    QTest::qWait(300);
    QCOMPARE(SteadyLevel(monitor), 0);
}

void TestLevelMonitor::soundServerToneFollowsGainAndSilenceGivesZero()
{
    SetSoundLibrary(GStreamerSoundLibrary());
    const int serverSource = IndexOfAudioDevice(QStringLiteral("Monitor of Null Output"));
    QVERIFY(serverSource >= 0);
    // The tone goes into nullsink, whose monitor is the source selected below.
    PrivateSoundServer::PlayTone(m_tone, QStringLiteral("nullsink"));

    TBassRecord monitor(0);
    QVERIFY(monitor.Ready);
    monitor.SelectInput(serverSource, 0);
    monitor.SetGain(100);
    QTRY_VERIFY_WITH_TIMEOUT(monitor.GetLevel() > 0, 10000);
    const int fullGain = SteadyLevel(monitor);
    QVERIFY2(fullGain >= 40 && fullGain <= 50, qPrintable(QString::number(fullGain)));
    monitor.SetGain(20);
    const int fifthGain = SteadyLevel(monitor);
    // At gain 0.2 the full-gain reading of about 45 scales to about 9, hence the range 7 to 10.
    QVERIFY2(fifthGain >= 7 && fifthGain <= 10, qPrintable(QString::number(fifthGain)));

    PrivateSoundServer::Stop(m_tone);
    monitor.SetGain(100);
    // QTRY repeats the half-second SteadyLevel until it reads 0 or 10 s pass, since the stopped
    // tone may still be in the buffers.
    QTRY_COMPARE_WITH_TIMEOUT(SteadyLevel(monitor), 0, 10000);
}

int TestLevelMonitor::LoudestLevelFor(TBassRecord &monitor, int milliseconds)
{
    int loudest = 0;
    // Polls every 20 ms for a fixed time and keeps the maximum, so one nonzero reading anywhere in
    // the window fails the caller's check.
    for (QDeadlineTimer end(milliseconds); !end.hasExpired();) {
        QTest::qWait(20);
        loudest = std::max(loudest, monitor.GetLevel());
    }
    return loudest;
}

// The server moves a stream whose source goes away to another source: here
// the null output's monitor, which hears a tone. The meter must not follow it.
// Plugged in again, the device is heard again, and only it.
void TestLevelMonitor::unpluggedDeviceReadsZeroUntilItComesBack()
{
    SetSoundLibrary(GStreamerSoundLibrary());
    PrivateSoundServer::PlayTone(m_tone, QStringLiteral("nullsink"));
    // The module id is kept so this sink can be unloaded later. An empty id means loading failed.
    QString module = PrivateSoundServer::LoadNullSink(QStringLiteral("Plugged"));
    QVERIFY(!module.isEmpty());
    const QString plugged = QStringLiteral("Monitor of Plugged");
    // A new sink appears in the device list only after a while, so the test waits for it.
    QTRY_VERIFY_WITH_TIMEOUT(IndexOfAudioDevice(plugged) >= 0, 5000);
    TBassRecord monitor(0);
    monitor.SelectInput(IndexOfAudioDevice(plugged), 0);
    monitor.SetGain(100);
    QVERIFY(!monitor.InputLost());
    // Nothing plays into Plugged yet. The tone goes to nullsink only, so any reading here would
    // come from the wrong source.
    QCOMPARE(LoudestLevelFor(monitor, 500), 0);

    QVERIFY(PrivateSoundServer::Pactl({QStringLiteral("unload-module"), module}));
    // 1.5 s during which the stream could be moved to nullsink's monitor. The meter must stay at 0
    // all the while.
    const int whileGone = LoudestLevelFor(monitor, 1500);
    qInfo("meter while the device is gone: %d", whileGone);
    QCOMPARE(whileGone, 0);
    QVERIFY(monitor.InputLost());

    // Reloaded under the same name. Its new module id replaces the old one for the final unload.
    module = PrivateSoundServer::LoadNullSink(QStringLiteral("Plugged"));
    QVERIFY(!module.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!monitor.InputLost(), 5000);
    QProcess pluggedTone;
    // A second process, so m_tone keeps playing into nullsink. A reading of about 45 is then only
    // right if it comes from Plugged.
    PrivateSoundServer::PlayTone(pluggedTone, QStringLiteral("Plugged"));
    QTRY_VERIFY_WITH_TIMEOUT(monitor.GetLevel() > 0, 10000);
    const int back = SteadyLevel(monitor);
    qInfo("meter with the device back and a tone played into it: %d", back);
    QVERIFY2(back >= 40 && back <= 50, qPrintable(QString::number(back)));
    PrivateSoundServer::Stop(pluggedTone);
    QTRY_COMPARE_WITH_TIMEOUT(SteadyLevel(monitor), 0, 10000);
    PrivateSoundServer::Stop(m_tone);
    QVERIFY(PrivateSoundServer::Pactl({QStringLiteral("unload-module"), module}));
}

QTEST_MAIN(TestLevelMonitor)
#include "test_levelmonitor.moc"
