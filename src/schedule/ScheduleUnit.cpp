#include "schedule/ScheduleUnit.h"

TScheduleForm *ScheduleForm = nullptr;

TScheduleForm::TScheduleForm(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Schedule"));
    setFixedSize(520, 275);
}
