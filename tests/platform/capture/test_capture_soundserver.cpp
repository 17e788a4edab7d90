/*
 * Runs the capture component against a private sound server whose null output is fed a 1 kHz tone
 * by a gst-launch process, so that the output's monitor acts as a microphone with known sound.
 * initTestCase starts the server and the tone once for the whole run. init builds a fresh grabber
 * for each test and selects the server's source by its name in the device list; cleanup destroys
 * that grabber. The tests change the server through pactl (loading and unloading null sinks,
 * suspending it) and check the device list, the grabber's signals and state, and the recorded
 * files through MediaCheck. Tests that load extra sinks unload them at the end, so the next test
 * starts with the original device list.
 */
#include "platform/capture/CaptureTestSupport.h"
#include "platform/capture/PrivateSoundServer.h"
#include "TestSlowdown.h"

#include <QDir>
#include <QRegularExpression>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

// The capture component on a real sound server: a PulseAudio of the test's own,
// whose null output's monitor is the microphone, fed with a tone.
class TestCaptureSoundServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void ListsTheServersSource();
    void RecordsTheServersSoundInStep();
    void RemovedSourceIsLostDeviceAndComesBack();
    void RunningGraphIsKnownByDeviceNotPosition();
    void GoneDeviceIsRefusedUntilItComesBack();
    void StalledServerLeavesSoundInStep();

private:
    // Recordings go into the temporary folder, which QTemporaryDir removes by default when the
    // fixture is destroyed.
    QString Path(const QString &name) const { return m_folder.filePath(name); }
    bool Pactl(const QStringList &arguments) const;
    void SelectServerSource(TVideoGrabber &grabber) const;

    QTemporaryDir m_folder;
    PrivateSoundServer m_server;
    QProcess m_tone;
    std::unique_ptr<TVideoGrabber> m_grabber;
};

// The server source is matched by this exact line in the newline-separated AudioDevices list.
const QString ServerSource = QStringLiteral("Monitor of Null Output");

bool TestCaptureSoundServer::Pactl(const QStringList &arguments) const
{
    return PrivateSoundServer::Pactl(arguments);
}

void TestCaptureSoundServer::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QVERIFY(m_server.Start());
    // A live 1 kHz test source plays into the sink named nullsink, so that sink's monitor always
    // carries a loud tone.
    m_tone.start(QStringLiteral("gst-launch-1.0"),
                 {QStringLiteral("-q"), QStringLiteral("audiotestsrc"), QStringLiteral("is-live=true"),
                  QStringLiteral("freq=1000"), QStringLiteral("!"), QStringLiteral("pulsesink"),
                  QStringLiteral("device=nullsink")});
    // This only shows that the process started, not that its sound has reached the server.
    QVERIFY(m_tone.waitForStarted());
}

void TestCaptureSoundServer::cleanupTestCase()
{
    m_grabber.reset();
    PrivateSoundServer::Stop(m_tone);
}

void TestCaptureSoundServer::init()
{
    m_grabber = std::make_unique<TVideoGrabber>();
    UseTestDevices(*m_grabber);
    // The index is taken from the list as it stands after UseTestDevices, so it matches the
    // grabber's current list.
    SelectServerSource(*m_grabber);
}

void TestCaptureSoundServer::cleanup()
{
    m_grabber.reset();
}

void TestCaptureSoundServer::SelectServerSource(TVideoGrabber &grabber) const
{
    // ListsTheServersSource checks that this lookup gave a non-negative index; input 0 is the
    // source's only input, named "Capture".
    grabber.SetAudioDevice(MediaCheck::IndexOfLine(grabber.AudioDevices(), ServerSource));
    grabber.SetAudioInput(0);
}

void TestCaptureSoundServer::ListsTheServersSource()
{
    // On failure the whole device list is printed, which shows what the source was called instead.
    QVERIFY2(m_grabber->AudioDevice() >= 0, qPrintable(m_grabber->AudioDevices()));
    QCOMPARE(m_grabber->AudioInputs(), QStringLiteral("Capture"));
    QCOMPARE(m_grabber->AudioInput(), 0);
}

void TestCaptureSoundServer::RecordsTheServersSoundInStep()
{
    QVERIFY(m_grabber->StartPreview());
    const QString path = Path(QStringLiteral("server sound.avi"));
    QVERIFY(RecordFor(*m_grabber, path, 3000));
    const MediaCheck::Report header = MediaCheck::Discover(path);
    QVERIFY2(header.readable && header.audioCodec.contains(QLatin1String("MPEG-1 Layer 3")), qPrintable(header.log));
    const MediaCheck::Report decoded = MediaCheck::DecodeEveryFrame(path);
    QVERIFY(decoded.readable);
    // Frames are counted at 30 per second, so 90 frames give 3.0 s; the 0.3 s tolerance is passed
    // through Slowed.
    const double pictureSeconds = decoded.videoFrames / 30.0;
    QVERIFY2(qAbs(pictureSeconds - 3.0) <= Slowed(0.3), qPrintable(QString::number(pictureSeconds)));
    QVERIFY2(qAbs(decoded.audioSeconds - pictureSeconds) <= Slowed(0.15),
             qPrintable(QStringLiteral("sound %1 s, picture %2 s").arg(decoded.audioSeconds).arg(pictureSeconds)));
    // The tone played into the server's output is in the file.
    const double loudest = MediaCheck::LoudestSound(path);
    // A peak above -20 and at most 0 shows that the tone, not silence, was recorded.
    QVERIFY2(loudest > -20 && loudest <= 0, qPrintable(QString::number(loudest)));
}

void TestCaptureSoundServer::RemovedSourceIsLostDeviceAndComesBack()
{
    QThread *lostOn = nullptr;
    int lostCount = 0;
    // The handler stops recording and preview from inside the signal. It also records the thread
    // it ran on and how many times it was called, both read by the checks below.
    connect(m_grabber.get(), &TVideoGrabber::DeviceLost, this, [&] {
        lostOn = QThread::currentThread();
        ++lostCount;
        m_grabber->StopRecording();
        m_grabber->StopPreview();
    });
    const QString path = Path(QStringLiteral("unplugged.avi"));
    m_grabber->SetRecordingFileName(path);
    QVERIFY(m_grabber->StartRecording());
    RunFor(1500);
    // Unloading the module by name removes nullsink and its monitor while the recording has run
    // for about 1.5 s.
    QVERIFY(Pactl({QStringLiteral("unload-module"), QStringLiteral("module-null-sink")}));
    // QTRY polls while spinning the event loop, so a queued DeviceLost can arrive; exactly one
    // emission is expected.
    QTRY_COMPARE_WITH_TIMEOUT(lostCount, 1, 5000);
    QCOMPARE(lostOn, QCoreApplication::instance()->thread());
    QTRY_VERIFY(!m_grabber->AudioDevices().split(QLatin1Char('\n')).contains(ServerSource));
    // What was written before the loss must still form a readable file with an audio stream.
    const MediaCheck::Report probed = MediaCheck::ProbeEveryFrame(path);
    QVERIFY2(probed.readable && !probed.audioCodec.isEmpty(), qPrintable(probed.log));
    QVERIFY(MediaCheck::DecodeEveryFrame(path).readable);

    // Described as scripts/sound-server.sh describes it: PipeWire's own
    // description is not PulseAudio's "Null Output".
    QVERIFY(Pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"), QStringLiteral("sink_name=nullsink"),
                   QStringLiteral("sink_properties='device.description=\"Null Output\"'")}));
    // The same sink name and description bring the source back into the list of the same grabber,
    // with no new grabber built.
    QTRY_VERIFY_WITH_TIMEOUT(m_grabber->AudioDevices().split(QLatin1Char('\n')).contains(ServerSource), 5000);
}

// With a device taken away before it, the chosen device stays chosen: its
// index moves with it, and it is what the next recording records.
void TestCaptureSoundServer::RunningGraphIsKnownByDeviceNotPosition()
{
    // LoadNullSink gives the module id used to unload the sink later; an empty id means loading
    // failed.
    const QString firstModule = PrivateSoundServer::LoadNullSink(QStringLiteral("First"));
    QVERIFY(!firstModule.isEmpty());
    const QString secondModule = PrivateSoundServer::LoadNullSink(QStringLiteral("Second"));
    QVERIFY(!secondModule.isEmpty());
    const QString first = QStringLiteral("Monitor of First");
    const QString second = QStringLiteral("Monitor of Second");
    QTRY_VERIFY_WITH_TIMEOUT(m_grabber->AudioDevices().split(QLatin1Char('\n')).contains(second), 5000);
    QStringList devices = m_grabber->AudioDevices().split(QLatin1Char('\n'));
    // The new sources must sit directly before "Test Microphone", in load order, so removing First
    // shifts Second down by one.
    QVERIFY2(devices.indexOf(first) + 1 == devices.indexOf(second)
                 && devices.indexOf(second) + 1 == devices.indexOf(QStringLiteral("Test Microphone")),
             qPrintable(devices.join(QLatin1Char(','))));
    // For example, with First at 2 and Second at 3, the selected index is 3; after First goes,
    // Second is at 2 and AudioDevice() must report 2.
    m_grabber->SetAudioDevice(int(devices.indexOf(second)));
    QVERIFY(m_grabber->StartPreview());

    QVERIFY(Pactl({QStringLiteral("unload-module"), firstModule}));
    QTRY_VERIFY_WITH_TIMEOUT(!m_grabber->AudioDevices().split(QLatin1Char('\n')).contains(first), 5000);
    devices = m_grabber->AudioDevices().split(QLatin1Char('\n'));
    // value() gives an empty string for an out-of-range index, so a stale index fails this
    // comparison instead of crashing.
    QCOMPARE(devices.value(m_grabber->AudioDevice()), second);

    // The silent second output is recorded, not the test tone now at its place.
    QVERIFY(m_grabber->StartPreview());
    const QString path = Path(QStringLiteral("moved up.avi"));
    QVERIFY(RecordFor(*m_grabber, path, 1000));
    const double loudest = MediaCheck::LoudestSound(path);
    // A peak below -60 shows the silent Second output was recorded, not a source carrying the
    // tone.
    QVERIFY2(loudest < -60, qPrintable(QString::number(loudest)));
    // Second is removed so later tests see the original list.
    QVERIFY(Pactl({QStringLiteral("unload-module"), secondModule}));
}

// The chosen device goes away: its index still names it, as the list read
// before shows it; a recording with sound is refused and leaves no file.
// Plugged in again, it is recorded from.
void TestCaptureSoundServer::GoneDeviceIsRefusedUntilItComesBack()
{
    QString module = PrivateSoundServer::LoadNullSink(QStringLiteral("Third"));
    QVERIFY(!module.isEmpty());
    const QString third = QStringLiteral("Monitor of Third");
    QTRY_VERIFY_WITH_TIMEOUT(m_grabber->AudioDevices().split(QLatin1Char('\n')).contains(third), 5000);
    const int index = MediaCheck::IndexOfLine(m_grabber->AudioDevices(), third);
    m_grabber->SetAudioDevice(index);
    // The flag starts clear while the device is present.
    QVERIFY(!m_grabber->AudioDeviceLost());

    QVERIFY(Pactl({QStringLiteral("unload-module"), module}));
    QTRY_VERIFY_WITH_TIMEOUT(m_grabber->AudioDeviceLost(), 5000);
    // The index is kept unchanged even though the list no longer holds that line.
    QCOMPARE(m_grabber->AudioDevice(), index);
    const QString refused = Path(QStringLiteral("gone.avi"));
    m_grabber->SetRecordingFileName(refused);
    QVERIFY(!m_grabber->StartRecording());
    QVERIFY(!QFile::exists(refused));

    // The sink is loaded again under the same description; module now holds the new id for the
    // final unload.
    module = PrivateSoundServer::LoadNullSink(QStringLiteral("Third"));
    QVERIFY(!module.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!m_grabber->AudioDeviceLost(), 5000);
    QCOMPARE(m_grabber->AudioDevice(), index);
    const QString path = Path(QStringLiteral("back.avi"));
    // Recording works again without selecting the device anew.
    QVERIFY(RecordFor(*m_grabber, path, 1000));
    const MediaCheck::Report decoded = MediaCheck::DecodeEveryFrame(path);
    // A 1 s recording must hold more than 0.5 s of sound.
    QVERIFY2(decoded.readable && decoded.audioSeconds > 0.5, qPrintable(decoded.log));
    QVERIFY(Pactl({QStringLiteral("unload-module"), module}));
}

// The server stops for a second as Stop is clicked, as on a machine under
// heavy load. Its source's clock often runs ahead of the pipeline's afterwards,
// by as much as the source's buffer holds, so a few rounds are made. Each
// recording keeps its sound within its picture's span, ends with its index,
// and nothing is left running.
void TestCaptureSoundServer::StalledServerLeavesSoundInStep()
{
    // PCM is chosen so that every file's header can be checked for PCM below.
    m_grabber->SetAudioCompressor(MediaCheck::IndexOfLine(m_grabber->AudioCompressors(), QStringLiteral("PCM")));
    QVERIFY(m_grabber->StartPreview());
    // The baseline is measured with preview running and before any stall, as the later comparison
    // needs.
    const double idleProcessorSeconds = SettledProcessorSecondsOverASecond();
    QStringList paths;
    for (int round = 1; round <= 4; ++round) {
        paths << Path(QStringLiteral("stopped in stall %1.avi").arg(round));
        m_grabber->SetRecordingFileName(paths.last());
        QVERIFY(m_grabber->StartRecording());
        RunFor(1500);
        // The server is suspended just before Stop, so StopRecording runs while the server is
        // stalled.
        QVERIFY(m_server.Suspend());
        const bool whole = m_grabber->StopRecording();
        RunFor(1000);
        QVERIFY(m_server.Resume());
        // The result of Stop is checked only after Resume, so a failed check cannot leave the
        // server suspended for later tests.
        QVERIFY(whole);
    }
    const double afterProcessorSeconds = ProcessorSecondsOverASecond();
    // For example, a baseline of 0.05 s allows at most 0.1 s plus the slowed 0.1 s margin; work
    // left running from the four recordings would exceed this.
    QVERIFY2(afterProcessorSeconds <= 2 * idleProcessorSeconds + Slowed(0.1),
             qPrintable(QStringLiteral("%1 s of processor time in an idle second after the recordings, %2 s before")
                            .arg(afterProcessorSeconds)
                            .arg(idleProcessorSeconds)));

    for (const QString &path : paths) {
        QVERIFY2(MediaCheck::HasAviIndex(path), qPrintable(path));
        const MediaCheck::Report header = MediaCheck::Discover(path);
        QVERIFY2(header.readable && header.audioCodec.contains(QLatin1String("PCM")), qPrintable(header.log));
        const MediaCheck::Report probed = MediaCheck::ProbeEveryFrame(path);
        QVERIFY2(probed.readable, qPrintable(probed.log));
        const MediaCheck::Report decoded = MediaCheck::DecodeEveryFrame(path);
        // Decoding may differ from probing by at most one frame.
        QVERIFY2(decoded.readable && qAbs(decoded.videoFrames - probed.videoFrames) <= 1, qPrintable(decoded.log));
        const double pictureSeconds = decoded.videoFrames / 30.0;
        // For example, 45 frames give 1.5 s of picture, so the sound may run up to about 1.567 s,
        // two frames longer, before Slowed is applied.
        QVERIFY2(decoded.audioSeconds > 1 && decoded.audioSeconds <= pictureSeconds + Slowed(2 / 30.0),
                 qPrintable(QStringLiteral("%1: sound %2 s, picture %3 s")
                                .arg(path)
                                .arg(decoded.audioSeconds)
                                .arg(pictureSeconds)));
    }
}

// QTEST_MAIN creates the application and runs initTestCase, then init, each test and cleanup in
// declaration order, and finally cleanupTestCase.
QTEST_MAIN(TestCaptureSoundServer)
#include "test_capture_soundserver.moc"
