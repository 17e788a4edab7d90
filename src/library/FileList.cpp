#include "app/Unit1.h"

#include "library/filelist/FileListRow.h"
#include "library/filelist/FolderScan.h"
#include "library/filelist/Thumbnails.h"
#include "library/filelist/VideoFactsCache.h"
#include "library/videofileinfo/VideoFileInfo.h"
#include "platform/ui/views/ImageList.h"
#include "platform/ui/views/ListView.h"

#include <QLabel>

namespace {

bool ReadVideo(const QString &path, QImage *firstFrame, qint64 &duration, int &width, int &height)
{
    if (firstFrame)
        return ProbeVideoFrame(path, *firstFrame, duration, width, height);
    return GetVideoFileInfo(path, duration, width, height);
}

} // namespace

void TForm1::RefreshFileList(bool rebuild)
{
    ListView1->Clear();
    FolderScanRequest request;
    request.saveFolder = SaveFolder;
    request.rebuild = rebuild;
    request.box = QSize(ImageList4->Width(), ImageList4->Height());
    request.window = ThumbnailWindowColour();
    request.readVideo = ReadVideo;
    request.videoFactsFile = VideoFactsCache::FileFor(SaveFolder);
    QVector<ScannedFile> scanned = ScanSaveFolder(request);

    for (ScannedFile &file : scanned)
        ImageList4->Add(file.thumbnail.isNull() ? Unknow->pixmap() : QPixmap::fromImage(std::move(file.thumbnail)));
    // Icons before rows: each icon the list gains makes the rows already
    // shown redraw theirs.
    QVector<int> imageIndexes;
    imageIndexes.reserve(scanned.size());
    for (const ScannedFile &file : std::as_const(scanned)) {
        AddFileTypeIcon(file.path, ListView1->Count() + int(imageIndexes.size()));
        imageIndexes << ImageList3->Count() - 1;
    }
    QVector<TListItem> rows;
    rows.reserve(scanned.size());
    for (qsizetype index = 0; index < scanned.size(); ++index) {
        const ScannedFile &file = scanned[index];
        TListItem row;
        row.Caption = file.name;
        row.ImageIndex = imageIndexes[index];
        row.SubItems = {file.date, file.size, file.type, QString()};
        rows << std::move(row);
    }
    ListView1->AddItems(std::move(rows));
    UpdateFileCounts();
}

void TForm1::ReloadFileList()
{
    RefreshFileList(false);
}

QString TForm1::FormatSeconds(int seconds)
{
    return FormatDuration(seconds);
}

void TForm1::UpdateFileCounts()
{
    QStringList captions;
    for (int row = 0; row < ListView1->Count(); ++row)
        captions << ListView1->Item(row).Caption;
    StatusBar1->SetPanelText(2, FileCountsText(CountFileKinds(captions)));
}
