/*
 * Builds the empty file-list host window at a fixed size and screen position.
 */
#include "library/FileManagerUnit.h"

#include "platform/ui/Controls.h"

TFileManagerForm *FileManagerForm = nullptr;

TFileManagerForm::TFileManagerForm(QWidget *owner)
    : QDialog(owner)
{
    SetUpDialog(this, QStringLiteral("FileManagerForm"), QSize(581, 419), Qt::WindowSystemMenuHint);
    move(350, 163);
}
