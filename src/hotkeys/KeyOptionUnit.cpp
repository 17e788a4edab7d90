#include "hotkeys/KeyOptionUnit.h"

TKeyOptionForm *KeyOptionForm = nullptr;

TKeyOptionForm::TKeyOptionForm(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Keyboard Option"));
    setFixedSize(504, 417);
}
