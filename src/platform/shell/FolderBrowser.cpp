/*
 * Shows Qt's non-native folder dialog, or, when SetFolderBrowserResponder has installed a
 * responder, calls that instead with the title and start folder. The responder answers every call
 * until an empty one is installed.
 */
#include "platform/shell/FolderBrowser.h"
#include "platform/shell/StandIn.h"

#include <QFileDialog>

namespace {

struct FolderBrowserStandIn { using Function = FolderBrowserResponder; };

} // namespace

QString BrowseForFolder(QWidget *owner, const QString &title, const QString &startFolder)
{
    if (StandIn<FolderBrowserStandIn>())
        return StandIn<FolderBrowserStandIn>()(title, startFolder);
    // Qt's own dialog: it has the new-folder button on every desktop.
    QFileDialog dialog(owner, title, startFolder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // value(0) gives "" should an accepted dialog report no selection.
    return dialog.selectedFiles().value(0);
}

void SetFolderBrowserResponder(FolderBrowserResponder responder)
{
    StandIn<FolderBrowserStandIn>() = std::move(responder);
}
