#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TSpeedButton;

// Windows of the file library that are created at start and never shown.

class TOutputForm : public QDialog
{
    Q_OBJECT

public:
    explicit TOutputForm(QWidget *owner = nullptr);

    QLineEdit *Edit1;
    TSpeedButton *SpeedButton1;
    TSpeedButton *SpeedButton2;
    TSpeedButton *SpeedButton4;
    TSpeedButton *SpeedButton3;
    QPushButton *Button1;
    QCheckBox *CheckBox1;

    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton4Click();
    void SpeedButton3Click();
    void FormClose();

    // Closing by any way (the Close button, the close box, Escape) runs FormClose.
    void done(int result) override;
};

class TOpenForm : public QDialog
{
    Q_OBJECT

public:
    explicit TOpenForm(QWidget *owner = nullptr);

    QLabel *Label1;
    QGroupBox *GroupBox1;
    QRadioButton *RadioButton1;
    QComboBox *ComboBox1;
    QCheckBox *CheckBox1;
    QPushButton *Button1;
    QPushButton *Button2;
};

class TRenameForm : public QDialog
{
    Q_OBJECT

public:
    explicit TRenameForm(QWidget *owner = nullptr);

    QLineEdit *Edit1;
    QPushButton *Button1;
    QPushButton *Button2;
};

extern TOutputForm *OutputForm;
extern TOpenForm *OpenForm;
extern TRenameForm *RenameForm;
