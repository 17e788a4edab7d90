#pragma once

#include <QDialog>

// The schedule dialog.
class TScheduleForm : public QDialog
{
    Q_OBJECT

public:
    explicit TScheduleForm(QWidget *owner = nullptr);
};

extern TScheduleForm *ScheduleForm;
