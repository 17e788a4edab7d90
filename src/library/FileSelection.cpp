/*
 * Small helpers that the file commands share: they read the selected name, form its path and guard
 * against the file being recorded.
 */
#include "library/FileSelection.h"

#include "app/Unit1.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/views/ListView.h"

std::optional<QString> SelectedFileName(const TListView &list)
{
    const int row = list.Selected();
    if (row == -1)
        return std::nullopt;
    return list.Item(row).Caption;
}

QString SaveFolderPath(const QString &fileName)
{
    return SaveFolder + QLatin1Char('/') + fileName;
}

bool IsRecordingFile(const QString &fileName)
{
    if (CurrentRecordingFile.isEmpty())
        return false;
    // Only the name after the last slash is compared, so "/r/cap.avi" matches "cap.avi".
    return CurrentRecordingFile.mid(CurrentRecordingFile.lastIndexOf(QLatin1Char('/')) + 1) == fileName;
}

bool RefuseRecordingFile(const QString &fileName)
{
    if (!IsRecordingFile(fileName))
        return false;
    MessageBox(QStringLiteral("The file is recording."), QStringLiteral("Wrong"), MB_OK | MB_ICONEXCLAMATION);
    return true;
}
