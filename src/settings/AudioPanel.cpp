// The audio controls live twice, on the main window's audio panel and in the
// settings dialog, and each window writes the other's widgets: whichever box
// or slider the user moves, both windows show the same state. The dialog owns
// what the controls act on (the level monitor and whether recording takes
// sound); the main window only mirrors it. A click on the main window's
// Record Audio box sets the dialog's box, whose toggled signal runs the
// dialog's CheckBox1Click, and then calls that handler once more itself: the
// handler only sets state, so the second run changes nothing. Keep that
// order; tests hold both windows to it.

#include "app/Unit1.h"

#include "platform/capture/TVideoGrabber.h"
#include "platform/soundlib/TBassRecord.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/views/ImageList.h"
#include "settings/SettingUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QProgressBar>
#include <QSlider>

#include <algorithm>

void TForm1::VideoGrabber1AudioDeviceSelected()
{
    if (!MainFormShown || !SettingForm)
        return;
    TSettingForm *settings = SettingForm;
    QSlider *level = settings->tbrAudioInputLevel;
    TSettingForm::SelectItem(settings->cboAudioDevices, VideoGrabber1->AudioDevice());
    const int input = VideoGrabber1->AudioInput();
    settings->FillComboBox(settings->cboAudioInputs, VideoGrabber1->AudioInputs(), input);
    level->setValue(level->maximum() - VideoGrabber1->AudioInputLevel());
    settings->tbrAudioInputBalance->setValue(VideoGrabber1->AudioInputBalance());
    Timer4->Tag = 0;
    VideoGrabber1->SetAudioInput(settings->cboAudioInputs->currentIndex());
    level->setValue(level->maximum() - VideoGrabber1->AudioInputLevel());
    Timer4->stop();
    if (settings->LevelMonitor->Ready) {
        settings->LevelMonitor->SelectInput(settings->cboAudioDevices->currentIndex(),
                                            settings->cboAudioInputs->currentIndex());
        Timer4->Tag = 1;
        Timer4->start();
    }
    if (ConfigLoadPending) {
        settings->LoadConfig(ConfigFilePath());
        ConfigLoadPending = false;
        VideoGrabber1->SetAudioInput(settings->cboAudioInputs->currentIndex());
        level->setValue(level->maximum() - VideoGrabber1->AudioInputLevel());
    }
}

void TForm1::SpeedButton12Click()
{
    Panel3->hide();
    Panel5->show();
}

void TForm1::SpeedButton13Click()
{
    Panel5->hide();
    Panel3->show();
}

void TForm1::SpeedButton11Click()
{
    ToggleMute(SpeedButton11, SpeedButton13, TrackBar1, TrackBar1Tag);
    VideoGrabber1->SetAudioInputLevel(TrackBar1->maximum() - TrackBar1->value());
}

void TForm1::TrackBar1Change()
{
    const int maximum = TrackBar1->maximum();
    const int position = TrackBar1->value();
    if (position == maximum) {
        SpeedButton11->setChecked(true);
        SpeedButton11->SetGlyph(ImageList6->GetBitmap(1));
    } else if (SpeedButton11->Down()) {
        SpeedButton11->setChecked(false);
        SpeedButton11->SetGlyph(ImageList6->GetBitmap(0));
    }
    VideoGrabber1->SetAudioInputLevel(maximum - position);
    TBassRecord *monitor = SettingForm ? SettingForm->LevelMonitor.get() : nullptr;
    if (monitor && monitor->Ready)
        monitor->SetGain((maximum - position) * 100 / maximum);
}

void TForm1::Timer4Timer()
{
    if (Timer4->Tag == 0)
        return;
    TBassRecord *monitor = SettingForm ? SettingForm->LevelMonitor.get() : nullptr;
    if (!monitor)
        return;
    int level = 0;
    if (monitor->Ready)
        level = monitor->GetLevel();
    else
        Timer4->stop();
    ProgressBar1->setValue(std::clamp(level, ProgressBar1->minimum(), ProgressBar1->maximum()));
    SettingForm->ProgressBar1->setValue(ProgressBar1->value());
    if (monitor->Ready)
        TellOfLostSoundDevice(monitor->InputLost());
}

QString TForm1::SoundDeviceLostText() const
{
    return QStringLiteral("The sound device \"%1\" is not there any more.\n\n"
                          "Please plug it in again, or choose another one in the Settings.")
        .arg(SettingForm->cboAudioDevices->currentText());
}

// Told once a loss, and only from the second tick that misses the device: a
// connected camera recording from it reports the same loss itself, at once.
void TForm1::TellOfLostSoundDevice(bool lost)
{
    if (!lost) {
        m_soundDeviceLoss = SoundDeviceLoss::None;
    } else if (m_soundDeviceLoss == SoundDeviceLoss::None) {
        m_soundDeviceLoss = SoundDeviceLoss::Seen;
    } else if (m_soundDeviceLoss == SoundDeviceLoss::Seen) {
        m_soundDeviceLoss = SoundDeviceLoss::Told;
        ShowMessage(SoundDeviceLostText());
    }
}

void TForm1::CheckBox1Click()
{
    const bool on = CheckBox1->isChecked();
    SettingForm->CheckBox1->setChecked(on);
    SetAudioControlsEnabled(CheckBox1->isChecked());
    SettingForm->CheckBox1Click();
}

void TForm1::SetAudioControlsEnabled(bool on)
{
    CheckBox1->setChecked(on);
    TrackBar1->setEnabled(on);
    ProgressBar1->setEnabled(on);
    if (!on)
        ProgressBar1->setValue(0);
    SpeedButton11->setVisible(on);
    SpeedButton13->setVisible(on);
    Image3->setVisible(!on);
    SettingForm->CheckBox1->setChecked(on);
    SettingForm->tbrAudioInputLevel->setEnabled(on);
    SettingForm->ProgressBar1->setEnabled(on);
    if (!on)
        SettingForm->ProgressBar1->setValue(0);
    SettingForm->SpeedButton11->setVisible(on);
    SettingForm->tbrAudioInputBalance->setEnabled(on);
}
