/*
 * Takes a snapshot from the camera into the save folder and lists it in the file list. The
 * snapshot drop-down decides the format: its first item, or no checked item at all, gives JPEG,
 * and any other item gives BMP. NextFreeName builds the name from the "Snapshot" stem, the
 * extension and SnapshotCounter. A failed capture shows a message and stops before any row or
 * sound.
 */
#include "app/Unit1.h"

#include "app/CommandSupport.h"
#include "library/filelist/FileListRow.h"
#include "platform/capture/TVideoGrabber.h"
#include "platform/shell/PlaySound.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/views/ImageList.h"
#include "platform/ui/views/ListView.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace {

// The position of the first checked item of the format menu; 0 when none is.
int CheckedIndex(const QMenu &menu)
{
    const QList<QAction *> items = menu.actions();
    for (int index = 0; index < items.size(); ++index) {
        if (items[index]->isChecked())
            return index;
    }
    return 0;
}

} // namespace

void TForm1::ToolButton3Click()
{
    MakeSaveFolder();
    // CheckedIndex gives 0 both for the first item and for none, so JPEG is also the fallback.
    const bool jpeg = CheckedIndex(*PopupMenu1) == 0;
    const QString path = NextFreeName(QStringLiteral("Snapshot"), jpeg ? QStringLiteral(".jpg") : QStringLiteral(".bmp"),
                                      SnapshotCounter);
    if (!VideoGrabber1->CaptureFrameSyncTo(jpeg ? fc_JpegFile : fc_BmpFile, path)) {
        ShowMessage(QStringLiteral("Can't capture image."));
        return;
    }
    InsertSnapshotRow(path);
    if (PlaySoundAfterCapture)
        PlaySoundFile(TApplication::ProgramFolder() + QStringLiteral("/Camera.wav"));
}

void TForm1::InsertSnapshotRow(const QString &path)
{
    TListItem row;
    row.Caption = QFileInfo(path).fileName();
    AddFileTypeIcon(path, 0);
    AddThumbnail(path);
    // The row takes the last entry of the small-image list, so the two adds above must come before
    // this line.
    row.ImageIndex = ImageList3->Count() - 1;
    // Four sub-items for the Date, Size, Type and State columns after the FileName caption; State
    // starts empty.
    row.SubItems = {FileDateText(path), ImageSizeText(FileSizeInBytes(path)),
                    PictureTypeText(VideoGrabber1->VideoWidth(), VideoGrabber1->VideoHeight(), path), QString()};
    InsertNewFileRow(*ListView1, row);
    UpdateFileCounts();
    // Selects row 0 and scrolls it into view.
    ListView1->SetSelected(0);
    ListView1->MakeVisible(0);
}
