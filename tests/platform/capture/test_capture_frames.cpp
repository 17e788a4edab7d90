/*
 * Exercises TVideoGrabber's still-frame capture, its paused and playing file player, and AVIInfo
 * against files made once in initTestCase: a two-second recording, a text file named .avi and a
 * sound-only file written by gst-launch. init gives each test a fresh grabber set up with
 * UseTestDevices, and cleanup destroys it, so no preview or player state carries from one test to
 * the next. Snapshots are judged by an outside decoder (djpeg), by reading BMP header bytes
 * directly and by comparing pictures, while both refusal tests share one data table of paths that
 * hold no video.
 */
#include "platform/capture/CaptureTestSupport.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <memory>

class TestCaptureFrames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void JpegSnapshotDecodesWithLibjpeg();
    void BmpSnapshotIs24BitOfPictureSize();
    void NothingIsWrittenWithoutPicture();
    void PlayerStandsOnFirstPicture();
    void PlayerRefusesWhatItCannotShow_data();
    void PlayerRefusesWhatItCannotShow();
    void PlayerStartsPlayingWhenAsked();
    void PreviewShowsPictureInPlace_data();
    void PreviewShowsPictureInPlace();
    void AVIInfoReadsRecording();
    void AVIInfoRefusesNonVideo_data();
    void AVIInfoRefusesNonVideo();

private:
    // Every test file lands in the temporary folder, which QTemporaryDir removes with itself when
    // the test object goes away.
    QString Path(const QString &name) const { return m_folder.filePath(name); }

    // Shared by all tests: initTestCase fills it with clip.avi, notavideo.avi and sound.avi before
    // any test slot runs, and the later tests read those files.
    QTemporaryDir m_folder;
    // Rebuilt by init and destroyed by cleanup around every test slot, including each data row of
    // the data-driven tests.
    std::unique_ptr<TVideoGrabber> m_grabber;
};

void TestCaptureFrames::initTestCase()
{
    // If the folder could not be made, every later Path would point nowhere, so the whole run
    // stops here.
    QVERIFY(m_folder.isValid());
    // A separate local grabber, destroyed when initTestCase returns, so that the recording is
    // finished before any test opens clip.avi.
    TVideoGrabber recorder;
    UseTestDevices(recorder);
    // Two seconds of recording; AVIInfoReadsRecording expects about 2 s at 640x480, and
    // PlayerStandsOnFirstPicture and PreviewShowsPictureInPlace play this file back.
    QVERIFY(RecordFor(recorder, Path(QStringLiteral("clip.avi")), 2000));

    QFile text(Path(QStringLiteral("notavideo.avi")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    // Readable bytes that form no media container, yet carry the .avi extension.
    text.write("This is a text file, not a video.\n");
    text.close();
    // A readable file that holds sound alone.
    QVERIFY(MediaCheck::Run(QStringLiteral("gst-launch-1.0"),
                             {QStringLiteral("-q"), QStringLiteral("audiotestsrc"), QStringLiteral("num-buffers=20"),
                              QStringLiteral("!"), QStringLiteral("wavenc"), QStringLiteral("!"),
                              QStringLiteral("filesink"), QStringLiteral("location=") + Path(QStringLiteral("sound.avi"))}));
    // More than 1000 bytes shows that the pipeline wrote sound data and not only a bare header.
    QVERIFY(QFileInfo(Path(QStringLiteral("sound.avi"))).size() > 1000);
}

void TestCaptureFrames::init()
{
    // A new grabber per test keeps a preview or player left open by an earlier test from changing
    // the result.
    m_grabber = std::make_unique<TVideoGrabber>();
    UseTestDevices(*m_grabber);
}

void TestCaptureFrames::cleanup()
{
    // Destroying the grabber here closes whatever it still held open before the next test's init
    // runs.
    m_grabber.reset();
}

void TestCaptureFrames::JpegSnapshotDecodesWithLibjpeg()
{
    // A snapshot needs a live picture; NothingIsWrittenWithoutPicture shows the capture fails
    // without one.
    QVERIFY(m_grabber->StartPreview());
    // Spaces, a dollar sign, quotes and a non-ASCII letter in the name check that the path reaches
    // both the encoder and djpeg unaltered.
    const QString path = Path(QStringLiteral("snap $hot 'ü'.jpg"));
    QVERIFY(m_grabber->CaptureFrameSyncTo(fc_JpegFile, path));
    const QString decoded = Path(QStringLiteral("decoded.ppm"));
    // djpeg decodes with libjpeg and writes a binary PPM, so any stream libjpeg rejects fails the
    // run.
    QVERIFY(MediaCheck::Run(QStringLiteral("djpeg"), {QStringLiteral("-pnm"), QStringLiteral("-outfile"), decoded, path}));
    QFile picture(decoded);
    QVERIFY(picture.open(QIODevice::ReadOnly));
    // A P6 header naming width 640, height 480 and a maximum sample of 255, followed by raw RGB
    // bytes.
    const QByteArray header = QByteArrayLiteral("P6\n640 480\n255\n");
    const QByteArray bytes = picture.readAll();
    QVERIFY(bytes.startsWith(header));
    // 15 header bytes plus 640 * 480 * 3 = 921,600 pixel bytes gives 921,615 bytes; another size
    // means other dimensions or a cut-off picture.
    QCOMPARE(bytes.size(), header.size() + 640 * 480 * 3);
}

void TestCaptureFrames::BmpSnapshotIs24BitOfPictureSize()
{
    QVERIFY(m_grabber->StartPreview());
    const QString path = Path(QStringLiteral("snap.bmp"));
    QVERIFY(m_grabber->CaptureFrameSyncTo(fc_BmpFile, path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // BMP header fields are little-endian, so both helpers read them at fixed byte offsets into
    // the whole file.
    const auto u32 = [&bytes](int offset) { return qFromLittleEndian<quint32>(bytes.constData() + offset); };
    const auto u16 = [&bytes](int offset) { return qFromLittleEndian<quint16>(bytes.constData() + offset); };
    QVERIFY(bytes.startsWith("BM"));
    // The file-size field at offset 2 must equal the real length of the file.
    QCOMPARE(u32(2), quint32(bytes.size()));
    // Pixel data starts after the 14-byte file header and the 40-byte info header: 14 + 40 = 54.
    QCOMPARE(u32(10), 54u);
    QCOMPARE(u32(14), 40u);
    QCOMPARE(u32(18), quint32(m_grabber->VideoWidth()));
    // Width and height must match what the grabber reports for its current picture.
    QCOMPARE(u32(22), quint32(m_grabber->VideoHeight()));
    // One plane, 24 bits per pixel and compression 0, meaning uncompressed rows.
    QCOMPARE(u16(26), quint16(1));
    QCOMPARE(u16(28), quint16(24));
    QCOMPARE(u32(30), 0u);
    // A 640-pixel row is 1,920 bytes, already a multiple of 4, so no padding: 54 + 1,920 * 480 =
    // 1,843,254 bytes.
    QCOMPARE(bytes.size(), 54 + 640 * 3 * 480);
    // QImage decodes the file on its own as a second reader of the same bytes.
    const QImage read(path);
    QCOMPARE(read.size(), QSize(640, 480));
    QVERIFY(MeanGreyOf(read) > 20);
}

void TestCaptureFrames::NothingIsWrittenWithoutPicture()
{
    // The preview was never started, so no picture exists for either format.
    for (TFrameCaptureDest destination : {fc_BmpFile, fc_JpegFile}) {
        // The enum value goes into the name, so the two formats get different paths.
        const QString path = Path(QStringLiteral("nopreview.%1").arg(int(destination)));
        QVERIFY(!m_grabber->CaptureFrameSyncTo(destination, path));
        QVERIFY(!QFileInfo::exists(path));
    }
    QVERIFY(m_grabber->StartPreview());
    // With a picture available, a target inside a missing folder must still fail and leave nothing
    // behind.
    const QString missingFolder = Path(QStringLiteral("missing/snap.jpg"));
    QVERIFY(!m_grabber->CaptureFrameSyncTo(fc_JpegFile, missingFolder));
    QVERIFY(!QFileInfo::exists(missingFolder));
}

void TestCaptureFrames::PlayerStandsOnFirstPicture()
{
    m_grabber->SetPlayerFileName(Path(QStringLiteral("clip.avi")));
    // Without autostart the player opens and stays on the clip's first picture.
    m_grabber->SetAutoStartPlayer(false);
    QVERIFY(m_grabber->OpenPlayer());
    // The dimensions come from the opened clip, recorded at 640x480 in initTestCase.
    QCOMPARE(m_grabber->VideoWidth(), 640);
    QCOMPARE(m_grabber->VideoHeight(), 480);
    const QString frame = Path(QStringLiteral("first.bmp"));
    QVERIFY(m_grabber->CaptureFrameSyncTo(fc_BmpFile, frame));
    QCOMPARE(QImage(frame).size(), QSize(640, 480));
    QVERIFY(MeanGrey(frame) > 20);
    // 300 ms in which a playing 30 fps clip would have moved on about nine pictures.
    RunFor(300);
    const QString again = Path(QStringLiteral("again.bmp"));
    QVERIFY(m_grabber->CaptureFrameSyncTo(fc_BmpFile, again));
    QCOMPARE(QImage(again), QImage(frame)); // not playing: still the first picture
    m_grabber->ClosePlayer();
    // Once the player is closed there is no picture, so the capture fails and writes no file.
    QVERIFY(!m_grabber->CaptureFrameSyncTo(fc_BmpFile, Path(QStringLiteral("closed.bmp"))));
    QVERIFY(!QFileInfo::exists(Path(QStringLiteral("closed.bmp"))));
}

namespace {

// Shared rows for both refusal tests: a text file, a sound-only file, a path where no file exists,
// and "." which Path turns into the temporary folder itself.
void AddFilesWithoutVideo()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("text named .avi") << "notavideo.avi";
    QTest::newRow("sound alone") << "sound.avi";
    QTest::newRow("missing file") << "missing.avi";
    QTest::newRow("a folder") << ".";
}

} // namespace

void TestCaptureFrames::PlayerRefusesWhatItCannotShow_data()
{
    AddFilesWithoutVideo();
}

void TestCaptureFrames::PlayerRefusesWhatItCannotShow()
{
    QFETCH(QString, name);
    m_grabber->SetPlayerFileName(Path(name));
    m_grabber->SetAutoStartPlayer(false);
    // Each row must fail to open, whatever the reason it holds no video.
    QVERIFY(!m_grabber->OpenPlayer());
    const QString frame = Path(name + QStringLiteral(".bmp"));
    QVERIFY(!m_grabber->CaptureFrameSyncTo(fc_BmpFile, frame));
    QVERIFY(!QFileInfo::exists(frame));
    // Closing after a failed open must leave the grabber usable for cleanup.
    m_grabber->ClosePlayer();
}

void TestCaptureFrames::PlayerStartsPlayingWhenAsked()
{
    // Sized and shown so that grab() renders the widget as it appears on screen.
    m_grabber->resize(640, 480);
    m_grabber->show();
    m_grabber->SetPlayerFileName(Path(QStringLiteral("clip.avi")));
    m_grabber->SetAutoStartPlayer(true);
    QVERIFY(m_grabber->OpenPlayer());
    const QImage first = m_grabber->grab().toImage();
    // Retries for up to 3000 ms until the rendered widget differs from the first grab, which shows
    // the clip advanced on its own.
    QTRY_VERIFY_WITH_TIMEOUT(m_grabber->grab().toImage() != first, 3000);
    // Opening the player took the preview down; the preview takes the player down.
    QVERIFY(m_grabber->StartPreview());
    // Closing the player after the preview has replaced it must not stop the preview, as the
    // snapshot right after it shows.
    m_grabber->ClosePlayer();
    QVERIFY(m_grabber->CaptureFrameSyncTo(fc_JpegFile, Path(QStringLiteral("preview-after-player.jpg"))));
}

namespace {

// Painted red over whatever lies under it, as the main window's buttons over the picture.
class SeeThroughSquare : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Fills its whole area red in its own paint event, with no background fill of its own.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::red); }
};


} // namespace

void TestCaptureFrames::PreviewShowsPictureInPlace_data()
{
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QRect>("picture"); // within the grabber
    // Chooses an auto-filled plain QWidget instead of the self-painting square.
    QTest::addColumn<bool>("opaqueOnTop");
    QTest::newRow("the camera's size") << QRect(30, 20, 640, 480) << QRect(0, 0, 640, 480) << false;
    // 640x480 fitted into 320x200 keeps 4:3: the height gives 200, the width 200 * 4 / 3 = 266,
    // centred at (320 - 266) / 2 = 27, leaving 27-pixel black strips on both sides.
    QTest::newRow("smaller, with black margins") << QRect(30, 20, 320, 200) << QRect(27, 0, 266, 200) << false;
    QTest::newRow("under an opaque widget") << QRect(30, 20, 640, 480) << QRect(0, 0, 640, 480) << true;
}

// The picture lands where the grabber is in its window, with what lies over it
// still on top, and matches a snapshot of the same frame.
void TestCaptureFrames::PreviewShowsPictureInPlace()
{
    QFETCH(QRect, geometry);
    QFETCH(QRect, picture);
    QFETCH(bool, opaqueOnTop);
    QWidget window;
    window.setFixedSize(700, 540);
    auto *grabber = new TVideoGrabber(&window);
    grabber->setGeometry(geometry);
    // The opaque case relies on auto-fill with a red palette, while the other case relies on
    // paintEvent alone.
    QWidget *onTop = opaqueOnTop ? new QWidget(&window) : new SeeThroughSquare(&window);
    onTop->setAutoFillBackground(opaqueOnTop);
    onTop->setPalette(QPalette(Qt::red));
    // A 20x20 square 40 pixels right and 10 down from the grabber's corner, which lies inside the
    // picture in every row, including the 266-wide one that starts 27 pixels in.
    const QRect covered(geometry.topLeft() + QPoint(40, 10), QSize(20, 20));
    onTop->setGeometry(covered);
    UseTestDevices(*grabber);
    grabber->SetPlayerFileName(Path(QStringLiteral("clip.avi")));
    grabber->SetAutoStartPlayer(false);
    QVERIFY(grabber->OpenPlayer());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString frame = Path(QStringLiteral("shown.bmp"));
    // Taken from the same paused frame that is on screen, so ShowsSnapshot has a reference to
    // compare with.
    QVERIFY(grabber->CaptureFrameSyncTo(fc_BmpFile, frame));
    // Paints at once, so the window read below already shows the picture.
    grabber->repaint();

    const QImage shown = WindowOnScreen(window);
    // The expected picture is given relative to the grabber and is moved into window coordinates
    // here.
    const QRect pictureInWindow = picture.translated(geometry.topLeft());
    QVERIFY(ShowsSnapshot(shown, frame, pictureInWindow, covered));
    // The centre of the covered square stays red, so the widget over the picture is still drawn on
    // top of it.
    QCOMPARE(shown.pixel(covered.center()), qRgb(255, 0, 0));
    // The margins are the grabber's area minus the picture; for the full-size rows this region is
    // empty and the loop checks nothing, while the 320x200 row yields the two 27-pixel strips.
    for (const QRect &margin : QRegion(geometry).subtracted(pictureInWindow))
        QCOMPARE(shown.pixel(margin.center()), qRgb(0, 0, 0));
}

void TestCaptureFrames::AVIInfoReadsRecording()
{
    // All outputs start at zero so that nothing could pass by chance from a leftover value.
    qint64 duration = 0, frames = 0;
    int width = 0, height = 0, bitRate = 0, channels = 0, sampleRate = 0, bits = 0;
    double frameRate = 0;
    QString videoCodec, audioCodec;
    QVERIFY(m_grabber->AVIInfo(Path(QStringLiteral("clip.avi")), duration, frames, width, height, frameRate, bitRate,
                               channels, sampleRate, bits, videoCodec, audioCodec));
    // The duration is counted in 100-ns units: 20,000,000 is 2 s, and the tolerance of 3,000,000
    // is 0.3 s.
    QVERIFY2(qAbs(duration - 20'000'000) <= 3'000'000, qPrintable(QString::number(duration)));
    QCOMPARE(width, 640);
    QCOMPARE(height, 480);
    QCOMPARE(frameRate, 30.0);
    // Frames must match the duration at 30 fps: 20,000,000 * 30 / 10,000,000 = 60 frames, give or
    // take one.
    QVERIFY(qAbs(frames - duration * 30 / 10'000'000) <= 1);
    QVERIFY(bitRate > 0);
    QCOMPARE(channels, 2);
    QCOMPARE(sampleRate, 44100);
    // The codec names only have to contain these words, and the message prints the full name on
    // failure.
    QVERIFY2(videoCodec.contains(QLatin1String("MPEG-4")), qPrintable(videoCodec));
    QVERIFY2(audioCodec.contains(QLatin1String("Layer 3"), Qt::CaseInsensitive), qPrintable(audioCodec));
}

void TestCaptureFrames::AVIInfoRefusesNonVideo_data()
{
    AddFilesWithoutVideo();
}

void TestCaptureFrames::AVIInfoRefusesNonVideo()
{
    QFETCH(QString, name);
    // Every output starts at a nonzero value, so the checks below see whether a refusing call
    // still resets them.
    qint64 duration = 1, frames = 1;
    int width = 1, height = 1, bitRate = 1, channels = 1, sampleRate = 1, bits = 1;
    double frameRate = 1;
    QString videoCodec = QStringLiteral("x"), audioCodec = QStringLiteral("x");
    QVERIFY(!m_grabber->AVIInfo(Path(name), duration, frames, width, height, frameRate, bitRate, channels, sampleRate,
                                bits, videoCodec, audioCodec));
    // Each output started at 1, so a total of zero shows the failed call overwrote them.
    QCOMPARE(duration + frames + width + height + bitRate + channels + sampleRate + bits, 0);
    QCOMPARE(frameRate, 0.0);
    // Both codec strings started as "x" and must come back empty.
    QVERIFY(videoCodec.isEmpty() && audioCodec.isEmpty());
}

// Creates the application and runs the slots in declaration order, with initTestCase first.
QTEST_MAIN(TestCaptureFrames)
#include "test_capture_frames.moc"
