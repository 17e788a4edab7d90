// The recorder settings: Config.ini files written by hand and loaded at the
// main window's show, the dialog's save read back byte for byte, the dialog's
// audio controls with the main window's audio panel, a recording made with
// sound switched off, and the autostart entry.

#include "platform/ui/Pictures.h"
#include "app/Unit1.h"
#include "platform/capture/CaptureTestSupport.h"
#include "platform/soundlib/TBassRecord.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/views/ImageList.h"
#include "settings/SettingUnit.h"
#include "settings/UpDown.h"
#include "PaintCounter.h"
#include "WindowTestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Config.ini lives in the program folder.
QString ConfigPath()
{
    return TApplication::ProgramFolder() + QStringLiteral("/Config.ini");
}

void WriteConfig(const QByteArray &contents)
{
    QFile file(ConfigPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A QVERIFY here returns from this helper only, but still marks the test as failed.
    QCOMPARE(file.write(contents), contents.size());
}

QByteArray ReadConfig()
{
    QFile file(ConfigPath());
    // "(no file)" never equals any expected contents, so a missing file fails the comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

// The settings file loaded as at the first show of the main window.
void LoadAsAtFirstShow()
{
    ConfigLoadPending = true;
    Form1->VideoGrabber1AudioDeviceSelected();
}

bool ShowsPicture(const QAbstractButton *button, int imageList6Index)
{
    // Both images are converted to ARGB32 at 16x16, so only their pixels count, not their format.
    const QImage shown = button->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage picture = Form1->ImageList6->GetBitmap(imageList6Index).toImage().convertToFormat(QImage::Format_ARGB32);
    return shown == picture;
}

int Line(const QString &lines, const char *name)
{
    return MediaCheck::IndexOfLine(lines, QString::fromUtf8(name));
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QStringList m_errors;
    // The autostart folder under XDG_CONFIG_HOME, which initTestCase points into m_home.
    QString Startup() const { return m_home.filePath(QStringLiteral("config/autostart")); }
    QString Entry() const { return Startup() + QStringLiteral("/Pelorin.desktop"); }
    QList<QByteArray> EntryLines() const
    {
        QFile entry(Entry());
        // Returns no lines when the entry is missing.
        return entry.open(QIODevice::ReadOnly) ? entry.readAll().split('\n') : QList<QByteArray>();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        // A Config.ini left from an earlier run would change what the first show loads.
        QFile::remove(ConfigPath());
        SetMessageBoxResponder([this](const MessageBoxRequest &request) {
            m_errors << request.text;
            return int(IDOK);
        });
        // The forms are created but not shown, so the first show happens in the first test.
        Form1 = new TForm1;
        Application->SetMainForm(Form1);
        Form1->FormCreate();
        SettingForm = new TSettingForm;
        SettingForm->FormCreate();
    }

    void cleanupTestCase()
    {
        QFile::remove(ConfigPath());
    }

    void init()
    {
        m_errors.clear();
        // The states the dialog starts with.
        SettingForm->CheckBox1->setChecked(true);
        SettingForm->TrackBar3->setValue(20);
        QFile::remove(Entry());
    }

    // First in order: it makes the main window's first show.
    void loadStopsAtAValueThatIsNotANumber()
    {
        // video=abc stops the load at that key. balance, earlier in the file, is applied;
        // PlaySound and FrameRate, later, are not.
        WriteConfig("[audio]\ncapture=1\nbalance=-1200\nvolume=30000\n"
                    "[compression]\nvideo=abc\n"
                    "[Other]\nPlaySound=1\nFrameRate=12\n");
        PlaySoundAfterCapture = false;
        QVERIFY(!MainFormShown);
        // Before the first show the sync does nothing.
        Form1->VideoGrabber1AudioDeviceSelected();
        QCOMPARE(SettingForm->cboAudioInputs->count(), 0);

        Form1->show();
        QVERIFY(Form1->isVisible());
        QCOMPARE(m_errors, QStringList{QStringLiteral("'abc' is not a valid integer value")});
        QCOMPARE(SettingForm->tbrAudioInputBalance->value(), -1200);
        QCOMPARE(Form1->VideoGrabber1->AudioInputBalance(), -1200);
        QVERIFY(!PlaySoundAfterCapture);
        QCOMPARE(RecordFrameRate, 20);
        // The load stays pending, so the next show tries again.
        QVERIFY(ConfigLoadPending);

        // A valid file: the next show loads it and clears the pending flag.
        WriteConfig("[audio]\ncapture=1\n[compression]\nvideo=0\n[Other]\nPlaySound=1\nFrameRate=12\n");
        Form1->hide();
        Form1->show();
        QCOMPARE(m_errors.size(), 1);
        QVERIFY(!ConfigLoadPending);
        QVERIFY(PlaySoundAfterCapture);
        QCOMPARE(RecordFrameRate, 12);
        // A return from the tray syncs again but does not load again.
        WriteConfig("[Other]\nFrameRate=30\n");
        Form1->hide();
        Form1->show();
        // FrameRate=30 was not loaded, so the rate stays at 12.
        QCOMPARE(RecordFrameRate, 12);
    }

    void loadAppliesEveryKey()
    {
        TVideoGrabber *grabber = Form1->VideoGrabber1;
        // Indexes are looked up by name, so the file matches whatever order the devices come in.
        const int camera = Line(grabber->VideoDevices(), "Test Camera");
        const int microphone = Line(grabber->AudioDevices(), "Test Microphone");
        const int videoCompressor = Line(grabber->VideoCompressors(), "Motion JPEG");
        const int audioCompressor = Line(grabber->AudioCompressors(), "PCM");
        QVERIFY(camera >= 0 && microphone >= 0 && videoCompressor >= 0 && audioCompressor >= 0);
        // Input 0 is chosen before the load, so the stored volume goes to it.
        grabber->SetAudioDevice(microphone);
        grabber->SetAudioInput(0);
        const QByteArray file = QStringLiteral(
            "[Other]\nDevice=%1\nPlaySound=0\nAutoConnect=1\nFrameRate=25\nOutputFormat=0\nMinitoTray=2\n"
            "[audio]\ncapture=1\ndevice=%2\ninput=1\nformat=2\nbalance=-40000\nvolume=30000\n"
            "[compression]\nvideo=%3\naudio=%4\n").arg(camera).arg(microphone).arg(videoCompressor).arg(audioCompressor).toUtf8();
        WriteConfig(file);
        LoadAsAtFirstShow();

        QVERIFY(SettingForm->CheckBox1->isChecked() && Form1->CheckBox1->isChecked() && grabber->AudioRecording());
        QCOMPARE(SettingForm->cboVideoDevices->currentIndex(), camera);
        QCOMPARE(grabber->VideoDevice(), camera);
        QCOMPARE(SettingForm->cboAudioDevices->currentIndex(), microphone);
        QCOMPARE(SettingForm->cboAudioInputs->currentIndex(), 1);
        QCOMPARE(grabber->AudioInput(), 1);
        QCOMPARE(grabber->AudioFormat(), 2);
        // -40000 is limited to -32768.
        QCOMPARE(SettingForm->tbrAudioInputBalance->value(), -32768);
        QCOMPARE(grabber->AudioInputBalance(), -32768);
        // The stored level went to the input selected before the load; the
        // slider ends at the stored input's own (full) level.
        QCOMPARE(SettingForm->tbrAudioInputLevel->value(), 0);
        QCOMPARE(grabber->AudioInputLevel(), 65535);
        grabber->SetAudioInput(0);
        QCOMPARE(grabber->AudioInputLevel(), 65535 - 30000);
        grabber->SetAudioInput(1);
        QCOMPARE(grabber->VideoCompressor(), videoCompressor);
        QCOMPARE(grabber->AudioCompressor(), audioCompressor);
        QVERIFY(!PlaySoundAfterCapture && !SettingForm->CheckBox2->isChecked());
        QVERIFY(AutoConnectOnStart && SettingForm->CheckBox5->isChecked());
        QVERIFY(MinimizeToTrayOnClose && SettingForm->CheckBox4->isChecked());
        QCOMPARE(RecordFrameRate, 25);
        QCOMPARE(SettingForm->Edit2->text(), QStringLiteral("25"));
        QCOMPARE(SettingForm->UpDown1->Position(), 25);
        QCOMPARE(OutputFormatIndex, 0);
        QVERIFY(SettingForm->cboVideoCompressors->isEnabled());

        // Read back as written, the limited balance and the flag 2 as 1.
        SettingForm->SaveConfig();
        QByteArray expected = file;
        expected.replace("MinitoTray=2", "MinitoTray=1").replace("balance=-40000", "balance=-32768")
            .replace("volume=30000", "volume=0");
        QCOMPARE(ReadConfig(), expected);
    }

    void loadLimitsAndLeavesOutWhatIsOutOfRange_data()
    {
        // Each row gives the file, the expected frame rate, the stored output format, the list
        // choice it shows, the sound switch and the camera index.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("frameRate");
        QTest::addColumn<int>("outputFormat");
        QTest::addColumn<int>("outputChoice");
        QTest::addColumn<bool>("audioOn");
        QTest::addColumn<int>("camera");

        // A first run: sound off, the first of every list, 10 fps, AVI.
        QTest::newRow("no file") << QByteArray() << 10 << 0 << 0 << false << 0;
        // Rates outside 10 to 30 end at the nearest end: 5 gives 10 and 99 gives 30.
        QTest::newRow("FrameRate 5") << QByteArray("[Other]\nFrameRate=5\n") << 10 << 0 << 0 << false << 0;
        QTest::newRow("FrameRate 99") << QByteArray("[Other]\nFrameRate=99\n") << 30 << 0 << 0 << false << 0;
        QTest::newRow("WMV") << QByteArray("[Other]\nOutputFormat=1\n[audio]\ncapture=1\n") << 10 << 1 << 1 << true << 0;
        // Format 7 is kept in OutputFormatIndex, but the list shows no choice (-1), and -1 is what
        // gets saved.
        QTest::newRow("OutputFormat 7") << QByteArray("[Other]\nOutputFormat=7\n") << 10 << 7 << -1 << false << 0;
        // Camera 9 does not exist, so no camera is chosen (-1).
        QTest::newRow("camera unplugged since") << QByteArray("[Other]\nDevice=9\n") << 10 << 0 << 0 << false << -1;
        QTest::newRow("names in any case") << QByteArray("[other]\nframerate=17\n[AUDIO]\nCAPTURE=1\n") << 17 << 0 << 0 << true << 0;
    }

    void loadLimitsAndLeavesOutWhatIsOutOfRange()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, frameRate);
        QFETCH(int, outputChoice);
        QFETCH(bool, audioOn);
        QFETCH(int, camera);
        QFile::remove(ConfigPath());
        if (!file.isEmpty())
            WriteConfig(file);
        // The slider is preset to the expected rate, so a rate left out of the load and one
        // limited to it end the same.
        SettingForm->TrackBar3->setValue(frameRate);
        LoadAsAtFirstShow();

        QCOMPARE(RecordFrameRate, frameRate);
        QCOMPARE(SettingForm->TrackBar3->value(), frameRate);
        QCOMPARE(SettingForm->Edit2->text(), QString::number(frameRate));
        QTEST(OutputFormatIndex, "outputFormat");
        QCOMPARE(SettingForm->ComboBox3->currentIndex(), outputChoice);
        // The compressor controls are enabled only for the first output choice.
        for (QWidget *compressorControl : std::initializer_list<QWidget *>{
                 SettingForm->cboVideoCompressors, SettingForm->cboAudioCompressors, SettingForm->SpeedButton19,
                 SettingForm->SpeedButton21, SettingForm->Label6, SettingForm->Label2, SettingForm->Label3,
                 SettingForm->Label16})
            QCOMPARE(compressorControl->isEnabled(), outputChoice == 0);
        QCOMPARE(SettingForm->CheckBox1->isChecked(), audioOn);
        QCOMPARE(Form1->Timer4->isActive(), audioOn);
        QCOMPARE(Form1->VideoGrabber1->AudioRecording(), audioOn);
        QCOMPARE(SettingForm->cboVideoDevices->currentIndex(), camera);
        QCOMPARE(Form1->VideoGrabber1->VideoDevice(), camera);
        QCOMPARE(SettingForm->cboAudioInputs->currentIndex(), 0);
        QVERIFY(m_errors.isEmpty());

        SettingForm->SaveConfig();
        // Lower-cased, so the key names match in any case.
        const QByteArray saved = ReadConfig().toLower();
        QVERIFY(saved.contains("\nframerate=" + QByteArray::number(frameRate) + "\n"));
        QVERIFY(saved.contains("\noutputformat=" + QByteArray::number(outputChoice) + "\n"));
    }

    // Through the dialog as a person uses it: Esc leaves it open, Enter in a
    // list saves and closes. A new file holds the keys in the save's order.
    void closeSavesInOrderIntoANewFile()
    {
        QFile::remove(ConfigPath());
        // Sound after capture starts on, so the click below turns it off.
        SettingForm->CheckBox2->setChecked(true);
        int result = -1;
        WithNextDialog(this, [this](QDialog *dialog) {
            QCOMPARE(dialog, static_cast<QDialog *>(SettingForm));
            // Esc in a list must not close the dialog.
            QTest::keyClick(SettingForm->cboAudioFormats, Qt::Key_Escape);
            QVERIFY(SettingForm->isVisible());
            SettingForm->ComboBox3->setFocus();
            // Down picks output choice 1; Return in the list then saves and returns 1.
            QTest::keyClick(SettingForm->ComboBox3, Qt::Key_Down);
            SettingForm->CheckBox2->click();
            SettingForm->TrackBar3->setValue(15);
            QTest::keyClick(SettingForm->ComboBox3, Qt::Key_Return);
        });
        result = SettingForm->exec();
        QCOMPARE(result, 1);
        QVERIFY(!SettingForm->isVisible());
        QCOMPARE(OutputFormatIndex, 1);
        QVERIFY(!PlaySoundAfterCapture);
        // Every value that depends on the test devices is taken from the dialog itself; only the
        // keys and their order are fixed.
        const QByteArray expected = QStringLiteral(
            "[Other]\nDevice=%1\nPlaySound=0\nAutoConnect=%2\nFrameRate=15\nOutputFormat=1\nMinitoTray=%3\n"
            "[audio]\ncapture=1\ndevice=%4\ninput=%5\nformat=%6\nbalance=%7\nvolume=%8\n"
            "[compression]\nvideo=%9\naudio=%10\n")
            .arg(SettingForm->cboVideoDevices->currentIndex())
            .arg(int(SettingForm->CheckBox5->isChecked()))
            .arg(int(SettingForm->CheckBox4->isChecked()))
            .arg(SettingForm->cboAudioDevices->currentIndex())
            .arg(SettingForm->cboAudioInputs->currentIndex())
            .arg(SettingForm->cboAudioFormats->currentIndex())
            .arg(SettingForm->tbrAudioInputBalance->value())
            .arg(SettingForm->tbrAudioInputLevel->value())
            .arg(SettingForm->cboVideoCompressors->currentIndex())
            .arg(SettingForm->cboAudioCompressors->currentIndex())
            .toUtf8();
        QCOMPARE(ReadConfig(), expected);
    }

    // Keys of other writers and lines by hand stay where they are.
    void saveKeepsTheRestOfTheFile()
    {
        // Windows line ends, a comment, a foreign section and unknown keys. FrameRate is rewritten
        // in place, and new keys follow it in [Other].
        const QByteArray before = "; by hand\r\n[general]\r\nshowoutput=0\r\n[Other]\r\nFileDir=/srv/clips a$b\r\n"
                                  "ViewStyle=1\r\nFrameRate=22\r\n";
        WriteConfig(before);
        SettingForm->TrackBar3->setValue(18);
        SettingForm->SaveConfig();
        const QByteArray after = ReadConfig();
        QVERIFY2(after.startsWith("; by hand\r\n[general]\r\nshowoutput=0\r\n[Other]\r\nFileDir=/srv/clips a$b\r\n"
                                  "ViewStyle=1\r\nFrameRate=18\r\nDevice="),
                 after.constData());
        // A new section added to the file takes the file's own line ends.
        QVERIFY(after.contains("\r\n[audio]\r\ncapture=1\r\n"));
    }

    void refusedSaveIsShownAndTheDialogStillCloses()
    {
        QFile::remove(ConfigPath());
        // A folder where the file should be refuses root too.
        QVERIFY(QDir().mkdir(ConfigPath()));
        WithNextDialog(this, [](QDialog *) { SettingForm->Button1->click(); });
        const int result = SettingForm->exec();
        QVERIFY(QDir().rmdir(ConfigPath()));
        QCOMPARE(result, 1);
        // The save's error is shown, yet exec still returns 1.
        QCOMPARE(m_errors, QStringList{QStringLiteral("Unable to write to ") + ConfigPath()});
    }

    void muteAndUnmute()
    {
        QSlider *slider = SettingForm->tbrAudioInputLevel;
        TBassRecord *monitor = SettingForm->LevelMonitor.get();
        QVERIFY(monitor->Ready);
        // Slider 20000 gives a level of 65535 - 20000 = 45535. The gain is expected at 0.69 for
        // 45535 of 65535 (about 0.695).
        slider->setValue(20000);
        QCOMPARE(Form1->TrackBar1->value(), 20000);
        QCOMPARE(Form1->VideoGrabber1->AudioInputLevel(), 45535);
        QCOMPARE(monitor->Gain, 0.69f);

        // Mute puts the slider at 65535 (level 0) and picture 1 on both buttons.
        SettingForm->SpeedButton11->click();
        QCOMPARE(slider->value(), 65535);
        QCOMPARE(Form1->TrackBar1->value(), 65535);
        QCOMPARE(Form1->VideoGrabber1->AudioInputLevel(), 0);
        QCOMPARE(monitor->Gain, 0.01f);
        QVERIFY(ShowsPicture(SettingForm->SpeedButton11, 1) && ShowsPicture(Form1->SpeedButton13, 1));
        QVERIFY(Form1->SpeedButton11->Down());

        // The second click brings back the 20000 that mute kept.
        SettingForm->SpeedButton11->click();
        QCOMPARE(slider->value(), 20000);
        QCOMPARE(Form1->VideoGrabber1->AudioInputLevel(), 45535);
        QCOMPARE(monitor->Gain, 0.69f);
        QVERIFY(ShowsPicture(SettingForm->SpeedButton11, 0) && ShowsPicture(Form1->SpeedButton13, 0));

        // The main window's slider dragged to the bottom puts its button down;
        // its click then restores the top, as no mute click kept a position.
        Form1->TrackBar1Tag = 0;
        // Dragging the main slider to the bottom puts its button down but leaves the dialog's
        // slider as it was.
        Form1->TrackBar1->setValue(65535);
        QVERIFY(Form1->SpeedButton11->Down() && ShowsPicture(Form1->SpeedButton11, 1));
        QCOMPARE(slider->value(), 20000);
        // With no kept position, the click brings back level 65535, slider 0, gain 1.
        Form1->SpeedButton11->click();
        QCOMPARE(Form1->TrackBar1->value(), 0);
        QCOMPARE(Form1->VideoGrabber1->AudioInputLevel(), 65535);
        QCOMPARE(monitor->Gain, 1.0f);
    }

    void inputChoiceRestartsTheMeterOncePerPair()
    {
        TVideoGrabber *grabber = Form1->VideoGrabber1;
        grabber->SetAudioDevice(Line(grabber->AudioDevices(), "Test Microphone"));
        QCOMPARE(SettingForm->cboAudioInputs->count(), 2);
        QComboBox *inputs = SettingForm->cboAudioInputs;
        inputs->setFocus();
        QTest::keyClick(inputs, Qt::Key_Up);
        QCOMPARE(inputs->currentIndex(), 0);
        // A new handle later means the level capture was restarted.
        const quint32 capture = LevelCaptureHandle;
        QVERIFY(Form1->Timer4->isActive() && Form1->Timer4->Tag == 1);

        // The pair handled last: nothing at all, not even the meter's pause.
        LastAudioDevice = SettingForm->cboAudioDevices->currentIndex();
        LastAudioInput = 0;
        // 7 is only a marker: if the handler left Tag alone, it is still 7.
        Form1->Timer4->Tag = 7;
        // Emitted directly, since choosing the index already shown gives no change through the
        // keys.
        Q_EMIT inputs->activated(0);
        QCOMPARE(Form1->Timer4->Tag, 7);
        QCOMPARE(LevelCaptureHandle, capture);

        QTest::keyClick(inputs, Qt::Key_Down);
        QCOMPARE(inputs->currentIndex(), 1);
        QCOMPARE(grabber->AudioInput(), 1);
        QCOMPARE(LastAudioInput, 1);
        QVERIFY(LevelCaptureHandle != capture);
        // Tag 1 and a running Timer4 are the state after a restart.
        QCOMPARE(Form1->Timer4->Tag, 1);
        QVERIFY(Form1->Timer4->isActive());
        // Input 1 of the test microphone is silence; input 0 its tone. Silence
        // reads like a capture with no buffer yet, so no event can mark it: wait.
        QTest::qWait(400);
        QCOMPARE(SettingForm->ProgressBar1->value(), 0);
        QTest::keyClick(inputs, Qt::Key_Up);
        QTRY_VERIFY(Form1->ProgressBar1->value() > 0);
        QCOMPARE(SettingForm->ProgressBar1->value(), Form1->ProgressBar1->value());
    }

    // Off: every audio control of both windows off, the meters at 0, and the
    // next recording without sound. On again reverses it.
    void recordingAudioOffAndOn()
    {
        TVideoGrabber *grabber = Form1->VideoGrabber1;
        UseTestDevices(*grabber);
        // The meter is live first, so the zeros below come from switching sound off.
        QTRY_VERIFY(Form1->ProgressBar1->value() > 0);
        SettingForm->CheckBox1->click();

        for (QWidget *control : SettingForm->GroupBox2->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            QVERIFY2(!control->isEnabled(), qPrintable(control->metaObject()->className()));
        QVERIFY(!Form1->CheckBox1->isChecked() && !Form1->TrackBar1->isEnabled() && !Form1->ProgressBar1->isEnabled());
        QVERIFY(SettingForm->SpeedButton11->isHidden() && Form1->SpeedButton11->isHidden() && Form1->SpeedButton13->isHidden());
        QCOMPARE(Form1->ProgressBar1->value(), 0);
        QCOMPARE(SettingForm->ProgressBar1->value(), 0);
        QVERIFY(!Form1->Timer4->isActive());
        QVERIFY(!grabber->AudioRecording());

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("no sound.avi"));
        QVERIFY(RecordFor(*grabber, path, 2000));
        grabber->StopPreview();
        const MediaCheck::Report report = MediaCheck::Discover(path);
        QVERIFY2(report.readable && !report.videoCodec.isEmpty(), qPrintable(report.log));
        // An empty audio codec means the file has no sound stream.
        QVERIFY2(report.audioCodec.isEmpty(), qPrintable(report.log));

        // The main window's check box turns sound on again in both windows.
        Form1->CheckBox1->click();
        QVERIFY(SettingForm->CheckBox1->isChecked() && grabber->AudioRecording() && Form1->Timer4->isActive());
        QVERIFY(SettingForm->cboAudioDevices->isEnabled() && SettingForm->tbrAudioInputLevel->isEnabled());
        QVERIFY(!SettingForm->SpeedButton11->isHidden() && !Form1->SpeedButton13->isHidden());
    }

    // With sound off the audio button is hidden; the grey loudspeaker in its
    // place still opens the audio panel, where sound can be switched on again.
    void greySpeakerOpensThePanelWhileSoundIsOff()
    {
        Form1->Panel2->show();
        Form1->SpeedButton12Click();
        // While sound is on, the grey loudspeaker is hidden.
        QVERIFY(Form1->Image3->isHidden());
        Form1->CheckBox1->click();
        QVERIFY(Form1->SpeedButton13->isHidden() && Form1->Image3->isVisible());
        QCOMPARE(Form1->Image3->pixmap().toImage(), Picture(QStringLiteral("speaker_grey")).toImage());
        QTest::mouseClick(Form1->Image3, Qt::LeftButton);
        // Clicking the picture shows Panel3 and hides Panel5.
        QVERIFY(Form1->Panel3->isVisible() && Form1->Panel5->isHidden());

        QTest::mouseClick(Form1->CheckBox1, Qt::LeftButton);
        // Panel5 is hidden, so the button is checked with isVisibleTo.
        QVERIFY(Form1->CheckBox1->isChecked() && Form1->SpeedButton13->isVisibleTo(Form1->Panel5));
        QVERIFY(Form1->Image3->isHidden());
        Form1->Panel2->hide();
    }

    // A steady tone moves the meter by a point or two: each change must reach
    // the screen, not only those worth a whole chunk of the style's bar.
    void meterShowsEveryChangeOnScreen()
    {
        // With Timer4 stopped, only the test sets the meter.
        Form1->Timer4->stop();
        Form1->Panel2->show();
        Form1->SpeedButton13Click();
        TProgressBar *meter = Form1->ProgressBar1;
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        PaintCounter painted;
        meter->installEventFilter(&painted);
        const auto onScreen = [meter, &painted](int value) {
            const int paints = painted.paints;
            // Checked before setValue: an unchanged value paints nothing, and waiting for a paint
            // would time out.
            const bool changed = meter->value() != value;
            meter->setValue(value);
            // If no paint comes in time, a null image is returned.
            if (changed && !QTest::qWaitFor([&] { return painted.paints > paints; }))
                return QImage();
            const QPoint place = meter->mapTo(Form1, QPoint(0, 0));
            return Form1->screen()->grabWindow(Form1->winId(), place.x(), place.y(), meter->width(), meter->height())
                .toImage();
        };
        const QImage empty = onScreen(0);
        // Rows of the middle column that differ from the empty meter.
        const auto filledRows = [&empty](const QImage &shown) {
            int rows = 0;
            for (int y = 0; y < shown.height(); ++y)
                rows += shown.pixel(shown.width() / 2, y) != empty.pixel(empty.width() / 2, y);
            return rows;
        };
        // Half full must differ in more than 40 rows. 53 must fill at least 2 rows more than 50,
        // and 51 at least 1 row fewer than 53.
        const int half = filledRows(onScreen(50));
        const int more = filledRows(onScreen(53));
        const int less = filledRows(onScreen(51));
        QVERIFY2(half > 40 && more - half >= 2 && more - less >= 1,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(half).arg(more).arg(less)));
        Form1->SpeedButton12Click();
        Form1->Panel2->hide();
        // Puts back the panel and the timer as found.
        Form1->Timer4->start();
    }

    // The arrows step the box alone, without wrapping; a character typed
    // then puts the box's number, limited, into the slider and the component.
    void frameRateBoxKeepsWithinTheSlider_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("arrow");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("frameRate");
        // The arrows leave 100 and 0 alone; the typed key then limits them to 30 and 10.
        QTest::newRow("100") << 100 << int(Qt::Key_Up) << 100 << 30;
        QTest::newRow("0") << 0 << int(Qt::Key_Down) << 0 << 10;
        QTest::newRow("within") << 15 << int(Qt::Key_Down) << 14 << 14;
    }

    void frameRateBoxKeepsWithinTheSlider()
    {
        QFETCH(int, start);
        QFETCH(int, arrow);
        QFETCH(int, shown);
        QFETCH(int, frameRate);
        SettingForm->UpDown1->SetPosition(start);
        QTest::keyClick(SettingForm->Edit2, Qt::Key(arrow));
        QCOMPARE(SettingForm->Edit2->text(), QString::number(shown));
        // The arrow changes the box only; the rate is still the 20 set in init.
        QCOMPARE(RecordFrameRate, 20);
        QTest::keyClick(SettingForm->Edit2, Qt::Key_A);
        QCOMPARE(SettingForm->Edit2->text(), QString::number(frameRate));
        QCOMPARE(SettingForm->TrackBar3->value(), frameRate);
        QCOMPARE(RecordFrameRate, frameRate);
        QCOMPARE(Form1->VideoGrabber1->FrameRate(), double(frameRate));
    }

    void specialFolders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        const QString startup = m_home.filePath(QStringLiteral("config/autostart"));
        QTest::newRow("CSIDL_STARTUP") << "CSIDL_STARTUP" << startup;
        QTest::newRow("startup") << "startup" << startup;
        QTest::newRow("StartUp") << "StartUp" << startup;
        // Names are looked up in any case. Desktop and RECYCLE give an empty path.
        QTest::newRow("Desktop: not a name of the table") << "Desktop" << QString();
        QTest::newRow("DesktopDirectory") << "DesktopDirectory" << m_home.filePath(QStringLiteral("Desktop"));
        QTest::newRow("RECYCLE: no folder") << "RECYCLE" << QString();
    }

    void specialFolders()
    {
        QFETCH(QString, name);
        QTEST(SettingForm->GetSpecialFolderPath(name), "folder");
    }

    // Made, found, started as the desktop starts it, removed; made once only.
    void autostartEntry()
    {
        QTemporaryDir programs;
        // Quotes, $, backticks, a backslash and spaces in the path test the quoting of the entry's
        // Exec line.
        const QString program = programs.filePath(QStringLiteral("my \"best\" $HOME `x` \\ recorder"));
        const QString ran = programs.filePath(QStringLiteral("ran"));
        {
            QFile script(program);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // The script writes its argument count and arguments to the file "ran".
            script.write("#!/bin/sh\necho \"$# $*\" > '" + ran.toUtf8() + "'\n");
        }
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!SettingForm->StartupShortcutExists());
        SettingForm->CreateStartupShortcut(program);
        QVERIFY(SettingForm->StartupShortcutExists());
        QString validation;
        QVERIFY2(MediaCheck::Run(QStringLiteral("desktop-file-validate"), {Entry()}, &validation), qPrintable(validation));
        QVERIFY(EntryLines().contains("Icon=pelorin"));
        QVERIFY(MediaCheck::Run(QStringLiteral("gio"), {QStringLiteral("launch"), Entry()}));
        // Started with no argument at all.
        const auto ranWith = [&ran] {
            QFile file(ran);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        // "0 \n" means no arguments: $# is 0 and $* is empty.
        QTRY_COMPARE(ranWith(), QByteArray("0 \n"));

        // Checked with the entry there: left alone. Unchecked: removed.
        SettingForm->CheckBox3->setChecked(true);
        QFile entry(Entry());
        QVERIFY(entry.open(QIODevice::WriteOnly | QIODevice::Truncate));
        entry.write("kept");
        entry.close();
        SettingForm->SaveConfig();
        QVERIFY(entry.open(QIODevice::ReadOnly));
        QCOMPARE(entry.readAll(), QByteArray("kept"));
        entry.close();
        // Unchecked, the save removes the entry; checked again, it makes a new one.
        SettingForm->CheckBox3->setChecked(false);
        SettingForm->SaveConfig();
        QVERIFY(!QFile::exists(Entry()));
        SettingForm->CheckBox3->setChecked(true);
        SettingForm->SaveConfig();
        QVERIFY(SettingForm->StartupShortcutExists());
        LoadAsAtFirstShow();
        // After a reload with the entry present, the box is expected checked.
        QVERIFY(SettingForm->CheckBox3->isChecked());
    }

    // An installed program is started through its command in <prefix>/bin,
    // the one the menu uses; a copy elsewhere through its own path.
    void autostartEntryOfAnInstall_data()
    {
        QTest::addColumn<bool>("command");
        QTest::newRow("installed, with its command") << true;
        QTest::newRow("a program folder of its own") << false;
    }

    void autostartEntryOfAnInstall()
    {
        QFETCH(bool, command);
        QTemporaryDir prefix;
        const QString program = prefix.filePath(QStringLiteral("lib/pelorin/pelorin"));
        const QString bin = prefix.filePath(QStringLiteral("bin/pelorin"));
        QVERIFY(QDir().mkpath(QFileInfo(program).path()) && QDir().mkpath(QFileInfo(bin).path()));
        // /bin/true stands in as the program; only the entry's Exec line matters here.
        QVERIFY(QFile::copy(QStringLiteral("/bin/true"), program));
        if (command)
            QVERIFY(QFile::link(QStringLiteral("../lib/pelorin/pelorin"), bin));
        SettingForm->CreateStartupShortcut(program);
        // Exec names the bin link when it is there, otherwise the program's own path, quoted
        // either way.
        const QString exec = QStringLiteral("Exec=\"%1\"").arg(command ? bin : program);
        QVERIFY2(EntryLines().contains(exec.toUtf8()), EntryLines().join('|').constData());
        QVERIFY(EntryLines().contains("Icon=pelorin"));
    }

    // Without HOME or XDG_CONFIG_HOME there is no folder: no entry, and a
    // file of that name in the working folder is not touched.
    void noAutostartFolder()
    {
        QTemporaryDir working;
        const QString here = QDir::currentPath();
        QVERIFY(QDir::setCurrent(working.path()));
        QFile stray(QStringLiteral("Pelorin.desktop"));
        QVERIFY(stray.open(QIODevice::WriteOnly));
        stray.close();
        const QByteArray home = qgetenv("HOME");
        const QByteArray config = qgetenv("XDG_CONFIG_HOME");
        qunsetenv("HOME");
        qunsetenv("XDG_CONFIG_HOME");
        const bool exists = SettingForm->StartupShortcutExists();
        SettingForm->DeleteStartupShortcut();
        SettingForm->CreateStartupShortcut(QStringLiteral("/bin/true"));
        // The environment and the working folder are put back before any QVERIFY, which could
        // return early and leave them unset.
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", config);
        QVERIFY(QDir::setCurrent(here));
        QVERIFY(!exists);
        QVERIFY(QFile::exists(working.filePath(QStringLiteral("Pelorin.desktop"))));
        // The stray file is kept, and nothing else is created in the working folder.
        QCOMPARE(QDir(working.path()).entryList(QDir::Files), QStringList{QStringLiteral("Pelorin.desktop")});
    }

    // Last: the dialog is deleted as at the program's end, and its level
    // capture ends with it.
    void levelCaptureEndsWithTheDialog()
    {
        QVERIFY(LevelCaptureHandle != 0);
        // std::exchange leaves SettingForm null, so nothing afterwards reaches a deleted dialog.
        delete std::exchange(SettingForm, nullptr);
        QCOMPARE(LevelCaptureHandle, 0u);
    }
};

int main(int argc, char **argv)
{
    return RunWindowTest<TestSettings>(argc, argv);
}

#include "test_settings.moc"
