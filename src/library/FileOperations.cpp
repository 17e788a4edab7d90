/*
 * Runs the list's file commands on the selected row: enabling the buttons, opening the file, its
 * folder or an open-with choice, showing the menus, and moving the file to the trash. Each command
 * reads the selection through SelectedFileName and builds the path from the current save folder.
 * Opening and deleting, including deleting with the Delete key, refuse the file being recorded.
 */
#include "app/Unit1.h"

#include "library/FileSelection.h"
#include "platform/shell/OpenWith.h"
#include "platform/shell/Shell.h"
#include "platform/shell/Trash.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/views/ListView.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>

namespace {

QString TrashRefusalText(const QString &path, const TrashResult &result)
{
    if (result.outcome == TrashResult::Outcome::Missing)
        return QStringLiteral("The file \"%1\" no longer exists.").arg(path);
    return QStringLiteral("The file \"%1\" could not be moved to the trash:\n%2\n\nThe file has not been deleted.")
        .arg(path, result.reason);
}

} // namespace

// The five row commands are enabled exactly when a row is selected.
void TForm1::ListView1Click()
{
    const bool enabled = ListView1->Selected() != -1;
    for (TSpeedButton *button : {SpeedButton2, SpeedButton3, SpeedButton5, SpeedButton8, SpeedButton9})
        button->setEnabled(enabled);
}

void TForm1::ListView1KeyDown(int key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Delete)
        SpeedButton2Click();
}

void TForm1::SpeedButton8Click()
{
    const std::optional<QString> name = SelectedFileName(*ListView1);
    if (!name || RefuseRecordingFile(*name))
        return;
    ShellOpen(SaveFolderPath(*name));
}

void TForm1::Openwith1Click()
{
    const std::optional<QString> name = SelectedFileName(*ListView1);
    if (!name)
        return;
    ShellOpenWith(this, SaveFolderPath(*name));
}

void TForm1::OpenFolder1Click()
{
    const std::optional<QString> name = SelectedFileName(*ListView1);
    if (!name)
        return;
    const QString path = SaveFolderPath(*name);
    // The cut keeps the last slash, so "/v/a.avi" opens "/v/".
    ShellOpen(path.left(path.lastIndexOf(QLatin1Char('/')) + 1));
}

void TForm1::SpeedButton9Click()
{
    PopupMenu2->popup(QPoint(x() + SpeedButton9->x() + Panel9->x() - SpeedButton8->width(),
                             y() + SpeedButton9->y() + Panel6->y() + 65));
}

// The row goes only with its file: a file the trash refuses keeps its row and
// is never deleted outright; a file already gone loses its row.
void TForm1::SpeedButton2Click()
{
    const std::optional<QString> name = SelectedFileName(*ListView1);
    if (!name || RefuseRecordingFile(*name))
        return;
    const QString path = SaveFolderPath(*name);
    const TrashResult result = MoveToTrash(path);
    // Moved and Missing both drop the row, and Missing and Refused both show a message, each with
    // its own text.
    if (result.outcome != TrashResult::Outcome::Refused) {
        const int row = ListView1->Selected();
        if (row != -1) {
            ListView1->Delete(row);
            // The previous row takes the selection; when the first row goes, no row is chosen
            // here.
            if (row - 1 >= 0)
                ListView1->SetSelected(row - 1);
        }
        ListView1->Arrange();
        UpdateFileCounts();
    }
    if (result.outcome != TrashResult::Outcome::Moved)
        MessageBox(TrashRefusalText(path, result), QStringLiteral("Wrong"), MB_OK | MB_ICONEXCLAMATION);
}

void TForm1::SpeedButton7Click()
{
    // Opens whatever folder text the edit box holds.
    ShellOpen(Edit1->text());
}

void TForm1::SpeedButton4Click() {}
