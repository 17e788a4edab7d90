#pragma once

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class TBassRecord;
class TForm1;
class TProgressBar;
class TSpeedButton;
class TUpDown;
class TVideoGrabber;

// The recorder settings dialog: devices, audio, compressors, frame rate, output
// format and options, all in force as they change; every close saves them.
class TSettingForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSettingForm(QWidget *owner = nullptr);
    ~TSettingForm() override;

    QTabWidget *PageControl1;
    QWidget *TabSheet1;
    QGroupBox *GroupBox3;
    QLabel *Label7;
    QComboBox *cboVideoDevices;
    QGroupBox *GroupBox1;
    QLabel *Label8;
    QComboBox *ComboBox3;
    QLabel *Label10;
    QSlider *TrackBar3;
    QLineEdit *Edit2;
    TUpDown *UpDown1;
    QLabel *Label2;
    QLabel *Label6;
    QComboBox *cboVideoCompressors;
    TSpeedButton *SpeedButton19;
    QLabel *Label3;
    QLabel *Label16;
    QComboBox *cboAudioCompressors;
    TSpeedButton *SpeedButton21;
    QGroupBox *GroupBox2;
    QCheckBox *CheckBox1;
    QLabel *Label4;
    QComboBox *cboAudioDevices;
    QLabel *Label5;
    QComboBox *cboAudioInputs;
    QLabel *Label1;
    QComboBox *cboAudioFormats;
    QLabel *Label9;
    QFrame *Bevel1;
    QLabel *Image1;
    QSlider *tbrAudioInputBalance;
    QLabel *Image2;
    TProgressBar *ProgressBar1;
    QSlider *tbrAudioInputLevel;
    TSpeedButton *SpeedButton11;
    QLabel *Image3;
    QCheckBox *CheckBox5;
    QCheckBox *CheckBox4;
    QCheckBox *CheckBox3;
    QCheckBox *CheckBox2;
    QPushButton *Button4;
    QPushButton *Button5;
    QPushButton *Button1;

    // The level slider's tag: its position kept by the last mute.
    int tbrAudioInputLevelTag = 0;
    // The one level monitor, made at creation and ended with the dialog; the
    // main window's audio panel reads it too.
    std::unique_ptr<TBassRecord> LevelMonitor;

    void FormCreate();
    void FormClose();
    void Button1Click();
    void Button4Click();
    void Button5Click();
    void CheckBox1Click();
    void CheckBox2Click();
    void cboVideoDevicesChange();
    void cboAudioDevicesChange();
    void cboAudioInputsChange();
    void cboAudioFormatsChange();
    void cboVideoCompressorsChange();
    void cboAudioCompressorsChange();
    void tbrAudioInputLevelChange();
    void tbrAudioInputBalanceChange();
    void SpeedButton11Click();
    void SpeedButton19Click();
    void SpeedButton21Click();
    void ComboBox3Change();
    void TrackBar3Change();
    void Edit2KeyPress();

    void FillComboBox(QComboBox *combo, const QString &listText, int index);
    // Selects the item; an index outside the list leaves no selection.
    static void SelectItem(QComboBox *combo, int index);
    void LoadConfig(const QString &path);
    void SaveConfig();

    void CreateStartupShortcut(const QString &exePath);
    void DeleteStartupShortcut();
    bool StartupShortcutExists();
    QString GetSpecialFolderPath(const QString &name);

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateWebcamGroup();
    void CreateCompressionGroup();
    void CreateAudioGroup();
    void CreateOptions();
    void CreateButtons();
    void BindEvents();
    void Button1Pressed();
    void ShowCompressorDialog(int dialog);
    QString StartupShortcutPath();

    bool m_saveErrorShown = false;
};

// A mute click on a level slider (the button's down state already flipped):
// both buttons show the muted or the sound-on picture of the main window's
// ImageList6; down keeps the position in tag and moves the slider to the
// bottom, up moves it back to the kept position.
void ToggleMute(TSpeedButton *button, TSpeedButton *mirror, QSlider *slider, int &tag);

extern TSettingForm *SettingForm;
// The main window's capture component, taken when the dialog is made.
extern TVideoGrabber *Grabber;
// The last audio device and input the level monitor was restarted on.
extern int LastAudioDevice;
extern int LastAudioInput;
// The settings file has not been loaded yet this run.
extern bool ConfigLoadPending;
