/*
 * Drives TVideoGrabber's recording from start to stop on the test devices: init makes a fresh
 * grabber with its preview already running, and cleanup puts the test sources' clocks back before
 * destroying it. Each file is judged by VerifyPlayable, where the container header, ffprobe
 * reading every frame and a GStreamer decode of every frame must agree on length, picture size,
 * codecs and sound length. The tests cover pausing and holding, the chosen sound format, input
 * level and balance, compressor quality, refused or existing targets, full disks, a lost camera,
 * destruction during recording and sources whose timestamps run ahead.
 */
#include "platform/capture/CaptureTestSupport.h"
#include "platform/capture/TestDevices.h"
#include "TestSlowdown.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

using MediaCheck::Report;

class TestCaptureRecording : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void RecordsPlayableFileWhilePreviewRuns_data();
    void RecordsPlayableFileWhilePreviewRuns();
    void PausedSpansAreLeftOut_data();
    void PausedSpansAreLeftOut();
    void StoppedAtOnceStillPlays_data();
    void StoppedAtOnceStillPlays();
    void HeldRecordingStartsAtRelease();
    void FileRunsAtFrameRateWhateverCameraGives();
    void NoSoundTrackWithoutAudioRecording();
    void ChosenSoundFormatReachesFile_data();
    void ChosenSoundFormatReachesFile();
    void SoundFollowsInputLevelAndBalance_data();
    void SoundFollowsInputLevelAndBalance();
    void BalanceLowersOnlyTheFarSide_data();
    void BalanceLowersOnlyTheFarSide();
    void CompressorSettingTakesEffect();
    void RefusedFileGivesFalseAndNoFile_data();
    void RefusedFileGivesFalseAndNoFile();
    void ExistingFileIsLeftAsItWas_data();
    void ExistingFileIsLeftAsItWas();
    void NothingRecordedGivesFalseAndNoFile_data();
    void NothingRecordedGivesFalseAndNoFile();
    void RecordingFailureStaysInBranch_data();
    void RecordingFailureStaysInBranch();
    void BufferListsAreCutAndRestamped();
    void FrameCheckFailsOnDecodeErrors();
    void StartsCameraWhenPreviewIsNotRunning();
    void LostCameraStillLeavesPlayableFile();
    void DestroyingGrabberFinishesFile();
    void SourceRunningAheadKeepsToRealTime_data();
    void SourceRunningAheadKeepsToRealTime();

private:
    // Every recording, snapshot and fixture file goes into the temporary folder.
    QString Path(const QString &name) const { return m_folder.filePath(name); }
    void VerifyPlayable(const QString &path, double seconds, double tolerance, const QString &videoCodec,
                        const QString &audioCodec);

    QTemporaryDir m_folder;
    // Rebuilt with a running preview before every test slot and data row, and destroyed after it.
    std::unique_ptr<TVideoGrabber> m_grabber;
};

void TestCaptureRecording::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // Several tests call TestDevices controls directly, so the run stops at once if the test
    // devices are not enabled.
    QVERIFY(TestDevices::Enabled());
}

void TestCaptureRecording::init()
{
    m_grabber = std::make_unique<TVideoGrabber>();
    UseTestDevices(*m_grabber);
    // Tests that need no preview stop it themselves; all others start recording against a live
    // camera.
    QVERIFY(m_grabber->StartPreview());
}

void TestCaptureRecording::cleanup()
{
    // Reset here as well as in the test, because a failed check in
    // SourceRunningAheadKeepsToRealTime returns before its own reset and would leave later tests
    // with a source running ahead.
    TestDevices::RunTestCamerasAhead(0);
    TestDevices::RunTestMicrophonesAhead(0);
    m_grabber.reset();
}

// Three readers must agree: the header (discoverer), and every frame decoded by
// ffprobe and by GStreamer, with the sound as long as the picture.
void TestCaptureRecording::VerifyPlayable(const QString &path, double seconds, double tolerance,
                                          const QString &videoCodec, const QString &audioCodec)
{
    // Every allowance grows by the same factor as the rest of the timing when the build runs
    // slowed.
    tolerance = Slowed(tolerance);
    const Report header = MediaCheck::Discover(path);
    QVERIFY2(header.readable, qPrintable(header.log));
    // The header's duration must fall within the tolerance of the expected seconds, for example
    // 2.0 ± 0.3 s.
    QVERIFY2(qAbs(header.duration - seconds) <= tolerance, qPrintable(QString::number(header.duration)));
    QCOMPARE(header.width, 640);
    QCOMPARE(header.height, 480);
    // The codec name only has to contain the expected words, which are given as the discoverer
    // names them.
    QVERIFY2(header.videoCodec.contains(videoCodec), qPrintable(header.videoCodec));
    // An empty expected audio codec means the file must hold no sound track at all.
    if (audioCodec.isEmpty())
        QVERIFY2(header.audioCodec.isEmpty(), qPrintable(header.audioCodec));
    else
        QVERIFY2(header.audioCodec.contains(audioCodec), qPrintable(header.audioCodec));

    const Report probed = MediaCheck::ProbeEveryFrame(path);
    QVERIFY2(probed.readable, qPrintable(probed.log));
    // The file runs at 30 fps, so 2.0 s expects 60 frames; the extra 0.05 s allows about 1.5
    // frames more than the header tolerance.
    QVERIFY2(qAbs(probed.videoFrames / 30.0 - seconds) <= tolerance + 0.05,
             qPrintable(QString::number(probed.videoFrames)));
    // ffprobe must find a sound stream exactly when one is expected.
    QCOMPARE(probed.audioCodec.isEmpty(), audioCodec.isEmpty());

    const Report decoded = MediaCheck::DecodeEveryFrame(path);
    QVERIFY2(decoded.readable, qPrintable(decoded.log));
    // Two decoders may differ by one frame at most.
    QVERIFY2(qAbs(decoded.videoFrames - probed.videoFrames) <= 1,
             qPrintable(QStringLiteral("%1 %2").arg(decoded.videoFrames).arg(probed.videoFrames)));
    if (!audioCodec.isEmpty()) {
        const double pictureSeconds = decoded.videoFrames / 30.0;
        // The decoded sound must last as long as the decoded picture within 0.1 s, so neither
        // track was cut short or padded.
        QVERIFY2(qAbs(decoded.audioSeconds - pictureSeconds) <= Slowed(0.1),
                 qPrintable(QStringLiteral("sound %1 s, picture %2 s").arg(decoded.audioSeconds).arg(pictureSeconds)));
    }
}

void TestCaptureRecording::RecordsPlayableFileWhilePreviewRuns_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("videoCompressor");
    QTest::addColumn<QString>("audioCompressor");
    QTest::addColumn<int>("milliseconds");
    // The compressor names chosen in the grabber differ from the names readers report, so each row
    // carries both.
    QTest::addColumn<QString>("videoCodec"); // as gst-discoverer names them
    QTest::addColumn<QString>("audioCodec");

    QTest::newRow("AVI, MPEG-4 V2 and MP3, 2 s") << "clip.avi" << "Microsoft MPEG-4 V2" << "MPEG Layer-3" << 2000
                                                << "Microsoft MPEG-4 4.2" << "MPEG-1 Layer 3";
    QTest::newRow("WMV, 2 s") << "clip.wmv" << "Microsoft MPEG-4 V2" << "MPEG Layer-3" << 2000
                             << "Windows Media Video 8" << "Windows Media Audio 8";
    QTest::newRow("AVI, MPEG-4 V3 and PCM") << "v3.avi" << "Microsoft MPEG-4 V3" << "PCM" << 1500
                                           << "Microsoft MPEG-4 4.3" << "PCM";
    QTest::newRow("AVI, Motion JPEG and A-Law") << "mjpeg.avi" << "Motion JPEG" << "A-Law" << 1500 << "JPEG"
                                               << "A-Law";
    QTest::newRow("AVI, MPEG-4 V2 and mu-Law") << "mulaw.avi" << "Microsoft MPEG-4 V2" << "mu-Law" << 1500
                                              << "Microsoft MPEG-4 4.2" << "Mu-Law";
}

void TestCaptureRecording::RecordsPlayableFileWhilePreviewRuns()
{
    QFETCH(QString, fileName);
    QFETCH(QString, videoCompressor);
    QFETCH(QString, audioCompressor);
    QFETCH(int, milliseconds);
    // IndexOfLine looks a compressor up by its listed name, and the checks below fail if no valid
    // index was taken.
    m_grabber->SetVideoCompressor(MediaCheck::IndexOfLine(m_grabber->VideoCompressors(), videoCompressor));
    m_grabber->SetAudioCompressor(MediaCheck::IndexOfLine(m_grabber->AudioCompressors(), audioCompressor));
    QVERIFY(m_grabber->VideoCompressor() >= 0);
    QVERIFY(m_grabber->AudioCompressor() >= 0);
    const QString path = Path(fileName);
    m_grabber->SetRecordingFileName(path);
    QVERIFY(m_grabber->StartRecording());
    // Timing starts only after StartRecording returns, matching when the file begins.
    QElapsedTimer recording;
    recording.start();

    // The preview goes on while recording.
    const QString before = Path(fileName + QStringLiteral(".before.bmp"));
    // A snapshot during the recording shows the preview still serves pictures.
    QVERIFY(m_grabber->CaptureFrameSyncTo(fc_BmpFile, before));

    // The count grows, never lags the disk, and also holds what the file sink
    // still buffers (at most its 64 KiB), which the disk gets later.
    quint32 counted = 0;
    int countAhead = 0;
    // Samples every 250 ms while another step still fits: with 2000 ms it stops once 1,760 ms have
    // passed, since 1,760 + 250 exceeds 2000.
    while (recording.elapsed() + 250 <= milliseconds) {
        RunFor(250);
        const quint32 now = m_grabber->RecordingKBytesWrittenToDisk();
        const qint64 onDisk = QFileInfo(path).size() / 1024;
        // The count may never shrink or fall below the file size, and may lead it by the sink's 64
        // KiB plus 1 KB for rounding to whole kilobytes.
        QVERIFY2(now >= counted && now >= onDisk && now <= onDisk + 65,
                 qPrintable(QStringLiteral("%1 KB counted, %2 KB on disk").arg(now).arg(onDisk)));
        // Counts the samples where the count led the disk, proving it includes data the disk has
        // not got yet.
        countAhead += now > onDisk ? 1 : 0;
        counted = now;
    }
    const QString during = Path(fileName + QStringLiteral(".during.bmp"));
    QVERIFY(m_grabber->CaptureFrameSyncTo(fc_BmpFile, during));
    // Taken before StopRecording, so the time spent closing the file is not counted as recorded
    // time.
    const double recordedSeconds = recording.elapsed() / 1000.0;
    QVERIFY(m_grabber->StopRecording());
    QVERIFY2(counted > 0 && countAhead > 0, "the count only followed the disk");
    QVERIFY2(QFileInfo(path).size() / 1024 >= counted, "the disk holds less than was counted");
    // After stop everything buffered has reached the disk, so the count must equal the file size
    // in kilobytes.
    QCOMPARE(m_grabber->RecordingKBytesWrittenToDisk(), quint32(QFileInfo(path).size() / 1024));
    QFile first(before), second(during);
    QVERIFY(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
    // The two bitmaps must differ, which shows the preview moved on while recording.
    QVERIFY2(first.readAll() != second.readAll(), "the preview picture stood still while recording");

    QFETCH(QString, videoCodec);
    QFETCH(QString, audioCodec);
    VerifyPlayable(path, recordedSeconds, 0.3, videoCodec, audioCodec);
}

void TestCaptureRecording::PausedSpansAreLeftOut_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("videoCodec");
    QTest::addColumn<QString>("audioCodec");
    QTest::newRow("AVI") << "paused.avi" << "Microsoft MPEG-4 4.2" << "MPEG-1 Layer 3";
    QTest::newRow("WMV") << "paused.wmv" << "Windows Media Video 8" << "Windows Media Audio 8";
}

void TestCaptureRecording::PausedSpansAreLeftOut()
{
    QFETCH(QString, fileName);
    const QString path = Path(fileName);
    m_grabber->SetRecordingFileName(path);
    QVERIFY(m_grabber->StartRecording());
    // One second recorded, one paused and one more recorded, so the file must hold 2.0 s.
    RunFor(1000);
    QVERIFY(m_grabber->PauseRecording());
    // A second pause while already paused is refused.
    QVERIFY(!m_grabber->PauseRecording());
    RunFor(1000);
    QVERIFY(m_grabber->ResumeRecording());
    RunFor(1000);
    QVERIFY(m_grabber->StopRecording());
    QFETCH(QString, videoCodec);
    QFETCH(QString, audioCodec);
    VerifyPlayable(path, 2.0, 0.3, videoCodec, audioCodec);
}

void TestCaptureRecording::StoppedAtOnceStillPlays_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("AVI") << "brief.avi";
    QTest::newRow("WMV") << "brief.wmv";
}

void TestCaptureRecording::StoppedAtOnceStillPlays()
{
    QFETCH(QString, fileName);
    const QString path = Path(fileName);
    // Stops straight after the start, with zero milliseconds of recording.
    QVERIFY(RecordFor(*m_grabber, path, 0));
    QVERIFY(MediaCheck::Discover(path).readable);
    const Report probed = MediaCheck::ProbeEveryFrame(path);
    // Even this brief file must carry a sound stream.
    QVERIFY2(probed.readable && !probed.audioCodec.isEmpty(), qPrintable(probed.log));
    // At least one picture must decode.
    QVERIFY(MediaCheck::DecodeEveryFrame(path).videoFrames >= 1);
}

void TestCaptureRecording::HeldRecordingStartsAtRelease()
{
    const QString path = Path(QStringLiteral("held.avi"));
    // While held, the recording is started but writes nothing until it is released.
    m_grabber->SetHoldRecording(true);
    m_grabber->SetRecordingFileName(path);
    QVERIFY(m_grabber->StartRecording());
    RunFor(1000);
    m_grabber->SetHoldRecording(false);
    // The expected length is timed from the release, not from StartRecording.
    QElapsedTimer released;
    released.start();
    RunFor(1000);
    const double recordedSeconds = released.elapsed() / 1000.0;
    QVERIFY(m_grabber->StopRecording());
    VerifyPlayable(path, recordedSeconds, 0.3, QStringLiteral("Microsoft MPEG-4 4.2"), QStringLiteral("MPEG-1 Layer 3"));
}

void TestCaptureRecording::FileRunsAtFrameRateWhateverCameraGives()
{
    const QString path = Path(QStringLiteral("twenty.avi"));
    // The camera is set to 20 fps, and the file must be stamped at that same rate.
    m_grabber->SetFrameRate(20);
    QVERIFY(RecordFor(*m_grabber, path, 2000));
    const Report header = MediaCheck::Discover(path);
    QCOMPARE(header.frameRate, 20.0);
    const Report probed = MediaCheck::ProbeEveryFrame(path);
    QCOMPARE(probed.frameRate, 20.0);
    // Two seconds at 20 fps is 40 frames, and up to 6 more or fewer are accepted.
    QVERIFY2(qAbs(probed.videoFrames - 40) <= 6, qPrintable(QString::number(probed.videoFrames)));
    // The frame count at 20 fps must agree with the stream's own duration within 0.1 s, for
    // example 40 frames against 2.0 s.
    QVERIFY2(qAbs(probed.videoFrames / 20.0 - probed.duration) <= 0.1, qPrintable(QString::number(probed.duration)));
    const Report decoded = MediaCheck::DecodeEveryFrame(path);
    QVERIFY(decoded.readable);
    QCOMPARE(decoded.videoFrames, probed.videoFrames);
}

void TestCaptureRecording::NoSoundTrackWithoutAudioRecording()
{
    const QString path = Path(QStringLiteral("silent.avi"));
    // With sound recording off, VerifyPlayable gets an empty audio codec and so requires no sound
    // stream.
    m_grabber->SetAudioRecording(false);
    QVERIFY(RecordFor(*m_grabber, path, 1000));
    VerifyPlayable(path, 1.0, 0.3, QStringLiteral("Microsoft MPEG-4 4.2"), QString());
    QVERIFY(MediaCheck::DecodeEveryFrame(path).audioSeconds == 0);

    // A recording made unpausable refuses Pause, stops once with true, and a second Stop finds
    // nothing to end.
    m_grabber->SetRecordingCanPause(false);
    m_grabber->SetRecordingFileName(Path(QStringLiteral("unpausable.avi")));
    QVERIFY(m_grabber->StartRecording());
    QVERIFY(!m_grabber->PauseRecording());
    QVERIFY(m_grabber->StopRecording());
    QVERIFY(!m_grabber->StopRecording());
}

void TestCaptureRecording::ChosenSoundFormatReachesFile_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("compressor");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    // The chosen format must reach the file unchanged: 8000 Hz with one channel as PCM, and 22050
    // Hz with one channel through MP3.
    QTest::newRow("8 kHz 8-bit mono PCM") << "8000 Hz, 8-bit Mono" << "PCM" << 8000 << 1;
    QTest::newRow("22 kHz mono MP3") << "22050 Hz, 16-bit Mono" << "MPEG Layer-3" << 22050 << 1;
}

void TestCaptureRecording::ChosenSoundFormatReachesFile()
{
    QFETCH(QString, format);
    QFETCH(QString, compressor);
    m_grabber->SetAudioFormat(MediaCheck::IndexOfLine(m_grabber->AudioFormats(), format));
    m_grabber->SetAudioCompressor(MediaCheck::IndexOfLine(m_grabber->AudioCompressors(), compressor));
    const QString path = Path(format + QStringLiteral(".avi"));
    QVERIFY(RecordFor(*m_grabber, path, 1000));
    // ffprobe prints the sound stream's rate and channel count as "rate,channels", for example
    // "8000,1".
    const QString facts = MediaCheck::AllOutput(
        QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                    QStringLiteral("a"), QStringLiteral("-show_entries"),
                                    QStringLiteral("stream=sample_rate,channels"), QStringLiteral("-of"),
                                    QStringLiteral("csv=p=0"), path});
    QFETCH(int, rate);
    QFETCH(int, channels);
    QCOMPARE(facts.trimmed(), QStringLiteral("%1,%2").arg(rate).arg(channels));
    // Most of the one-second recording must decode as sound.
    QVERIFY(MediaCheck::DecodeEveryFrame(path).audioSeconds > 0.8);
}

void TestCaptureRecording::SoundFollowsInputLevelAndBalance_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("balance");
    QTest::addColumn<bool>("rightOnly");
    QTest::addColumn<bool>("heard");
    // Level runs from 0 to 65535 and balance from -32768 to 32767; fully left with only the right
    // channel measured must be silent.
    QTest::newRow("tone at full level") << "Test Tone" << 65535 << 0 << false << true;
    QTest::newRow("tone at level 0") << "Test Tone" << 0 << 0 << false << false;
    QTest::newRow("silent input") << "Silence" << 65535 << 0 << false << false;
    QTest::newRow("balance left, right channel") << "Test Tone" << 65535 << -32768 << true << false;
    QTest::newRow("balance right, right channel") << "Test Tone" << 65535 << 32767 << true << true;
}

void TestCaptureRecording::SoundFollowsInputLevelAndBalance()
{
    QFETCH(QString, input);
    QFETCH(int, level);
    QFETCH(int, balance);
    m_grabber->SetAudioCompressor(MediaCheck::IndexOfLine(m_grabber->AudioCompressors(), QStringLiteral("PCM")));
    m_grabber->SetAudioInput(MediaCheck::IndexOfLine(m_grabber->AudioInputs(), input));
    m_grabber->SetAudioInputLevel(level);
    m_grabber->SetAudioInputBalance(balance);
    // The data tag names the file, so each row writes a file of its own.
    const QString path = Path(QStringLiteral("%1.avi").arg(QTest::currentDataTag()));
    QVERIFY(RecordFor(*m_grabber, path, 1000));
    QFETCH(bool, rightOnly);
    QFETCH(bool, heard);
    const double loudest = MediaCheck::LoudestSound(path, rightOnly ? MediaCheck::Channels::Right : MediaCheck::Channels::Both);
    // A heard tone peaks between -12 and 0, and silence must stay below -60.
    QVERIFY2(heard ? loudest > -12 && loudest <= 0 : loudest < -60, qPrintable(QString::number(loudest)));
}

// Each channel's peak against the test tone's own (a sine at half of full
// scale): the near side keeps the tone as it is at balance 0, never louder,
// and the far side is silent.
void TestCaptureRecording::BalanceLowersOnlyTheFarSide_data()
{
    QTest::addColumn<int>("balance");
    QTest::addColumn<bool>("leftHeard");
    QTest::addColumn<bool>("rightHeard");
    QTest::newRow("centre") << 0 << true << true;
    QTest::newRow("fully left") << -32768 << true << false;
    QTest::newRow("fully right") << 32767 << false << true;
}

void TestCaptureRecording::BalanceLowersOnlyTheFarSide()
{
    QFETCH(int, balance);
    m_grabber->SetAudioCompressor(MediaCheck::IndexOfLine(m_grabber->AudioCompressors(), QStringLiteral("PCM")));
    m_grabber->SetAudioInputBalance(balance);
    const QString path = Path(QStringLiteral("balance %1.avi").arg(QTest::currentDataTag()));
    QVERIFY(RecordFor(*m_grabber, path, 1000));
    // A sine at half of full scale peaks at 20 * log10(0.5), about -6.02 dBFS, and a heard side
    // must come within 0.5 of it.
    const double tonePeak = 20 * std::log10(0.5);
    QFETCH(bool, leftHeard);
    QFETCH(bool, rightHeard);
    const std::pair<MediaCheck::Channels, bool> sides[] = {{MediaCheck::Channels::Left, leftHeard},
                                                           {MediaCheck::Channels::Right, rightHeard}};
    // Each side is measured on its own, and the peak is logged before the check.
    for (const auto &[channel, heard] : sides) {
        const double peak = MediaCheck::LoudestSound(path, channel);
        qInfo("%s: %s channel peaks at %.2f dBFS", QTest::currentDataTag(),
              channel == MediaCheck::Channels::Left ? "left" : "right", peak);
        QVERIFY2(heard ? qAbs(peak - tonePeak) <= 0.5 : peak < -60, qPrintable(QString::number(peak)));
    }
}

void TestCaptureRecording::CompressorSettingTakesEffect()
{
    // The dialog's quality goes into the next recording: low quality, a far smaller file.
    const auto recordAtQuality = [this](int quality, const QString &name) -> qint64 {
        // The zero-delay timer fires once ShowDialog's modal loop runs: it sets the spin box named
        // CompressorSetting and queues accept, so the dialog closes from inside its own event
        // loop.
        QTimer::singleShot(0, this, [quality] {
            QWidget *dialog = QApplication::activeModalWidget();
            auto *setting = dialog ? dialog->findChild<QSpinBox *>(QStringLiteral("CompressorSetting")) : nullptr;
            if (setting)
                setting->setValue(quality);
            if (dialog)
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        // Gives -1 if the dialog was refused or the recording failed, which fails the size check
        // below.
        if (!m_grabber->ShowDialog(dlg_VideoCompressor) || !RecordFor(*m_grabber, Path(name), 2000))
            return -1;
        return QFileInfo(Path(name)).size();
    };
    const qint64 low = recordAtQuality(10, QStringLiteral("low.avi"));
    const qint64 high = recordAtQuality(100, QStringLiteral("high.avi"));
    // The high-quality file must be more than twice the low one: 200 KB at low quality needs more
    // than 400 KB at high.
    QVERIFY2(low > 0 && high > 2 * low, qPrintable(QStringLiteral("%1 %2").arg(low).arg(high)));
    // Even at the lowest quality every frame must still decode.
    QVERIFY(MediaCheck::ProbeEveryFrame(Path(QStringLiteral("low.avi"))).readable);
}

void TestCaptureRecording::RefusedFileGivesFalseAndNoFile_data()
{
    QTest::addColumn<QString>("target");
    // Root may write anywhere, so each case fails for a reason permissions do not decide.
    QTest::newRow("missing folder") << "missing/clip.avi";
    // plain.txt is created as a file, so no folder can exist below it.
    QTest::newRow("below a plain file") << "plain.txt/sub/clip.avi";
    // folder.avi is created as a folder before the recording is tried.
    QTest::newRow("a folder by that name") << "folder.avi";
    // An empty target becomes a null path, with no folder joined to it.
    QTest::newRow("no name") << "";
    QTest::newRow("read-only file system") << "readonly/clip.avi";
}

void TestCaptureRecording::RefusedFileGivesFalseAndNoFile()
{
    QFile plain(Path(QStringLiteral("plain.txt")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("folder.avi")));
    QFETCH(QString, target);
    // The read-only disk is mounted only for its own row and is unmounted when this object goes
    // out of scope.
    std::optional<SmallDisk> readOnly;
    if (target.startsWith(QLatin1String("readonly/"))) {
        QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("readonly")));
        readOnly.emplace(Path(QStringLiteral("readonly")), QStringLiteral("1M"), true);
        REQUIRE_MOUNTED(*readOnly);
    }
    const QString path = target.isEmpty() ? QString() : Path(target);
    m_grabber->SetRecordingFileName(path);
    QVERIFY(!m_grabber->StartRecording());
    // A folder in the file's place must still be there and still empty; in every other row no file
    // may appear.
    if (target == QLatin1String("folder.avi"))
        QVERIFY(QFileInfo(path).isDir() && QDir(path).isEmpty());
    else
        QVERIFY(path.isEmpty() || !QFileInfo::exists(path));
    // A recording that never started cannot be stopped.
    QVERIFY(!m_grabber->StopRecording());
    // The preview is untouched and the next recording works.
    const QString after = Path(QStringLiteral("after %1.avi").arg(QTest::currentDataTag()));
    QVERIFY(m_grabber->CaptureFrameSyncTo(fc_JpegFile, after + QStringLiteral(".jpg")));
    // A refused target must not affect the next recording to a valid path.
    QVERIFY(RecordFor(*m_grabber, after, 500));
    const Report probed = MediaCheck::ProbeEveryFrame(after);
    QVERIFY2(probed.readable, qPrintable(probed.log));
}

void TestCaptureRecording::ExistingFileIsLeftAsItWas_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("read-only file") << true;
    QTest::newRow("writable file") << false;
}

// A recording only ever writes a file of its own: one already there is refused,
// whoever runs the program, and stays byte for byte as it was.
void TestCaptureRecording::ExistingFileIsLeftAsItWas()
{
    QFETCH(bool, readOnly);
    const QString path = Path(QStringLiteral("existing.avi"));
    // The content starts like a RIFF file, so the refusal cannot depend on what the file holds.
    const QByteArray content("RIFF the user's own file");
    QFile existing(path);
    QVERIFY(existing.open(QIODevice::WriteOnly) && existing.write(content) == content.size());
    existing.close();
    if (readOnly)
        QVERIFY(existing.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // Remembered so the checks can show the refusal changed neither the content nor the mode.
    const QFile::Permissions permissions = existing.permissions();

    m_grabber->SetRecordingFileName(path);
    QVERIFY(!m_grabber->StartRecording());
    QVERIFY(!m_grabber->StopRecording());
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), content);
    QCOMPARE(existing.permissions(), permissions);
    existing.close();
    // Owner write is given back so the file can be removed before the next row makes it again.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(QFile::remove(path));
}

void TestCaptureRecording::NothingRecordedGivesFalseAndNoFile_data()
{
    QTest::addColumn<bool>("held");
    QTest::newRow("held and never released") << true;
    QTest::newRow("paused right after the start") << false;
}

// Stop neither blocks waiting for pictures that cannot come nor leaves a file
// other programs refuse: true only with a file that decodes, false without a file.
void TestCaptureRecording::NothingRecordedGivesFalseAndNoFile()
{
    QFETCH(bool, held);
    const QString path = Path(QStringLiteral("%1.avi").arg(QTest::currentDataTag()));
    // One row holds the recording and never releases it; the other pauses it at once.
    m_grabber->SetHoldRecording(held);
    m_grabber->SetRecordingFileName(path);
    QVERIFY(m_grabber->StartRecording());
    if (!held)
        QVERIFY(m_grabber->PauseRecording());
    // A held recording waits one second first; the paused one is stopped at once.
    RunFor(held ? 1000 : 0);
    QElapsedTimer blocked;
    blocked.start();
    const bool whole = m_grabber->StopRecording();
    const qint64 stopMs = blocked.elapsed();
    std::printf("Stop took %lld ms and gave %s\n", stopMs, whole ? "true" : "false");
    // Stop must return within 600 ms instead of waiting for pictures that never come.
    QVERIFY2(stopMs < 600, qPrintable(QString::number(stopMs)));
    // Held must give false with no file, while paused at once may give either false with no file
    // or true with a file that decodes.
    if (held || !whole) {
        QVERIFY(!whole);
        QVERIFY(!QFileInfo::exists(path));
    } else {
        QVERIFY(MediaCheck::Discover(path).readable);
        const Report probed = MediaCheck::ProbeEveryFrame(path);
        QVERIFY2(probed.readable, qPrintable(probed.log));
    }
    // The preview must still deliver a picture after the empty recording.
    QVERIFY(m_grabber->CaptureFrameSyncTo(fc_BmpFile, Path(QStringLiteral("still running.bmp"))));
}

void TestCaptureRecording::RecordingFailureStaysInBranch_data()
{
    QTest::addColumn<QString>("diskSize");
    QTest::addColumn<bool>("otherWriter");
    // One row lets the recording fill a 1M disk itself; the other starts on 8M and fills the rest
    // with a second file after 700 ms.
    QTest::newRow("disk filled by the recording") << "1M" << false;
    QTest::newRow("disk filled by another writer") << "8M" << true;
}

// A full disk ends the recording with what was written and says so through its
// own event; the camera is not lost and the preview goes on.
void TestCaptureRecording::RecordingFailureStaysInBranch()
{
    QFETCH(QString, diskSize);
    QFETCH(bool, otherWriter);
    const QString folder = Path(QStringLiteral("small disk"));
    QVERIFY(QDir().mkpath(folder));
    SmallDisk disk(folder, diskSize);
    REQUIRE_MOUNTED(disk);
    QStringList reasons;
    int lost = 0;
    connect(m_grabber.get(), &TVideoGrabber::RecordingFailed, this, [&](const QString &reason) { reasons << reason; });
    connect(m_grabber.get(), &TVideoGrabber::DeviceLost, this, [&] { ++lost; });

    const QString path = QDir(folder).filePath(QStringLiteral("full.avi"));
    m_grabber->SetRecordingFileName(path);
    QVERIFY(m_grabber->StartRecording());
    if (otherWriter) {
        RunFor(700);
        QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
        // Unbuffered writes hit the disk directly, so a short write shows the disk is full and
        // ends the loop.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(64 * 1024, 'x');
        while (filler.write(block) == block.size()) {
        }
    }
    // Waits up to 30 s for the single failure event.
    QTRY_COMPARE_WITH_TIMEOUT(reasons.size(), 1, 30000);
    QVERIFY2(!reasons.first().isEmpty(), "no reason given");
    std::printf("recording failed: %s\n", qPrintable(reasons.first()));
    // A recording ended by failure does not count as stopped whole.
    QVERIFY(!m_grabber->StopRecording());

    const QString before = Path(QStringLiteral("%1 1.bmp").arg(QTest::currentDataTag()));
    const QString later = Path(QStringLiteral("%1 2.bmp").arg(QTest::currentDataTag()));
    QVERIFY(m_grabber->CaptureFrameSyncTo(fc_BmpFile, before));
    // Snapshots 3.5 s apart must differ, showing the preview goes on.
    RunFor(3500);
    QVERIFY(m_grabber->CaptureFrameSyncTo(fc_BmpFile, later));
    QFile first(before), second(later);
    QVERIFY(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
    QVERIFY2(first.readAll() != second.readAll(), "the preview froze after the failure");
    // The camera never counted as lost during the disk failure.
    QCOMPARE(lost, 0);
    // The failure was reported once only, even after more time passed.
    QCOMPARE(reasons.size(), 1);

    if (otherWriter) {
        // Nothing is left to end the file with; readers must still not hang on it.
        QElapsedTimer reading;
        reading.start();
        MediaCheck::DecodeEveryFrame(path);
        QVERIFY2(reading.elapsed() < 10000, "a reader hung on the file");
    } else {
        // What was written plays to its end.
        const Report header = MediaCheck::Discover(path);
        QVERIFY2(header.readable && header.duration > 0.2 && !header.audioCodec.isEmpty(), qPrintable(header.log));
        const Report probed = MediaCheck::ProbeEveryFrame(path);
        QVERIFY2(probed.readable && probed.videoFrames > 5, qPrintable(probed.log));
        const Report decoded = MediaCheck::DecodeEveryFrame(path);
        QVERIFY2(decoded.readable && decoded.audioSeconds > 0.2, qPrintable(decoded.log));
    }
    QVERIFY(RecordFor(*m_grabber, Path(QStringLiteral("after %1.avi").arg(QTest::currentDataTag())), 500));
}

void TestCaptureRecording::BufferListsAreCutAndRestamped()
{
    m_grabber->StopPreview();
    // Buffer lists are switched on only for this start, and switched off again right after it
    // returns whether it succeeded or not.
    TestDevices::SendBufferLists(true);
    const bool started = m_grabber->StartPreview();
    TestDevices::SendBufferLists(false);
    QVERIFY(started);
    const QString path = Path(QStringLiteral("lists.avi"));
    m_grabber->SetRecordingFileName(path);
    QVERIFY(m_grabber->StartRecording());
    RunFor(1000);
    QVERIFY(m_grabber->PauseRecording());
    RunFor(1000);
    QVERIFY(m_grabber->ResumeRecording());
    RunFor(1000);
    QVERIFY(m_grabber->StopRecording());
    // Three seconds were run with one paused, so the file must hold 2.0 s.
    VerifyPlayable(path, 2.0, 0.3, QStringLiteral("Microsoft MPEG-4 4.2"), QStringLiteral("MPEG-1 Layer 3"));
}

// The checks above are only worth their readers' verdicts: a decode error that
// ffprobe reports, with exit status 0, fails the frame check.
void TestCaptureRecording::FrameCheckFailsOnDecodeErrors()
{
    const QString path = Path(QStringLiteral("damaged.avi"));
    QVERIFY(RecordFor(*m_grabber, path, 1500));
    QVERIFY(MediaCheck::ProbeEveryFrame(path).readable);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // 30,000 bytes of noise; seed 7 makes them the same on every run.
    QByteArray noise(30000, '\0');
    QRandomGenerator generator(7);
    for (char &byte : noise)
        byte = char(generator.bounded(256));
    // The noise overwrites the middle of the file, leaving the header and index where they were.
    QVERIFY(file.seek(file.size() / 2) && file.write(noise) == noise.size());
    file.close();
    const Report probed = MediaCheck::ProbeEveryFrame(path);
    // The damaged file must be reported unreadable, with a log saying why.
    QVERIFY2(!probed.readable && !probed.log.isEmpty(), qPrintable(probed.log));
}

void TestCaptureRecording::StartsCameraWhenPreviewIsNotRunning()
{
    m_grabber->StopPreview();
    // With the preview stopped there is no picture to snapshot.
    QVERIFY(!m_grabber->CaptureFrameSyncTo(fc_BmpFile, Path(QStringLiteral("stopped.bmp"))));
    const QString path = Path(QStringLiteral("unpreviewed.avi"));
    // Recording must start the camera on its own when the preview is off.
    QVERIFY(RecordFor(*m_grabber, path, 1000));
    VerifyPlayable(path, 1.0, 0.3, QStringLiteral("Microsoft MPEG-4 4.2"), QStringLiteral("MPEG-1 Layer 3"));

    // Without a camera, StartRecording fails and leaves no file.
    m_grabber->SetVideoDevice(-1);
    m_grabber->StopPreview();
    m_grabber->SetRecordingFileName(Path(QStringLiteral("nocamera.avi")));
    QVERIFY(!m_grabber->StartRecording());
    QVERIFY(!QFileInfo::exists(Path(QStringLiteral("nocamera.avi"))));
}

void TestCaptureRecording::LostCameraStillLeavesPlayableFile()
{
    // As the main window does: stop the recording and the preview inside the handler.
    QThread *lostOn = nullptr;
    int lostCount = 0;
    bool stopped = false;
    // Notes the thread the handler ran on and calls Stop and StopPreview from inside it, so both
    // must work from within the signal.
    connect(m_grabber.get(), &TVideoGrabber::DeviceLost, this, [&] {
        lostOn = QThread::currentThread();
        ++lostCount;
        stopped = m_grabber->StopRecording();
        m_grabber->StopPreview();
    });
    const QString path = Path(QStringLiteral("lost.avi"));
    m_grabber->SetRecordingFileName(path);
    QVERIFY(m_grabber->StartRecording());
    RunFor(1500);
    TestDevices::FailRunningTestCameras();
    QTRY_COMPARE_WITH_TIMEOUT(lostCount, 1, 5000);
    // The handler must run on the application's own thread.
    QCOMPARE(lostOn, QCoreApplication::instance()->thread());
    QVERIFY(stopped);
    // A further 200 ms then confirms the loss was signalled only once.
    RunFor(200);
    QCOMPARE(lostCount, 1);
    // The 1.5 s recorded before the failure must play back, with a looser tolerance of 0.35 s.
    VerifyPlayable(path, 1.5, 0.35, QStringLiteral("Microsoft MPEG-4 4.2"), QStringLiteral("MPEG-1 Layer 3"));

    // A new start gets a working camera again.
    QVERIFY(m_grabber->StartPreview());
    // A fresh preview after the loss must deliver pictures again.
    QVERIFY(m_grabber->CaptureFrameSyncTo(fc_JpegFile, Path(QStringLiteral("after-loss.jpg"))));
}

void TestCaptureRecording::DestroyingGrabberFinishesFile()
{
    const QString path = Path(QStringLiteral("exit.avi"));
    m_grabber->SetRecordingFileName(path);
    QVERIFY(m_grabber->StartRecording());
    RunFor(1000);
    // Destroying the grabber during a recording must finish the file so that it still plays for
    // about 1 s.
    m_grabber.reset();
    VerifyPlayable(path, 1.0, 0.3, QStringLiteral("Microsoft MPEG-4 4.2"), QStringLiteral("MPEG-1 Layer 3"));
}

void TestCaptureRecording::SourceRunningAheadKeepsToRealTime_data()
{
    QTest::addColumn<bool>("camera");
    QTest::addColumn<int>("aheadSeconds");
    // One row runs the microphone ten minutes ahead, the other the camera thirty seconds ahead.
    QTest::newRow("microphone ten minutes ahead") << false << 600;
    QTest::newRow("camera half a minute ahead") << true << 30;
}

// A source whose clock has run ahead (a sound server's source after the server
// stalled) stamps what it gives later than it took it. The file keeps to the
// time that passed: nothing fills the gap up to such a stamp with silence or
// repeated pictures, its end comes in time with its index, and nothing is left
// working once it is closed.
void TestCaptureRecording::SourceRunningAheadKeepsToRealTime()
{
    QFETCH(bool, camera);
    QFETCH(int, aheadSeconds);
    // Picks which test source runs ahead for this row.
    const auto runAhead = camera ? &TestDevices::RunTestCamerasAhead : &TestDevices::RunTestMicrophonesAhead;
    // PCM keeps the sound uncompressed, so any padding with silence would show in its length.
    m_grabber->SetAudioCompressor(MediaCheck::IndexOfLine(m_grabber->AudioCompressors(), QStringLiteral("PCM")));
    // The processor time of a quiet second before recording is the baseline for the check
    // afterward.
    const double idleProcessorSeconds = SettledProcessorSecondsOverASecond();
    const QString path = Path(QStringLiteral("ahead %1.avi").arg(QTest::currentDataTag()));
    m_grabber->SetRecordingFileName(path);
    QVERIFY(m_grabber->StartRecording());
    QElapsedTimer recording;
    recording.start();
    RunFor(1000);
    // The offset is in nanoseconds: 600 s is 600,000,000,000, which needs 64 bits, hence the cast
    // before multiplying.
    runAhead(std::int64_t(aheadSeconds) * 1000000000);
    RunFor(1000);
    const double recordedSeconds = recording.elapsed() / 1000.0;
    QVERIFY(m_grabber->StopRecording());
    // The source's clock is put back once the recording has stopped.
    runAhead(0);

    const double afterProcessorSeconds = ProcessorSecondsOverASecond();
    // After stopping, a quiet second may use at most twice the baseline plus 0.1 s: a baseline of
    // 0.02 s allows 0.14 s.
    QVERIFY2(afterProcessorSeconds <= 2 * idleProcessorSeconds + Slowed(0.1),
             qPrintable(QStringLiteral("%1 s of processor time in an idle second after the recording, %2 s before")
                            .arg(afterProcessorSeconds)
                            .arg(idleProcessorSeconds)));
    // The file must end with its index written.
    QVERIFY(MediaCheck::HasAviIndex(path));
    // The file must last as long as real time passed, not as long as the jumped stamps suggest.
    VerifyPlayable(path, recordedSeconds, 0.3, QStringLiteral("Microsoft MPEG-4 4.2"), QStringLiteral("PCM"));
}

// Creates the application and runs each slot, with its data rows, in declaration order.
QTEST_MAIN(TestCaptureRecording)
#include "test_capture_recording.moc"
