/*
 * Builds the settings dialog by hand with fixed pixel geometry, wires each control to a handler,
 * and passes every change straight to the main window's capture component through the global
 * Grabber, so settings take effect as they change. The constructor must run after Form1 exists,
 * because it reads Form1's grabber and image list. FormCreate must then run before the dialog is
 * used, since it makes the level monitor and fills the device, format and compressor lists from
 * the grabber. The input level slider, the mute button and the monitor's gain are kept in step and
 * mirrored to the main window's controls, and every close passes through done, which saves the
 * configuration.
 */
#include "settings/SettingUnit.h"

#include "app/Unit1.h"
#include "platform/capture/TVideoGrabber.h"
#include "platform/ini/IniFile.h"
#include "platform/soundlib/TBassRecord.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Pictures.h"
#include "platform/ui/views/ImageList.h"
#include "settings/UpDown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>

TSettingForm *SettingForm = nullptr;
TVideoGrabber *Grabber = nullptr;
// -10 is below any index a combo box reports (-1 at the lowest), so the first cboAudioInputsChange
// can never match the pair and always switches the input.
int LastAudioDevice = -10;
int LastAudioInput = -10;
bool ConfigLoadPending = true;

namespace {

// Top of the input level slider's range; the slider's position is this value minus the grabber's
// level, so the scale runs inverted.
constexpr int kLevelMaximum = 65535;
// One height shared by lists, their captions and the frame-rate box, so a caption lines up with
// its list.
constexpr int kListHeight = 21;
constexpr int kCaptionGap = 4;

QLabel *AddLabel(QWidget *parent, const QString &caption, const QRect &geometry,
                 Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *label = new QLabel(caption, parent);
    label->setGeometry(geometry);
    label->setAlignment(alignment);
    return label;
}

// A caption ending just left of its list, right-aligned.
QLabel *AddListCaption(QWidget *parent, const QString &caption, int listLeft, int listTop)
{
    // With listLeft 144 the caption spans x 4 to 140: its width is 144 - 4 - 4 = 136, which leaves
    // kCaptionGap pixels before the list.
    const int left = 4;
    return AddLabel(parent, caption, QRect(left, listTop, listLeft - kCaptionGap - left, kListHeight),
                    Qt::AlignRight | Qt::AlignVCenter);
}

// A hint that keeps its whole text on its one line.
QLabel *AddHint(QWidget *parent, const QString &caption, const QRect &geometry,
                Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    QLabel *label = AddLabel(parent, caption, geometry, alignment);
    // contentsRect is read after setGeometry, so the font is fitted to the width the label really
    // has.
    label->setFont(FontFitting(label->font(), caption, label->contentsRect().width()));
    return label;
}

QComboBox *AddList(QWidget *parent, int left, int top, int width)
{
    auto *list = new QComboBox(parent);
    list->setGeometry(left, top, width, kListHeight);
    return list;
}

QCheckBox *AddCheckBox(QWidget *parent, const QString &caption, const QPoint &place, bool checked)
{
    auto *box = new QCheckBox(caption, parent);
    box->move(place);
    // The width comes from the size hint so the whole caption shows; only the height is fixed, at
    // 17.
    box->resize(box->sizeHint().width(), 17);
    box->setChecked(checked);
    return box;
}

QPushButton *AddButton(QWidget *parent, const QString &caption, const QPoint &place)
{
    auto *button = new QPushButton(caption, parent);
    button->setGeometry(QRect(place, QSize(75, 25)));
    return button;
}

TSpeedButton *AddSettingsButton(QWidget *parent, const QPoint &place)
{
    auto *button = new TSpeedButton(parent, QStringLiteral("Settings"));
    button->SetGlyph(Picture(QStringLiteral("compressor_settings")));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setGeometry(QRect(place, QSize(80, 23)));
    return button;
}

void SetTimerEnabled(QTimer *timer, bool on)
{
    if (on)
        timer->start();
    else
        timer->stop();
}

} // namespace

TSettingForm::TSettingForm(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Settings"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowStaysOnTopHint);
    setFixedSize(486, 646);
    setFont(ProgramFont());

    PageControl1 = new QTabWidget(this);
    PageControl1->setGeometry(8, 8, 473, 593);
    TabSheet1 = new QWidget;
    PageControl1->addTab(TabSheet1, QStringLiteral("Video and Audio"));
    // Each Create step parents its widgets to TabSheet1 or to the dialog; BindEvents comes last
    // because it connects to the widgets those steps made.
    CreateWebcamGroup();
    CreateCompressionGroup();
    CreateAudioGroup();
    CreateOptions();
    CreateButtons();
    BindEvents();

    // Grabber is set only here; FormCreate and every handler dereference it, so none of them may
    // run before the constructor ends.
    Grabber = Form1->VideoGrabber1;
}

TSettingForm::~TSettingForm() = default;

void TSettingForm::CreateWebcamGroup()
{
    GroupBox3 = new QGroupBox(QStringLiteral("Webcam Device"), TabSheet1);
    GroupBox3->setGeometry(8, 8, 449, 73);
    Label7 = AddListCaption(GroupBox3, QStringLiteral("Webcam Device:"), 144, 32);
    cboVideoDevices = AddList(GroupBox3, 144, 32, 185);
}

void TSettingForm::CreateCompressionGroup()
{
    GroupBox1 = new QGroupBox(QStringLiteral(" Video and Audio Compression "), TabSheet1);
    GroupBox1->setGeometry(8, 88, 449, 225);
    Label8 = AddListCaption(GroupBox1, QStringLiteral("Output Format:"), 144, 29);
    ComboBox3 = AddList(GroupBox1, 144, 29, 185);
    ComboBox3->addItems({QStringLiteral("AVI File"), QStringLiteral("WMV File")});
    ComboBox3->setCurrentIndex(0);
    Label10 = AddListCaption(GroupBox1, QStringLiteral("Frame per second :"), 144, 70);
    TrackBar3 = new QSlider(Qt::Horizontal, GroupBox1);
    TrackBar3->setGeometry(144, 64, 185, 33);
    TrackBar3->setRange(10, 30);
    TrackBar3->setTickInterval(1);
    TrackBar3->setTickPosition(QSlider::TicksAbove);
    TrackBar3->setValue(20);
    Edit2 = new QLineEdit(QStringLiteral("20"), GroupBox1);
    // The box and its arrows share a 57-pixel slot at x 352: the box takes 41 pixels and the
    // arrows the remaining 16, from x 393.
    Edit2->setGeometry(352, 69, 57 - 16, kListHeight);
    Edit2->setReadOnly(true);
    Edit2->setStyleSheet(QStringLiteral("color: grey"));
    UpDown1 = new TUpDown(GroupBox1, Edit2, 0, 100);
    UpDown1->setGeometry(352 + 57 - 16, 69, 16, kListHeight);
    UpDown1->SetPosition(20);
    Label2 = AddHint(GroupBox1, QStringLiteral("Recommend to use \"DivX\" or \"Microsoft MPEG4 V2\""),
                     QRect(144, 109, 281, 16));
    Label6 = AddListCaption(GroupBox1, QStringLiteral("Video Compressor:"), 144, 130);
    cboVideoCompressors = AddList(GroupBox1, 144, 130, 190);
    SpeedButton19 = AddSettingsButton(GroupBox1, QPoint(340, 129));
    Label3 = AddHint(GroupBox1, QStringLiteral("Recommend to use \"MPEG Layer-3\""), QRect(144, 171, 281, 16));
    Label16 = AddListCaption(GroupBox1, QStringLiteral("Audio Compressor"), 144, 190);
    cboAudioCompressors = AddList(GroupBox1, 144, 190, 190);
    SpeedButton21 = AddSettingsButton(GroupBox1, QPoint(340, 189));
}

void TSettingForm::CreateAudioGroup()
{
    GroupBox2 = new QGroupBox(TabSheet1);
    GroupBox2->setGeometry(8, 320, 449, 185);
    // Lies on the group's top edge as its title, but belongs to the window.
    CheckBox1 = AddCheckBox(this, QStringLiteral("Recording Audio"), QPoint(32, 352), true);
    Label4 = AddListCaption(GroupBox2, QStringLiteral("Audio Device:"), 144, 32);
    cboAudioDevices = AddList(GroupBox2, 144, 32, 145);
    Label5 = AddListCaption(GroupBox2, QStringLiteral("Audio Input:"), 144, 79);
    cboAudioInputs = AddList(GroupBox2, 144, 79, 145);
    Label1 = AddListCaption(GroupBox2, QStringLiteral("Audio Format:"), 144, 123);
    cboAudioFormats = AddList(GroupBox2, 144, 123, 145);
    Label9 = AddHint(GroupBox2, QStringLiteral("Recommend to use \"44100 Hz, 16-bit Stereo\""),
                     QRect(32, 156, 257, 16), Qt::AlignRight | Qt::AlignVCenter);
    Bevel1 = new QFrame(GroupBox2);
    Bevel1->setFrameShape(QFrame::VLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(312, 24, 2, 145);
    Image1 = AddPicture(GroupBox2, Picture(QStringLiteral("balance_left")), QRect(336, 24, 11, 16));
    tbrAudioInputBalance = new QSlider(Qt::Horizontal, GroupBox2);
    tbrAudioInputBalance->setGeometry(352, 20, 65, 25);
    // The range is that of a signed 16-bit value, with 0 as the centred balance the slider starts
    // at.
    tbrAudioInputBalance->setRange(-32768, 32767);
    tbrAudioInputBalance->setTickInterval(33000);
    tbrAudioInputBalance->setTickPosition(QSlider::TicksBelow);
    tbrAudioInputBalance->setValue(0);
    Image2 = AddPicture(GroupBox2, Picture(QStringLiteral("balance_right")), QRect(424, 24, 11, 16));
    ProgressBar1 = AddLevelMeter(GroupBox2, QRect(336, 48, 17, 105));
    tbrAudioInputLevel = new QSlider(Qt::Vertical, GroupBox2);
    tbrAudioInputLevel->setGeometry(378, 48, 25, 105);
    tbrAudioInputLevel->setRange(0, kLevelMaximum);
    // Position 0 at the top: the full level.
    tbrAudioInputLevel->setInvertedAppearance(true);
    tbrAudioInputLevel->setTickInterval(6553);
    tbrAudioInputLevel->setTickPosition(QSlider::TicksRight);
    SpeedButton11 = new TSpeedButton(GroupBox2);
    SpeedButton11->setGeometry(376, 155, 23, 22);
    SpeedButton11->SetGroupIndex(1, true);
    // Starts with picture 0 of ImageList6, the up-state picture ToggleMute also shows.
    SpeedButton11->SetGlyph(Form1->ImageList6->GetBitmap(0));
    Image3 = AddPicture(GroupBox2, Picture(QStringLiteral("speaker_grey")), QRect(381, 160, 15, 13));
    // Under the button: seen only while the button is hidden.
    Image3->stackUnder(SpeedButton11);
}

void TSettingForm::CreateOptions()
{
    CheckBox5 = AddCheckBox(TabSheet1, QStringLiteral("Auto connect when program running"), QPoint(8, 512), false);
    CheckBox4 = AddCheckBox(TabSheet1, QStringLiteral("Minimize to the tray on close"), QPoint(240, 512), false);
    CheckBox3 = AddCheckBox(TabSheet1, QStringLiteral("Auto Start when windows startup"), QPoint(8, 536), false);
    CheckBox2 = AddCheckBox(TabSheet1, QStringLiteral("Play Sound after capture"), QPoint(240, 536), false);
}

void TSettingForm::CreateButtons()
{
    Button4 = AddButton(this, QStringLiteral("Adjust..."), QPoint(24, 612));
    Button5 = AddButton(this, QStringLiteral("Set Size..."), QPoint(112, 612));
    Button1 = AddButton(this, QStringLiteral("Close"), QPoint(384, 610));
    Button1->setDefault(true);
}

void TSettingForm::BindEvents()
{
    const EventBinder<TSettingForm> bind{this};
    bind.OnChoice(cboVideoDevices, &TSettingForm::cboVideoDevicesChange);
    bind.OnChoice(ComboBox3, &TSettingForm::ComboBox3Change);
    bind.OnSlider(TrackBar3, &TSettingForm::TrackBar3Change);
    // Installed after TUpDown put its own filter on Edit2 in its constructor; Qt runs the most
    // recently installed filter first, so this dialog sees each key before UpDown1 does.
    Edit2->installEventFilter(this);
    bind.OnChoice(cboVideoCompressors, &TSettingForm::cboVideoCompressorsChange);
    bind.OnClick(SpeedButton19, &TSettingForm::SpeedButton19Click);
    bind.OnChoice(cboAudioCompressors, &TSettingForm::cboAudioCompressorsChange);
    bind.OnClick(SpeedButton21, &TSettingForm::SpeedButton21Click);
    // toggled also fires when the box is checked from code, so a programmatic setChecked runs
    // CheckBox1Click as well.
    connect(CheckBox1, &QCheckBox::toggled, this, &TSettingForm::CheckBox1Click);
    bind.OnChoice(cboAudioDevices, &TSettingForm::cboAudioDevicesChange);
    bind.OnChoice(cboAudioInputs, &TSettingForm::cboAudioInputsChange);
    bind.OnChoice(cboAudioFormats, &TSettingForm::cboAudioFormatsChange);
    bind.OnSlider(tbrAudioInputBalance, &TSettingForm::tbrAudioInputBalanceChange);
    bind.OnSlider(tbrAudioInputLevel, &TSettingForm::tbrAudioInputLevelChange);
    bind.OnClick(SpeedButton11, &TSettingForm::SpeedButton11Click);
    connect(CheckBox2, &QCheckBox::toggled, this, &TSettingForm::CheckBox2Click);
    bind.OnClick(Button4, &TSettingForm::Button4Click);
    bind.OnClick(Button5, &TSettingForm::Button5Click);
    bind.OnClick(Button1, &TSettingForm::Button1Pressed);
}

void TSettingForm::FormCreate()
{
    // Passes the dialog's native window id to the monitor; calling winId makes Qt create the
    // native window if it does not exist yet.
    LevelMonitor = std::make_unique<TBassRecord>(winId());
    // Each list's text comes from the grabber as newline-separated names, and the grabber's
    // current index selects the matching item.
    FillComboBox(cboVideoDevices, Grabber->VideoDevices(), Grabber->VideoDevice());
    FillComboBox(cboAudioFormats, Grabber->AudioFormats(), Grabber->AudioFormat());
    FillComboBox(cboAudioDevices, Grabber->AudioDevices(), Grabber->AudioDevice());
    FillComboBox(cboVideoCompressors, Grabber->VideoCompressors(), Grabber->VideoCompressor());
    FillComboBox(cboAudioCompressors, Grabber->AudioCompressors(), Grabber->AudioCompressor());
    {
        // The config is read here only for the audio device; a missing key reads as "0", the first
        // device.
        IniFile config(ConfigFilePath());
        int audioDevice = 0;
        try {
            audioDevice = StrToInt(config.ReadString(QStringLiteral("audio"), QStringLiteral("device"), QStringLiteral("0")));
        } catch (const EConvertError &error) {
            // Raised here it would end the program before its window shows:
            // say so and go on with the first device.
            Application->ShowException(error);
        }
        SelectItem(cboAudioDevices, audioDevice);
        // The grabber gets the list's index, not the stored number, so a stored device past the
        // end of the list arrives as -1.
        Grabber->SetAudioDevice(cboAudioDevices->currentIndex());
        // Runs only after the grabber has been given the device.
        Form1->VideoGrabber1AudioDeviceSelected();
    }
}

void TSettingForm::FillComboBox(QComboBox *combo, const QString &listText, int index)
{
    // Example: "A\nB\n" splits into A, B and an empty last item, which is dropped; an empty text
    // splits into one empty item, so the list ends up empty and nothing is selected.
    QStringList items = listText.split(u'\n');
    if (items.last().isEmpty())
        items.removeLast();
    combo->clear();
    combo->addItems(items);
    if (!items.isEmpty())
        SelectItem(combo, index);
}

void TSettingForm::SelectItem(QComboBox *combo, int index)
{
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

void TSettingForm::cboVideoDevicesChange()
{
    // This handler and the four below pass the list's index unchanged, -1 included when nothing is
    // selected.
    Grabber->SetVideoDevice(cboVideoDevices->currentIndex());
}

void TSettingForm::cboAudioDevicesChange()
{
    Grabber->SetAudioDevice(cboAudioDevices->currentIndex());
}

void TSettingForm::cboAudioFormatsChange()
{
    Grabber->SetAudioFormat(cboAudioFormats->currentIndex());
}

void TSettingForm::cboVideoCompressorsChange()
{
    Grabber->SetVideoCompressor(cboVideoCompressors->currentIndex());
}

void TSettingForm::cboAudioCompressorsChange()
{
    Grabber->SetAudioCompressor(cboAudioCompressors->currentIndex());
}

void TSettingForm::cboAudioInputsChange()
{
    const int device = cboAudioDevices->currentIndex();
    const int input = cboAudioInputs->currentIndex();
    // Returns early when the device and input pair is the one the monitor was last set up for, so
    // a repeated signal does not restart the monitor.
    if (device == LastAudioDevice && input == LastAudioInput)
        return;
    LastAudioDevice = device;
    LastAudioInput = input;
    // Timer4's Tag stays 0 while switching and becomes 1 only once the monitor has been restarted
    // on the new input.
    Form1->Timer4->Tag = 0;
    Grabber->SetAudioInput(input);
    // The slider shows the level inverted: a grabber level of 65535 puts it at 0, the top.
    tbrAudioInputLevel->setValue(tbrAudioInputLevel->maximum() - Grabber->AudioInputLevel());
    // The timer stays stopped when the monitor is not ready.
    Form1->Timer4->stop();
    if (LevelMonitor->Ready) {
        LevelMonitor->SelectInput(device, input);
        Form1->Timer4->Tag = 1;
        Form1->Timer4->start();
    }
}

void TSettingForm::tbrAudioInputLevelChange()
{
    const int maximum = tbrAudioInputLevel->maximum();
    const int position = tbrAudioInputLevel->value();
    // Example: position 16384 gives level 49151 and gain 49151 * 100 / 65535 = 74 after integer
    // division; position 0 gives gain 100, the bottom gives 0.
    Grabber->SetAudioInputLevel(maximum - position);
    // The main window's TrackBar1 gets the raw position, not the level, so both sliders use the
    // same inverted scale.
    Form1->TrackBar1->setValue(position);
    if (LevelMonitor && LevelMonitor->Ready)
        LevelMonitor->SetGain((maximum - position) * 100 / maximum);
}

void TSettingForm::tbrAudioInputBalanceChange()
{
    Grabber->SetAudioInputBalance(tbrAudioInputBalance->value());
}

void ToggleMute(TSpeedButton *button, TSpeedButton *mirror, QSlider *slider, int &tag)
{
    const QPixmap glyph = Form1->ImageList6->GetBitmap(button->Down() ? 1 : 0);
    button->SetGlyph(glyph);
    mirror->SetGlyph(glyph);
    if (button->Down()) {
        tag = slider->value();
        slider->setValue(slider->maximum());
    } else {
        slider->setValue(tag);
    }
}

void TSettingForm::SpeedButton11Click()
{
    ToggleMute(SpeedButton11, Form1->SpeedButton13, tbrAudioInputLevel, tbrAudioInputLevelTag);
    // After ToggleMute a muted slider sits at its maximum, so the level sent is 0; unmuting sends
    // the level of the kept position.
    Grabber->SetAudioInputLevel(tbrAudioInputLevel->maximum() - tbrAudioInputLevel->value());
}

void TSettingForm::CheckBox1Click()
{
    const bool on = CheckBox1->isChecked();
    // Only GroupBox2's direct children are switched; CheckBox1 is the dialog's child, so it stays
    // enabled and can turn audio back on.
    for (QWidget *control : GroupBox2->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        control->setEnabled(on);
    Form1->SetAudioControlsEnabled(on);
    SetTimerEnabled(Form1->Timer4, on);
    Grabber->SetAudioRecording(on);
}

void TSettingForm::CheckBox2Click()
{
    PlaySoundAfterCapture = CheckBox2->isChecked();
}

void TSettingForm::ComboBox3Change()
{
    // Index 0 is "AVI File"; choosing "WMV File" disables the compressor lists, their Settings
    // buttons and their labels and hints.
    const bool avi = ComboBox3->currentIndex() == 0;
    for (QWidget *control : std::initializer_list<QWidget *>{cboVideoCompressors, cboAudioCompressors, SpeedButton19,
                                                             SpeedButton21, Label6, Label2, Label3, Label16})
        control->setEnabled(avi);
}

void TSettingForm::TrackBar3Change()
{
    Edit2->setText(QString::number(TrackBar3->value()));
    // RecordFrameRate follows the slider here, while the grabber's frame rate is set only in
    // Edit2KeyPress.
    RecordFrameRate = TrackBar3->value();
}

void TSettingForm::Edit2KeyPress()
{
    // Clamps the box's number into the slider's 10..30 before the slider and the grabber take it:
    // 45 becomes 30 and 5 becomes 10.
    if (StrToInt(Edit2->text()) > TrackBar3->maximum())
        Edit2->setText(QString::number(TrackBar3->maximum()));
    if (StrToInt(Edit2->text()) < TrackBar3->minimum())
        Edit2->setText(QString::number(TrackBar3->minimum()));
    TrackBar3->setValue(StrToInt(Edit2->text()));
    Grabber->SetFrameRate(double(TrackBar3->value()));
}

void TSettingForm::ShowCompressorDialog(int dialog)
{
    // The int is cast back to the grabber's dialog type; afterwards raise and activateWindow bring
    // this dialog back to the front and the preview is started again.
    Grabber->ShowDialog(TDialog(dialog));
    raise();
    activateWindow();
    Grabber->StartPreview();
}

void TSettingForm::SpeedButton19Click()
{
    ShowCompressorDialog(dlg_VideoCompressor);
}

void TSettingForm::SpeedButton21Click()
{
    ShowCompressorDialog(dlg_AudioCompressor);
}

void TSettingForm::Button4Click()
{
    Form1->Adjust1Click();
}

void TSettingForm::Button5Click()
{
    Form1->Size1Click();
}

void TSettingForm::Button1Click()
{
    SaveConfig();
    // The same mirror that tbrAudioInputLevelChange does, so the main window's slider matches even
    // when the level slider was never moved.
    Form1->TrackBar1->setValue(tbrAudioInputLevel->value());
}

// "Close": the save of Button1Click, then the close, which saves again. A save
// that fails is shown once and the dialog closes all the same, so that a file
// that can never be written does not keep it open.
void TSettingForm::Button1Pressed()
{
    try {
        Button1Click();
    } catch (const Exception &error) {
        Application->ShowException(error);
        m_saveErrorShown = true;
    }
    done(1);
}

void TSettingForm::FormClose()
{
    SaveConfig();
}

void TSettingForm::done(int result)
{
    try {
        // Every way the dialog ends, whether accept, reject or the title bar's close, passes
        // through done, so this saves on each close.
        FormClose();
    } catch (const Exception &error) {
        if (!m_saveErrorShown)
            Application->ShowException(error);
    }
    // Cleared so that a later close shows its own error.
    m_saveErrorShown = false;
    QDialog::done(result);
}

void TSettingForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        // Centres the whole frame, title bar included, on the primary screen's usable area; with
        // no screen the dialog stays where it is.
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

// Esc leaves the dialog open: it has no Cancel button.
void TSettingForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Any character typed into the frame-rate box (which, read-only, keeps its text).
bool TSettingForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit2 && event->type() == QEvent::KeyPress && !static_cast<QKeyEvent *>(event)->text().isEmpty())
        Edit2KeyPress();
    // The event still goes on to Edit2, which, being read-only, changes no text.
    return QDialog::eventFilter(watched, event);
}
