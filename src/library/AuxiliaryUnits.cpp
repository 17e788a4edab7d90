#include "library/AuxiliaryUnits.h"

TOutputForm *OutputForm = nullptr;
TOpenForm *OpenForm = nullptr;
TRenameForm *RenameForm = nullptr;

TOutputForm::TOutputForm(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Complete"));
    setFixedSize(442, 121);
}

TOpenForm::TOpenForm(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("OpenForm"));
    setWindowFlags(Qt::Tool);
    setFixedSize(423, 273);
    move(456, 182);
}

TRenameForm::TRenameForm(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Rename"));
    resize(392, 148);
    move(745, 485);
}
