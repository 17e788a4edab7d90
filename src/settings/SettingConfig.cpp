/*
 * Moves the settings dialog's state to and from an INI file and into the capture grabber.
 * LoadConfig reads each key and sets the widgets and the form's own fields from it. It then
 * mirrors the audio switch into the main window and pushes the widgets' choices into Grabber, so
 * the grabber is set from the widgets, not from the file directly. SaveConfig goes the other way:
 * it writes the widgets to the file at ConfigFilePath, refreshes the form's fields, applies the
 * frame rate and makes the startup shortcut match CheckBox3.
 */
#include "settings/SettingUnit.h"

#include "app/Unit1.h"
#include "platform/capture/TVideoGrabber.h"
#include "platform/ini/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QSlider>

#include "settings/UpDown.h"

namespace {

const QString kOther = QStringLiteral("Other");
const QString kAudio = QStringLiteral("audio");
const QString kCompression = QStringLiteral("compression");

// A missing key reads as "0", so an absent setting gives 0: the first item, an unchecked box or a
// zero value.
int ReadNumber(const IniFile &config, const QString &section, const QString &key)
{
    return StrToInt(config.ReadString(section, key, QStringLiteral("0")));
}

} // namespace

void TSettingForm::LoadConfig(const QString &path)
{
    IniFile config(path);
    CheckBox1->setChecked(ReadNumber(config, kAudio, QStringLiteral("capture")) != 0);
    // Enables or disables the audio controls of both windows to match the loaded capture flag.
    Form1->SetAudioControlsEnabled(CheckBox1->isChecked());
    SelectItem(cboVideoDevices, ReadNumber(config, kOther, QStringLiteral("Device")));
    SelectItem(cboAudioDevices, ReadNumber(config, kAudio, QStringLiteral("device")));
    SelectItem(cboAudioInputs, ReadNumber(config, kAudio, QStringLiteral("input")));
    SelectItem(cboAudioFormats, ReadNumber(config, kAudio, QStringLiteral("format")));
    tbrAudioInputBalance->setValue(ReadNumber(config, kAudio, QStringLiteral("balance")));
    // Stored as the slider position, which runs opposite to the input level.
    tbrAudioInputLevel->setValue(ReadNumber(config, kAudio, QStringLiteral("volume")));
    SelectItem(cboVideoCompressors, ReadNumber(config, kCompression, QStringLiteral("video")));
    SelectItem(cboAudioCompressors, ReadNumber(config, kCompression, QStringLiteral("audio")));

    PlaySoundAfterCapture = ReadNumber(config, kOther, QStringLiteral("PlaySound")) != 0;
    CheckBox2->setChecked(PlaySoundAfterCapture);
    MinimizeToTrayOnClose = ReadNumber(config, kOther, QStringLiteral("MinitoTray")) != 0;
    CheckBox4->setChecked(MinimizeToTrayOnClose);
    AutoConnectOnStart = ReadNumber(config, kOther, QStringLiteral("AutoConnect")) != 0;
    CheckBox5->setChecked(AutoConnectOnStart);

    RecordFrameRate = ReadNumber(config, kOther, QStringLiteral("FrameRate"));
    TrackBar3->setValue(RecordFrameRate);
    // The slider already at the limited value raises no change: the rate must
    // still end within the slider's range.
    if (RecordFrameRate != TrackBar3->value())
        TrackBar3Change();
    // These two show the rate as it stands after the range check above.
    UpDown1->SetPosition(RecordFrameRate);
    Edit2->setText(QString::number(RecordFrameRate));

    OutputFormatIndex = ReadNumber(config, kOther, QStringLiteral("OutputFormat"));
    SelectItem(ComboBox3, OutputFormatIndex);
    // Called directly so the output format handling runs on every load, not only when the
    // selection changes.
    ComboBox3Change();

    CheckBox5->setChecked(AutoConnectOnStart);
    // Taken from whether the startup shortcut exists, not from the file; SaveConfig creates or
    // deletes the shortcut to match this box.
    CheckBox3->setChecked(StartupShortcutExists());

    Grabber->SetVideoDevice(cboVideoDevices->currentIndex());
    Grabber->SetAudioRecording(CheckBox1->isChecked());
    // The input is chosen before its level is read on the next line.
    Grabber->SetAudioInput(cboAudioInputs->currentIndex());
    // The slider is rebuilt from the selected input's level, inverted: with a maximum of 100 and a
    // level of 30 it shows 70, replacing the volume read from the file.
    tbrAudioInputLevel->setValue(tbrAudioInputLevel->maximum() - Grabber->AudioInputLevel());
    Grabber->SetAudioFormat(cboAudioFormats->currentIndex());
    Grabber->SetAudioInputBalance(tbrAudioInputBalance->value());
    // Maximum minus slider gives 100 - 70 = 30 in that example, the level just read.
    Grabber->SetAudioInputLevel(tbrAudioInputLevel->maximum() - tbrAudioInputLevel->value());
    Grabber->SetVideoCompressor(cboVideoCompressors->currentIndex());
    Grabber->SetAudioCompressor(cboAudioCompressors->currentIndex());
}

void TSettingForm::SaveConfig()
{
    // Always the path from ConfigFilePath, while LoadConfig reads whatever path it is given.
    IniFile config(ConfigFilePath());
    config.WriteInteger(kOther, QStringLiteral("Device"), cboVideoDevices->currentIndex());
    config.WriteBool(kAudio, QStringLiteral("capture"), CheckBox1->isChecked());
    config.WriteInteger(kAudio, QStringLiteral("device"), cboAudioDevices->currentIndex());
    config.WriteInteger(kAudio, QStringLiteral("input"), cboAudioInputs->currentIndex());
    config.WriteInteger(kAudio, QStringLiteral("format"), cboAudioFormats->currentIndex());
    config.WriteInteger(kAudio, QStringLiteral("balance"), tbrAudioInputBalance->value());
    // The raw slider position, the value LoadConfig reads back from the volume key.
    config.WriteInteger(kAudio, QStringLiteral("volume"), tbrAudioInputLevel->value());
    config.WriteInteger(kCompression, QStringLiteral("video"), cboVideoCompressors->currentIndex());
    config.WriteInteger(kCompression, QStringLiteral("audio"), cboAudioCompressors->currentIndex());
    config.WriteBool(kOther, QStringLiteral("PlaySound"), CheckBox2->isChecked());
    config.WriteBool(kOther, QStringLiteral("AutoConnect"), CheckBox5->isChecked());
    config.WriteInteger(kOther, QStringLiteral("FrameRate"), TrackBar3->value());
    RecordFrameRate = TrackBar3->value();
    // Saving also applies the rate to the grabber at once.
    Grabber->SetFrameRate(double(TrackBar3->value()));
    config.WriteInteger(kOther, QStringLiteral("OutputFormat"), ComboBox3->currentIndex());
    OutputFormatIndex = ComboBox3->currentIndex();
    // The shortcut is changed only when the box and the disk disagree.
    if (CheckBox3->isChecked() && !StartupShortcutExists())
        CreateStartupShortcut(QCoreApplication::applicationFilePath());
    else if (!CheckBox3->isChecked() && StartupShortcutExists())
        DeleteStartupShortcut();
    MinimizeToTrayOnClose = CheckBox4->isChecked();
    config.WriteBool(kOther, QStringLiteral("MinitoTray"), MinimizeToTrayOnClose);
}
