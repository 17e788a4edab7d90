/*
 * Defines three small dialogs. The completion dialog works on the file path shown in Edit1: it can
 * open that file, open its folder, delete it or attach it to a mail, and on every close it stores
 * its "don't show again" choice in the general config. The open dialog and the rename dialog only
 * lay out their controls, and connect no handlers here.
 */
#include "library/AuxiliaryUnits.h"

#include "app/Unit1.h"
#include "library/MailTo.h"
#include "platform/ini/IniFile.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

TOutputForm *OutputForm = nullptr;
TOpenForm *OpenForm = nullptr;
TRenameForm *RenameForm = nullptr;

namespace {

// Returns the control it was given, so a control can be created and placed in one expression.
template <class Control>
Control *Place(Control *control, const QRect &geometry)
{
    control->setGeometry(geometry);
    return control;
}

} // namespace

TOutputForm::TOutputForm(QWidget *owner)
    : QDialog(owner)
{
    SetUpDialog(this, QStringLiteral("Complete"), QSize(442, 121), Qt::WindowSystemMenuHint);

    Edit1 = Place(new QLineEdit(this), QRect(16, 16, 411, 21));
    Edit1->setStyleSheet(QStringLiteral("QLineEdit { background: palette(button); }"));
    SpeedButton1 = Place(new TSpeedButton(this, QStringLiteral("Open File")), QRect(16, 56, 75, 25));
    SpeedButton2 = Place(new TSpeedButton(this, QStringLiteral("Open Folder")), QRect(96, 56, 75, 25));
    SpeedButton4 = Place(new TSpeedButton(this, QStringLiteral("Delete")), QRect(176, 56, 75, 25));
    SpeedButton3 = Place(new TSpeedButton(this, QStringLiteral("Mail to")), QRect(256, 56, 75, 25));
    Button1 = Place(new QPushButton(QStringLiteral("Close"), this), QRect(352, 56, 75, 25));
    CheckBox1 = Place(new QCheckBox(QStringLiteral("Don't show this dialog again."), this), QRect(16, 96, 169, 17));

    connect(SpeedButton1, &QAbstractButton::clicked, this, &TOutputForm::SpeedButton1Click);
    connect(SpeedButton2, &QAbstractButton::clicked, this, &TOutputForm::SpeedButton2Click);
    connect(SpeedButton4, &QAbstractButton::clicked, this, &TOutputForm::SpeedButton4Click);
    connect(SpeedButton3, &QAbstractButton::clicked, this, &TOutputForm::SpeedButton3Click);
    // The Close button goes through done, as accept and reject also do, so FormClose runs however
    // the dialog ends.
    connect(Button1, &QAbstractButton::clicked, this, [this] { done(QDialog::Accepted); });
}

void TOutputForm::SpeedButton1Click()
{
    ShellOpen(Edit1->text());
}

void TOutputForm::SpeedButton2Click()
{
    const QString path = Edit1->text();
    // Keeps the path up to and including its last slash. For example, "/v/clip.avi" opens "/v/". A
    // path with no slash gives an empty string.
    ShellOpen(path.left(path.lastIndexOf(QLatin1Char('/')) + 1));
}

void TOutputForm::SpeedButton4Click()
{
    QFile::remove(Edit1->text());
    // The dialog closes after the delete whether or not the remove succeeded.
    reject();
}

void TOutputForm::SpeedButton3Click()
{
    MailRequest request;
    // The mail is sent with an empty To and Body, and the path in Edit1 is its only attachment.
    request.SetValue(QStringLiteral("To"), QString());
    request.SetValue(QStringLiteral("Subject"), QStringLiteral("Pelorin"));
    request.SetValue(QStringLiteral("Body"), QString());
    request.SetValue(QStringLiteral("Attachment0"), Edit1->text());
    SendMailMapi(Application->MainForm(), request);
}

void TOutputForm::FormClose()
{
    IniFile config(ConfigFilePath());
    // A checked box stores "0" (do not show again), and an unchecked box stores "1".
    config.WriteString(QStringLiteral("general"), QStringLiteral("showoutput"),
                       CheckBox1->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
}

void TOutputForm::done(int result)
{
    // The setting is written before Qt closes the dialog. Both reject and accept reach this
    // override through QDialog::done.
    FormClose();
    QDialog::done(result);
}

TOpenForm::TOpenForm(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("OpenForm"));
    setWindowFlags(Qt::Tool);
    setFont(ProgramFont());
    setFixedSize(423, 273);
    move(456, 182);

    Label1 = Place(new QLabel(QStringLiteral("You have chosen to open"), this), QRect(24, 16, 137, 17));
    GroupBox1 = Place(new QGroupBox(QStringLiteral("What should program do with this file?"), this),
                      QRect(16, 56, 393, 169));
    RadioButton1 = Place(new QRadioButton(QStringLiteral("Open with"), GroupBox1), QRect(32, 48, 89, 17));
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setEditable(true);
    ComboBox1->setEditText(QStringLiteral("ComboBox1"));
    // The combo box keeps its natural height; only its position and width are fixed.
    ComboBox1->setGeometry(136, 48, 145, ComboBox1->sizeHint().height());
    CheckBox1 = Place(new QCheckBox(QStringLiteral("Do this automatically for files like this from now on."), GroupBox1),
                      QRect(32, 128, 289, 17));
    Button1 = Place(new QPushButton(QStringLiteral("OK"), this), QRect(248, 240, 75, 25));
    Button2 = Place(new QPushButton(QStringLiteral("Cancel"), this), QRect(328, 240, 75, 25));
}

TRenameForm::TRenameForm(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Rename"));
    setFont(ProgramFont());
    resize(392, 148);
    move(745, 485);

    Edit1 = Place(new QLineEdit(this), QRect(32, 32, 321, 21));
    Button1 = Place(new QPushButton(QStringLiteral("OK"), this), QRect(176, 80, 75, 25));
    Button2 = Place(new QPushButton(QStringLiteral("Cancel"), this), QRect(272, 80, 75, 25));
}
