#include "app/Unit1.h"

#include "platform/ini/IniFile.h"
#include "platform/shell/FolderBrowser.h"

#include <QLineEdit>

// When "FileDir" cannot be written the chosen folder still holds for this run:
// the list is filled from it before the error is shown, so the list and every
// file command agree on one folder.
void TForm1::SpeedButton6Click()
{
    const QString path = BrowseForFolder(this, QStringLiteral("Please choose directory"), SaveFolder);
    if (path.isEmpty())
        return;
    Edit1->setText(path);
    SaveFolder = path;
    try {
        IniFile config(ConfigFilePath());
        config.WriteString(QStringLiteral("Other"), QStringLiteral("FileDir"), SaveFolder);
    } catch (const EIniFileException &) {
        RefreshFileListInBackground(true);
        throw;
    }
    RefreshFileListInBackground(true);
}
