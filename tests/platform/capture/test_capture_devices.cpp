/*
 * Qt Test cases for TVideoGrabber with the test camera and microphone: its lists and the ranges of
 * its choices, its events, per-input levels, preview, a lost camera, and its dialogs. init makes a
 * fresh grabber set to the test devices before each test, and cleanup destroys it, so no choice
 * carries over from one test to the next. Dialog tests call WithNextDialog before ShowDialog, and
 * its callback then works the dialog's widgets and accepts or rejects. The result of ShowDialog is
 * checked against that choice.
 */
#include "platform/capture/CaptureTestSupport.h"
#include "platform/capture/TestDevices.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>

class TestCaptureDevices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void ListsOfferTestDevicesAndCompressors();
    void ChoicesOutsideTheirListReadAsNone_data();
    void ChoicesOutsideTheirListReadAsNone();
    void OnlyTheAudioDeviceRaisesItsEvent();
    void InputsAndLevelsAreKeptPerInput();
    void PreviewPaintsLivePicture();
    void PreviewNeedsACamera();
    void LostCameraIsReportedOnce();
    void StreamFormatDialogSetsNextPreview();
    void PictureControlsActLiveAndLast();
    void CompressorDialogsOfferTheirSetting();

private:
    // Holds the frames that the capture tests write; it is removed with the test object.
    QTemporaryDir m_folder;
    std::unique_ptr<TVideoGrabber> m_grabber;
};

void TestCaptureDevices::initTestCase()
{
    QVERIFY(m_folder.isValid());
}

void TestCaptureDevices::init()
{
    m_grabber = std::make_unique<TVideoGrabber>();
    UseTestDevices(*m_grabber);
}

void TestCaptureDevices::cleanup()
{
    m_grabber.reset();
}

// The compressor lists must match in content and order. The 28 formats run from 48000 Hz 16-bit
// stereo down to 8000 Hz 8-bit mono, and a fresh grabber's format index must name 44100 Hz 16-bit
// stereo.
void TestCaptureDevices::ListsOfferTestDevicesAndCompressors()
{
    QVERIFY(m_grabber->VideoDevices().split(QLatin1Char('\n')).contains(QStringLiteral("Test Camera")));
    QVERIFY(m_grabber->AudioDevices().split(QLatin1Char('\n')).contains(QStringLiteral("Test Microphone")));
    QCOMPARE(m_grabber->VideoCompressors(),
             QStringLiteral("Microsoft MPEG-4 V2\nMicrosoft MPEG-4 V3\nMotion JPEG"));
    QCOMPARE(m_grabber->AudioCompressors(), QStringLiteral("PCM\nMPEG Layer-3\nA-Law\nmu-Law"));
    const QStringList formats = m_grabber->AudioFormats().split(QLatin1Char('\n'));
    QCOMPARE(formats.size(), 28);
    QCOMPARE(formats.first(), QStringLiteral("48000 Hz, 16-bit Stereo"));
    QCOMPARE(formats.last(), QStringLiteral("8000 Hz, 8-bit Mono"));
    const TVideoGrabber fresh;
    QCOMPARE(formats.value(fresh.AudioFormat()), QStringLiteral("44100 Hz, 16-bit Stereo"));
}

// Each row binds the setter, getter and list of one choice, so a single test body checks all six
// choices.
void TestCaptureDevices::ChoicesOutsideTheirListReadAsNone_data()
{
    using Setter = std::function<void(TVideoGrabber &, int)>;
    using Getter = std::function<int(const TVideoGrabber &)>;
    using Lister = std::function<QString(const TVideoGrabber &)>;
    QTest::addColumn<Setter>("set");
    QTest::addColumn<Getter>("get");
    QTest::addColumn<Lister>("list");
    QTest::newRow("video device") << Setter(&TVideoGrabber::SetVideoDevice) << Getter(&TVideoGrabber::VideoDevice)
                                  << Lister(&TVideoGrabber::VideoDevices);
    QTest::newRow("audio device") << Setter(&TVideoGrabber::SetAudioDevice) << Getter(&TVideoGrabber::AudioDevice)
                                  << Lister(&TVideoGrabber::AudioDevices);
    QTest::newRow("audio input") << Setter(&TVideoGrabber::SetAudioInput) << Getter(&TVideoGrabber::AudioInput)
                                 << Lister(&TVideoGrabber::AudioInputs);
    QTest::newRow("audio format") << Setter(&TVideoGrabber::SetAudioFormat) << Getter(&TVideoGrabber::AudioFormat)
                                  << Lister(&TVideoGrabber::AudioFormats);
    QTest::newRow("video compressor") << Setter(&TVideoGrabber::SetVideoCompressor)
                                      << Getter(&TVideoGrabber::VideoCompressor)
                                      << Lister(&TVideoGrabber::VideoCompressors);
    QTest::newRow("audio compressor") << Setter(&TVideoGrabber::SetAudioCompressor)
                                      << Getter(&TVideoGrabber::AudioCompressor)
                                      << Lister(&TVideoGrabber::AudioCompressors);
}

// The list's line count gives the range. The last and the first index read back as set, while -1,
// one past the end, and -7 all read back as -1.
void TestCaptureDevices::ChoicesOutsideTheirListReadAsNone()
{
    using Setter = std::function<void(TVideoGrabber &, int)>;
    using Getter = std::function<int(const TVideoGrabber &)>;
    using Lister = std::function<QString(const TVideoGrabber &)>;
    QFETCH(Setter, set);
    QFETCH(Getter, get);
    QFETCH(Lister, list);
    const int count = int(list(*m_grabber).split(QLatin1Char('\n')).size());
    for (const int index : {count - 1, 0}) {
        set(*m_grabber, index);
        QCOMPARE(get(*m_grabber), index);
    }
    for (const int index : {-1, count, -7}) {
        set(*m_grabber, index);
        QCOMPARE(get(*m_grabber), -1);
    }
}

// Input, format, level and video device choices raise no AudioDeviceSelected. Setting the audio
// device raises it even to the same index, on the calling thread, and setting -1 raises it again.
void TestCaptureDevices::OnlyTheAudioDeviceRaisesItsEvent()
{
    QThread *raisedOn = nullptr;
    QSignalSpy selected(m_grabber.get(), &TVideoGrabber::AudioDeviceSelected);
    connect(m_grabber.get(), &TVideoGrabber::AudioDeviceSelected, this, [&] { raisedOn = QThread::currentThread(); });
    m_grabber->SetAudioInput(1);
    m_grabber->SetAudioFormat(0);
    m_grabber->SetAudioInputLevel(10);
    m_grabber->SetVideoDevice(0);
    QCOMPARE(selected.count(), 0);
    const int microphone = m_grabber->AudioDevice();
    m_grabber->SetAudioDevice(microphone);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(raisedOn, QThread::currentThread());
    m_grabber->SetAudioDevice(-1);
    QCOMPARE(selected.count(), 2);
}

// Each input starts at 65535. Levels clamp (70000 to 65535, -5 to 0), and input 0 still has its
// 1000 after a switch away and back.
void TestCaptureDevices::InputsAndLevelsAreKeptPerInput()
{
    QCOMPARE(m_grabber->AudioInputs(), QStringLiteral("Test Tone\nSilence"));
    m_grabber->SetAudioInput(0);
    QCOMPARE(m_grabber->AudioInputLevel(), 65535);
    m_grabber->SetAudioInputLevel(1000);
    m_grabber->SetAudioInput(1);
    QCOMPARE(m_grabber->AudioInputLevel(), 65535);
    m_grabber->SetAudioInputLevel(70000);
    QCOMPARE(m_grabber->AudioInputLevel(), 65535);
    m_grabber->SetAudioInputLevel(-5);
    QCOMPARE(m_grabber->AudioInputLevel(), 0);
    m_grabber->SetAudioInput(0);
    QCOMPARE(m_grabber->AudioInputLevel(), 1000);

    // Each device keeps its own input.
    const int microphone = m_grabber->AudioDevice();
    m_grabber->SetAudioInput(1);
    // With no audio device there are no inputs and the input reads -1; choosing the microphone
    // again brings back its input 1.
    m_grabber->SetAudioDevice(-1);
    QCOMPARE(m_grabber->AudioInputs(), QString());
    QCOMPARE(m_grabber->AudioInput(), -1);
    m_grabber->SetAudioDevice(microphone);
    QCOMPARE(m_grabber->AudioInput(), 1);

    // Balance clamps to -32768..32767, and a value inside the range, such as -12, is kept.
    for (const auto &[given, kept] : {std::pair{-40000, -32768}, {40000, 32767}, {-12, -12}}) {
        m_grabber->SetAudioInputBalance(given);
        QCOMPARE(m_grabber->AudioInputBalance(), kept);
    }
    // A fractional frame rate reads back unrounded.
    m_grabber->SetFrameRate(12.5);
    QCOMPARE(m_grabber->FrameRate(), 12.5);
}

void TestCaptureDevices::PreviewPaintsLivePicture()
{
    // The picture takes the 640x480 size of the running preview. A second StartPreview still
    // returns true, a mean grey above 20 means the picture is not black, and the retry waits up to
    // 3 s for a changed frame as proof that it is live.
    m_grabber->resize(640, 480);
    m_grabber->show();
    QVERIFY(m_grabber->StartPreview());
    QCOMPARE(m_grabber->VideoWidth(), 640);
    QCOMPARE(m_grabber->VideoHeight(), 480);
    QVERIFY(m_grabber->StartPreview()); // already running: left as it is
    const QImage first = m_grabber->grab().toImage();
    QVERIFY(MeanGreyOf(first) > 20);
    QTRY_VERIFY_WITH_TIMEOUT(m_grabber->grab().toImage() != first, 3000);

    // After stopping, a capture fails and leaves no file, and the widget paints pure black.
    m_grabber->StopPreview();
    QVERIFY(!m_grabber->CaptureFrameSyncTo(fc_BmpFile, m_folder.filePath(QStringLiteral("stopped.bmp"))));
    QVERIFY(!QFileInfo::exists(m_folder.filePath(QStringLiteral("stopped.bmp"))));
    QCOMPARE(MeanGreyOf(m_grabber->grab().toImage()), 0.0);
}

void TestCaptureDevices::PreviewNeedsACamera()
{
    // Without a camera, the preview and both camera dialogs report failure.
    m_grabber->SetVideoDevice(-1);
    QVERIFY(!m_grabber->StartPreview());
    QVERIFY(!m_grabber->ShowDialog(dlg_StreamConfig));
    QVERIFY(!m_grabber->ShowDialog(dlg_VideoDevice));
}

// Failing the cameras before any preview runs raises nothing. After the running camera fails,
// DeviceLost comes once: a failed capture and another 300 ms raise no second one. A new
// StartPreview then captures again.
void TestCaptureDevices::LostCameraIsReportedOnce()
{
    QSignalSpy lost(m_grabber.get(), &TVideoGrabber::DeviceLost);
    TestDevices::FailRunningTestCameras(); // nothing runs: nothing to lose
    QVERIFY(m_grabber->StartPreview());
    RunFor(300);
    QCOMPARE(lost.count(), 0);
    TestDevices::FailRunningTestCameras();
    QTRY_COMPARE(lost.count(), 1);
    QVERIFY(!m_grabber->CaptureFrameSyncTo(fc_JpegFile, m_folder.filePath(QStringLiteral("lost.jpg"))));
    RunFor(300);
    QCOMPARE(lost.count(), 1);
    QVERIFY(m_grabber->StartPreview());
    QVERIFY(m_grabber->CaptureFrameSyncTo(fc_JpegFile, m_folder.filePath(QStringLiteral("again.jpg"))));
}

// The dialog opens on the running 640x480 format. Accepting 320x240 leaves the running preview at
// 640 until the next StartPreview; a rejected dialog keeps 320 even though its selection was
// changed.
void TestCaptureDevices::StreamFormatDialogSetsNextPreview()
{
    QVERIFY(m_grabber->StartPreview());
    WithNextDialog(this, [](QDialog *dialog) {
        auto *formats = dialog->findChild<QComboBox *>(QStringLiteral("StreamFormats"));
        QVERIFY(formats);
        QCOMPARE(formats->currentText(), QStringLiteral("640 x 480, 30 fps"));
        formats->setCurrentIndex(formats->findText(QStringLiteral("320 x 240, 30 fps")));
        dialog->accept();
    });
    QVERIFY(m_grabber->ShowDialog(dlg_StreamConfig));
    QCOMPARE(m_grabber->VideoWidth(), 640);
    QVERIFY(m_grabber->StartPreview());
    QCOMPARE(m_grabber->VideoWidth(), 320);
    QCOMPARE(m_grabber->VideoHeight(), 240);

    WithNextDialog(this, [](QDialog *dialog) {
        auto *formats = dialog->findChild<QComboBox *>(QStringLiteral("StreamFormats"));
        QCOMPARE(formats->currentText(), QStringLiteral("320 x 240, 30 fps"));
        formats->setCurrentIndex(0);
        dialog->reject();
    });
    QVERIFY(!m_grabber->ShowDialog(dlg_StreamConfig));
    QVERIFY(m_grabber->StartPreview());
    QCOMPARE(m_grabber->VideoWidth(), 320);
}

void TestCaptureDevices::PictureControlsActLiveAndLast()
{
    QVERIFY(m_grabber->StartPreview());
    const QString plain = m_folder.filePath(QStringLiteral("plain.bmp"));
    const QString live = m_folder.filePath(QStringLiteral("live.bmp"));
    QVERIFY(m_grabber->CaptureFrameSyncTo(fc_BmpFile, plain));

    // Sets brightness three quarters up its range, e.g. 0..255 gives 191 by integer division. It
    // captures while the dialog is still open to show that the change acts live, then keeps or
    // discards it.
    const auto brighten = [this, live](bool keep) {
        WithNextDialog(this, [this, live, keep](QDialog *dialog) {
            auto *brightness = dialog->findChild<QSlider *>(QStringLiteral("PictureControl:BRIGHTNESS"));
            QVERIFY(brightness);
            brightness->setValue(brightness->minimum() + (brightness->maximum() - brightness->minimum()) * 3 / 4);
            RunFor(300);
            QVERIFY(m_grabber->CaptureFrameSyncTo(fc_BmpFile, live));
            keep ? dialog->accept() : dialog->reject();
        });
        return m_grabber->ShowDialog(dlg_VideoDevice);
    };

    // Rejecting must undo the live change: within 10 grey levels of the plain frame. Accepting
    // must outlast a stop and start of the preview.
    QVERIFY(!brighten(false));
    QVERIFY(MeanGrey(live) > MeanGrey(plain) + 30);
    RunFor(300);
    const QString reverted = m_folder.filePath(QStringLiteral("reverted.bmp"));
    QVERIFY(m_grabber->CaptureFrameSyncTo(fc_BmpFile, reverted));
    QVERIFY(qAbs(MeanGrey(reverted) - MeanGrey(plain)) < 10);

    QVERIFY(brighten(true));
    m_grabber->StopPreview();
    QVERIFY(m_grabber->StartPreview());
    const QString kept = m_folder.filePath(QStringLiteral("kept.bmp"));
    QVERIFY(m_grabber->CaptureFrameSyncTo(fc_BmpFile, kept));
    QVERIFY(MeanGrey(kept) > MeanGrey(plain) + 30);
}

void TestCaptureDevices::CompressorDialogsOfferTheirSetting()
{
    // The PCM dialog has no CompressorSetting widget, and ShowDialog returns false even though the
    // dialog was accepted.
    m_grabber->SetAudioCompressor(MediaCheck::IndexOfLine(m_grabber->AudioCompressors(), QStringLiteral("PCM")));
    bool hadSetting = true;
    WithNextDialog(this, [&hadSetting](QDialog *dialog) {
        hadSetting = dialog->findChild<QWidget *>(QStringLiteral("CompressorSetting")) != nullptr;
        dialog->accept();
    });
    QVERIFY(!m_grabber->ShowDialog(dlg_AudioCompressor));
    QVERIFY(!hadSetting);

    m_grabber->SetAudioCompressor(MediaCheck::IndexOfLine(m_grabber->AudioCompressors(), QStringLiteral("MPEG Layer-3")));
    // MPEG Layer-3 offers a rate box that starts at 128; the second opening shows the 64 chosen in
    // the first, so the choice is kept.
    const auto chooseRate = [this](const QString &rate, QString &shown) {
        WithNextDialog(this, [rate, &shown](QDialog *dialog) {
            auto *rates = dialog->findChild<QComboBox *>(QStringLiteral("CompressorSetting"));
            QVERIFY(rates);
            shown = rates->currentText();
            rates->setCurrentIndex(rates->findText(rate));
            dialog->accept();
        });
        return m_grabber->ShowDialog(dlg_AudioCompressor);
    };
    QString shown;
    QVERIFY(chooseRate(QStringLiteral("64"), shown));
    QCOMPARE(shown, QStringLiteral("128"));
    QVERIFY(chooseRate(QStringLiteral("64"), shown));
    QCOMPARE(shown, QStringLiteral("64"));

    // With no video compressor chosen, its dialog cannot be shown.
    m_grabber->SetVideoCompressor(-1);
    QVERIFY(!m_grabber->ShowDialog(dlg_VideoCompressor));
}

QTEST_MAIN(TestCaptureDevices)
#include "test_capture_devices.moc"
