#include "app/Unit1.h"

#include "platform/ui/DateTimePicker.h"
#include "schedule/ScheduleUnit.h"

#include <QCheckBox>

namespace {

// A click raised in code: it runs the handler even on a disabled button.
void RaiseClick(QAbstractButton *button)
{
    Q_EMIT button->clicked(false);
}

// The runner presses a command's button once its time has passed: the button
// is disabled first, so a tick that comes while the command still runs does
// not press it again.
void PressWhenDue(QCheckBox *checkBox, const TDateTimePicker *picker, QAbstractButton *button)
{
    if (checkBox->isChecked() && Now() > picker->DateTime() && button->isEnabled()) {
        button->setEnabled(false);
        RaiseClick(button);
        checkBox->setChecked(false);
    }
}

} // namespace

void TForm1::ToolButton8Click()
{
    ScheduleForm->exec();
    if (Timer6->isActive()) {
        Panel11->show();
        Panel4->hide();
    } else {
        Panel11->hide();
        Panel4->show();
    }
}

void TForm1::Timer6Timer()
{
    Label16->setText(DateTimeText(Now()));
    PressWhenDue(ScheduleForm->CheckBox1, ScheduleForm->DateTimePicker1, ToolButton4);
    PressWhenDue(ScheduleForm->CheckBox2, ScheduleForm->DateTimePicker3, ToolButton9);
    if (Now() > ScheduleForm->DateTimePicker3->DateTime() && Now() > ScheduleForm->DateTimePicker1->DateTime()) {
        Timer6->stop();
        ScheduleForm->CheckBox1->setChecked(false);
        ScheduleForm->CheckBox2->setChecked(false);
    }
}

void TForm1::SpeedButton14Click()
{
    Panel4->hide();
    Panel11->show();
}

void TForm1::SpeedButton15Click()
{
    Panel4->show();
    Panel11->hide();
}
