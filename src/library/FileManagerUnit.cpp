#include "library/FileManagerUnit.h"

TFileManagerForm *FileManagerForm = nullptr;

TFileManagerForm::TFileManagerForm(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("FileManagerForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setFixedSize(581, 419);
    move(350, 163);
}
