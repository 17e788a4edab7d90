/*
 * Tests the functions that read a video's length, size and first frame, using clips that
 * gst-launch-1.0 makes in a temporary folder, short recordings from the test camera and
 * microphone, and files that are not video. initTestCase must run first because every other test
 * reads the files it makes. One row of FactsOfRecording keeps a SlowFileOpening alive, so each
 * file opening waits three seconds before its first read, and the facts must still arrive.
 * Durations count 100-nanosecond units, so 75 seconds is 750 000 000.
 */
#include "SlowFileOpening.h"

#include "library/videofileinfo/VideoFileInfo.h"
#include "platform/capture/CaptureTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <optional>

class TestVideoFileInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void FactsOfRecording_data();
    void FactsOfRecording();
    void FrameAndFactsOfRecording();
    void NothingFromWhatIsNoVideo_data();
    void NothingFromWhatIsNoVideo();
    void DurationRightAfterStop();

private:
    // Every file, made or missing, is named inside the temporary folder, which is removed when the
    // test object goes.
    QString Path(const QString &name) const { return m_folder.filePath(name); }

    QTemporaryDir m_folder;
};

void TestVideoFileInfo::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // 75 seconds of a small picture, made without waiting for them to pass.
    QVERIFY(MediaCheck::Run(
        QStringLiteral("gst-launch-1.0"),
        {QStringLiteral("-q"), QStringLiteral("videotestsrc"), QStringLiteral("num-buffers=375"), QStringLiteral("!"),
         QStringLiteral("video/x-raw,width=160,height=120,framerate=5/1"), QStringLiteral("!"), QStringLiteral("jpegenc"),
         QStringLiteral("!"), QStringLiteral("avimux"), QStringLiteral("!"), QStringLiteral("filesink"),
         QStringLiteral("location=") + Path(QStringLiteral("long clip.avi"))}));
    // Each encoder writes one picture straight to a file named .avi, with no muxer, so these are a
    // JPEG and a PNG under a video name.
    for (const QString &encoder : {QStringLiteral("jpegenc"), QStringLiteral("pngenc")})
        QVERIFY(MediaCheck::Run(QStringLiteral("gst-launch-1.0"),
                                {QStringLiteral("-q"), QStringLiteral("videotestsrc"), QStringLiteral("num-buffers=1"),
                                 QStringLiteral("!"), QStringLiteral("video/x-raw,width=640,height=480"),
                                 QStringLiteral("!"), encoder, QStringLiteral("!"), QStringLiteral("filesink"),
                                 QStringLiteral("location=") + Path(encoder + QStringLiteral(".avi"))}));
    // A few bytes of plain text, also named .avi.
    QFile text(Path(QStringLiteral("text.avi")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("no video here\n");
}

void TestVideoFileInfo::FactsOfRecording_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // How long each opening of the file waits for its first read, as on a
    // loaded machine: the facts must still come, not a length of 0.
    QTest::addColumn<int>("openingMs");
    // 375 buffers at 5 frames a second make 75 seconds, which is 750 000 000 units; the last
    // column, 0, means no slow opening.
    QTest::newRow("75 seconds") << "long clip.avi" << qint64(750'000'000) << 160 << 120 << 0;
    QTest::newRow("75 seconds, opened slowly") << "long clip.avi" << qint64(750'000'000) << 160 << 120 << 3000;
}

void TestVideoFileInfo::FactsOfRecording()
{
    QFETCH(QString, name);
    QFETCH(int, openingMs);
    // The slow source lives until the function returns, so it covers both GetVideoFileInfo and
    // ProbeVideoFile; its destructor sets its rank back to none.
    std::optional<SlowFileOpening> slowly;
    if (openingMs > 0) {
        slowly.emplace(std::chrono::milliseconds(openingMs));
        QVERIFY(slowly->IsReady());
    }
    qint64 duration = 0;
    int width = 0, height = 0;
    QVERIFY(GetVideoFileInfo(Path(name), duration, width, height));
    QTEST(duration, "duration");
    QTEST(width, "width");
    QTEST(height, "height");

    // ProbeVideoFile writes the first frame to this picture, whose size must match the width and
    // height it reports.
    const QString frame = Path(name + QStringLiteral(".bmp"));
    // The outputs are reset so the checks below see only what ProbeVideoFile wrote, not values
    // left by GetVideoFileInfo.
    duration = 0;
    width = height = 0;
    QVERIFY(ProbeVideoFile(Path(name), frame, duration, width, height));
    QTEST(duration, "duration");
    QTEST(width, "width");
    QCOMPARE(QImage(frame).size(), QSize(width, height));
}

void TestVideoFileInfo::FrameAndFactsOfRecording()
{
    TVideoGrabber recorder;
    UseTestDevices(recorder);
    const QString video = Path(QStringLiteral("recorded.avi"));
    QVERIFY(RecordFor(recorder, video, 1500));

    QWidget owner;
    const QString frame = Path(QStringLiteral("recorded first.bmp"));
    qint64 duration = 0, frameCount = 0;
    int width = 0, height = 0, bitRate = 0, channels = 0, sampleRate = 0, bits = 0;
    double frameRate = 0;
    QString videoCodec, audioCodec;
    QVERIFY(GrabVideoFrame(&owner, video, frame, duration, frameCount, width, height, videoCodec, audioCodec,
                           frameRate, bitRate, channels, sampleRate, bits));
    // The grab must not leave a grabber behind as a child of the widget it was given.
    QVERIFY(owner.findChildren<TVideoGrabber *>().isEmpty());
    // 1500 milliseconds of recording are 15 000 000 units; up to 3 000 000 units (0.3 seconds)
    // either way is accepted.
    QVERIFY2(qAbs(duration - 15'000'000) <= 3'000'000, qPrintable(QString::number(duration)));
    QCOMPARE(QSize(width, height), QSize(640, 480));
    QCOMPARE(QImage(frame).size(), QSize(640, 480));
    // A mean grey above 20 shows that the saved frame is not black.
    QVERIFY(MeanGrey(frame) > 20);
    QCOMPARE(frameRate, 30.0);
    QVERIFY(frameCount > 30);
    QVERIFY(bitRate > 0);
    QCOMPARE(channels, 2);
    QCOMPARE(sampleRate, 44100);
    QVERIFY(!videoCodec.isEmpty() && !audioCodec.isEmpty());
}

void TestVideoFileInfo::NothingFromWhatIsNoVideo_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("text named .avi") << "text.avi";
    QTest::newRow("JPEG named .avi") << "jpegenc.avi";
    QTest::newRow("PNG named .avi") << "pngenc.avi";
    QTest::newRow("missing") << "missing.avi";
}

void TestVideoFileInfo::NothingFromWhatIsNoVideo()
{
    QFETCH(QString, name);
    qint64 duration = 0;
    int width = 0, height = 0;
    QVERIFY(!GetVideoFileInfo(Path(name), duration, width, height));
    // On failure the outputs must be left at zero.
    QCOMPARE(duration + width + height, 0);
    const QString frame = Path(name + QStringLiteral(".bmp"));
    QVERIFY(!ProbeVideoFile(Path(name), frame, duration, width, height));
    QCOMPARE(duration + width + height, 0);
    // A failed probe must not leave a frame picture behind.
    QVERIFY(!QFileInfo::exists(frame));

    QWidget owner;
    qint64 frameCount = 0;
    int bitRate = 0, channels = 0, sampleRate = 0, bits = 0;
    double frameRate = 0;
    QString videoCodec, audioCodec;
    QVERIFY(!GrabVideoFrame(&owner, Path(name), frame, duration, frameCount, width, height, videoCodec, audioCodec,
                            frameRate, bitRate, channels, sampleRate, bits));
    QCOMPARE(QSize(width, height), QSize(0, 0));
}

void TestVideoFileInfo::DurationRightAfterStop()
{
    TVideoGrabber recorder;
    UseTestDevices(recorder);
    const QString video = Path(QStringLiteral("just stopped.wmv"));
    // The duration is read straight after StopRecording returns; 2000 milliseconds are 20 000 000
    // units, and up to 3 000 000 either way is accepted.
    QVERIFY(RecordFor(recorder, video, 2000));
    qint64 duration = 0;
    int width = 0, height = 0;
    QVERIFY(GetVideoFileInfo(video, duration, width, height));
    QVERIFY2(qAbs(duration - 20'000'000) <= 3'000'000, qPrintable(QString::number(duration)));
    QCOMPARE(width, 640);
}

QTEST_MAIN(TestVideoFileInfo)
#include "test_videofileinfo.moc"
