/*
 * Builds the recording schedule dialog and turns its choices into the main window's schedule
 * state. Each of the two groups pairs a check box with a date picker and a time picker, and the
 * group's other controls follow that check box. When the program shows the dialog, an unchecked
 * group is refilled with a time a few minutes from now. The stop group's button can also set stop
 * to start plus a listed duration. OK merges each pair so that DateTimePicker1 and DateTimePicker3
 * hold full date-times, then starts or stops Form1's Timer6 and updates Form1's glyph, panels and
 * labels.
 */
#include "schedule/ScheduleUnit.h"

#include "app/Unit1.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/views/ImageList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

#include <array>
#include <tuple>

// Shared with the main window's handlers, which read its check boxes and pickers; null until
// something assigns it.
TScheduleForm *ScheduleForm = nullptr;

namespace {

// One choice in the stop-time list: the text shown in ComboBox1 and the matching time string given
// to StrToTime.
struct Duration
{
    const char *caption;
    const char *time;
};

// The combo box entries are added in this order, so a combo index is also an index here;
// Button3Click relies on that.
constexpr std::array<Duration, 12> kDurations = {{
    {"1 Minute", "00:01:00"},
    {"2 Minutes", "00:02:00"},
    {"5 Minutes", "00:05:00"},
    {"10 Minutes", "00:10:00"},
    {"15 Minutes", "00:15:00"},
    {"20 Minutes", "00:20:00"},
    {"30 Minutes", "00:30:00"},
    {"45 Minutes", "00:45:00"},
    {"1 Hour", "01:00:00"},
    {"2 Hours", "02:00:00"},
    {"3 Hours", "03:00:00"},
    {"4 Hours", "04:00:00"},
}};

// Lead times from now that FormShow puts into an unchecked start group or stop group.
constexpr char kStartOffset[] = "00:03:00";
constexpr char kStopOffset[] = "00:05:00";

// Indices into Form1's ImageList6 for SpeedButton14's glyph, with and without a schedule set.
constexpr int kScheduleSetGlyph = 2;
constexpr int kNoScheduleGlyph = 3;

QLabel *AddLabel(QWidget *parent, const QString &caption, const QRect &geometry)
{
    auto *label = new QLabel(caption, parent);
    label->setGeometry(geometry);
    return label;
}

TDateTimePicker *AddPicker(QWidget *parent, TDateTimeKind kind, const QRect &geometry)
{
    auto *picker = new TDateTimePicker(kind, parent);
    picker->setGeometry(geometry);
    return picker;
}

QPushButton *AddButton(QWidget *parent, const QString &caption, const QRect &geometry)
{
    auto *button = new QPushButton(caption, parent);
    button->setGeometry(geometry);
    // Enter presses only a focused button, as no button is the default one.
    button->setAutoDefault(false);
    return button;
}

// A group with its check box, then the date and the time with their labels.
std::tuple<QGroupBox *, QCheckBox *, QLabel *, QLabel *, TDateTimePicker *, TDateTimePicker *>
AddScheduleGroup(QWidget *parent, const QString &caption, const QRect &geometry)
{
    auto *group = new QGroupBox(parent);
    group->setGeometry(geometry);
    auto *checkBox = new QCheckBox(caption, group);
    checkBox->setGeometry(12, 14, 200, 20);
    // Returned in the order the constructor's std::tie lists its fields: group, check box, date
    // label, time label, date picker, time picker.
    return {group, checkBox, AddLabel(group, QStringLiteral("Date"), QRect(28, 48, 40, 16)),
            AddLabel(group, QStringLiteral("Time"), QRect(252, 48, 40, 16)),
            AddPicker(group, TDateTimeKind::dtkDate, QRect(72, 44, 150, 24)),
            AddPicker(group, TDateTimeKind::dtkTime, QRect(296, 44, 120, 24))};
}

// Every control of the group except its check box follows the check box.
void EnableGroup(QGroupBox *group, QCheckBox *checkBox)
{
    // Direct children only. For the stop group this takes in ComboBox1 and Button3, which the
    // constructor parents to GroupBox2, so they are usable only while CheckBox2 is checked.
    for (QWidget *control : group->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (control != checkBox)
            control->setEnabled(checkBox->isChecked());
    }
}

// Both pickers of a group set from Now + offset, the clock read for each setting.
void SetAhead(TDateTimePicker *datePicker, TDateTimePicker *timePicker, const char *offset)
{
    // With the start offset, a clock reading 10:00:00 gives 10:03:00 in all four settings, unless
    // the clock moves between reads.
    const TDateTime ahead = StrToTime(QString::fromLatin1(offset));
    datePicker->SetDate(Now() + ahead);
    datePicker->SetTime(Now() + ahead);
    timePicker->SetDate(Now() + ahead);
    timePicker->SetTime(Now() + ahead);
}

// The date picker takes the time picker's time, then the time picker the
// date picker's date: both hold the date-time chosen in the two.
void Merge(TDateTimePicker *datePicker, TDateTimePicker *timePicker)
{
    datePicker->SetTime(timePicker->DateTime());
    timePicker->SetDate(datePicker->DateTime());
}

void ShowScheduleLabel(QLabel *text, QLabel *caption, const QCheckBox *checkBox, const TDateTimePicker *picker)
{
    // A dash stands for an unchecked group, and the main window's text and its caption are greyed
    // with it.
    text->setText(checkBox->isChecked() ? DateTimeText(picker->DateTime()) : QStringLiteral("-"));
    text->setEnabled(checkBox->isChecked());
    caption->setEnabled(checkBox->isChecked());
}

} // namespace

TScheduleForm::TScheduleForm(QWidget *owner)
    : QDialog(owner)
{
    SetUpDialog(this, QStringLiteral("Schedule"), QSize(520, 275));

    std::tie(GroupBox1, CheckBox1, Label1, Label2, DateTimePicker1, DateTimePicker2) =
        AddScheduleGroup(this, QStringLiteral("Set Recording Start"), QRect(12, 8, 496, 84));
    std::tie(GroupBox2, CheckBox2, Label3, Label4, DateTimePicker3, DateTimePicker4) =
        AddScheduleGroup(this, QStringLiteral("Set Recording Stop"), QRect(12, 100, 496, 126));
    ComboBox1 = new QComboBox(GroupBox2);
    ComboBox1->setGeometry(72, 84, 150, 24);
    for (const Duration &duration : kDurations)
        ComboBox1->addItem(QString::fromLatin1(duration.caption));
    // Index 1 is "2 Minutes", the default duration.
    ComboBox1->setCurrentIndex(1);
    Button3 = AddButton(GroupBox2, QStringLiteral("Set Stop Time"), QRect(296, 84, 120, 25));
    Button1 = AddButton(this, QStringLiteral("OK"), QRect(344, 238, 75, 25));
    Button2 = AddButton(this, QStringLiteral("Cancel"), QRect(432, 238, 75, 25));
    BindEvents();

    // Key presses reach FormKeyDown through this preview object.
    new TKeyPreview(this, [this](int key, Qt::KeyboardModifiers shift) { FormKeyDown(key, shift); });
}

void TScheduleForm::BindEvents()
{
    connect(CheckBox1, &QCheckBox::toggled, this, &TScheduleForm::CheckBox1Click);
    connect(CheckBox2, &QCheckBox::toggled, this, &TScheduleForm::CheckBox2Click);
    connect(Button3, &QPushButton::clicked, this, &TScheduleForm::Button3Click);
    // OK copies the dialog's choices to the main window and then accepts. Cancel only rejects, so
    // the main window keeps what it showed.
    connect(Button1, &QPushButton::clicked, this, [this] {
        Button1Click();
        accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TScheduleForm::FormCreate()
{
    // Brings the controls in line with unchecked boxes: every direct child of both groups,
    // ComboBox1 and Button3 included, is disabled, then only the check boxes are enabled again.
    for (QGroupBox *group : {GroupBox1, GroupBox2}) {
        for (QWidget *control : group->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            control->setEnabled(false);
    }
    CheckBox1->setEnabled(true);
    CheckBox2->setEnabled(true);
}

void TScheduleForm::CheckBox1Click()
{
    EnableGroup(GroupBox1, CheckBox1);
}

void TScheduleForm::CheckBox2Click()
{
    EnableGroup(GroupBox2, CheckBox2);
}

void TScheduleForm::FormShow()
{
    // A checked group keeps the time the user set; only an unchecked one moves to now plus 3 or 5
    // minutes.
    if (!CheckBox1->isChecked())
        SetAhead(DateTimePicker1, DateTimePicker2, kStartOffset);
    if (!CheckBox2->isChecked())
        SetAhead(DateTimePicker3, DateTimePicker4, kStopOffset);
}

void TScheduleForm::Button3Click()
{
    const int index = ComboBox1->currentIndex();
    // currentIndex is -1 on an empty combo box, and any index outside the table changes nothing.
    if (index < 0 || index >= static_cast<int>(kDurations.size()))
        return;
    const TDateTime duration = StrToTime(QString::fromLatin1(kDurations[index].time));
    // Measured from the start time picker's date-time. With start at 10:03:00 and the default 2
    // Minutes, both stop pickers get 10:05:00.
    const TDateTime stop = DateTimePicker2->DateTime() + duration;
    DateTimePicker3->SetDate(stop);
    DateTimePicker3->SetTime(stop);
    DateTimePicker4->SetDate(stop);
    DateTimePicker4->SetTime(stop);
}

void TScheduleForm::Button1Click()
{
    // Either box checked counts as a schedule. Merge must run before the timer starts, because
    // Timer6Timer compares now only against DateTimePicker1 and DateTimePicker3.
    if (CheckBox1->isChecked() || CheckBox2->isChecked()) {
        Merge(DateTimePicker1, DateTimePicker2);
        Merge(DateTimePicker3, DateTimePicker4);
        Form1->Timer6->start();
        Form1->SpeedButton14->SetGlyph(Form1->ImageList6->GetBitmap(kScheduleSetGlyph));
        Form1->Panel4->hide();
        Form1->Panel11->show();
    } else {
        // With neither box checked the runner is stopped, and the panels are left as they are.
        Form1->Timer6->stop();
        Form1->SpeedButton14->SetGlyph(Form1->ImageList6->GetBitmap(kNoScheduleGlyph));
    }
    ShowScheduleLabel(Form1->Label17, Form1->Label20, CheckBox1, DateTimePicker1);
    ShowScheduleLabel(Form1->Label18, Form1->Label21, CheckBox2, DateTimePicker3);
}

void TScheduleForm::FormKeyDown(int key, Qt::KeyboardModifiers)
{
    // Escape closes without running Button1Click, so the main window's schedule stays as it was.
    if (key == Qt::Key_Escape)
        close();
}

void TScheduleForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window. Only
    // shows the program asks for, such as exec, refill the pickers.
    if (!event->spontaneous())
        FormShow();
}
