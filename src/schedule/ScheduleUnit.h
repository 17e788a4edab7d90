#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TDateTimePicker;

// The schedule dialog. Its controls are the schedule: the main window's runner
// reads the check boxes and the start and stop pickers.
class TScheduleForm : public QDialog
{
    Q_OBJECT

public:
    explicit TScheduleForm(QWidget *owner = nullptr);

    QGroupBox *GroupBox1;
    QCheckBox *CheckBox1;
    QLabel *Label1;
    QLabel *Label2;
    TDateTimePicker *DateTimePicker1;
    TDateTimePicker *DateTimePicker2;
    QGroupBox *GroupBox2;
    QCheckBox *CheckBox2;
    QLabel *Label3;
    QLabel *Label4;
    TDateTimePicker *DateTimePicker3;
    TDateTimePicker *DateTimePicker4;
    QComboBox *ComboBox1;
    QPushButton *Button3;
    QPushButton *Button1;
    QPushButton *Button2;

    void FormCreate();
    void FormShow();
    void FormKeyDown(int key, Qt::KeyboardModifiers shift);
    void CheckBox1Click();
    void CheckBox2Click();
    void Button3Click();
    void Button1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BindEvents();
};

extern TScheduleForm *ScheduleForm;
