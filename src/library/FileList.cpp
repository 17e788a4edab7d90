#include "app/Unit1.h"

#include "library/ScanProgress.h"
#include "library/filelist/BackgroundFolderScan.h"
#include "library/filelist/FileListRow.h"
#include "library/filelist/FolderScan.h"
#include "library/filelist/Thumbnails.h"
#include "library/filelist/VideoFactsCache.h"
#include "library/videofileinfo/VideoFileInfo.h"
#include "platform/ui/views/ImageList.h"
#include "platform/ui/views/ListView.h"

#include <QLabel>
#include <QPointer>
#include <QSet>

#include <algorithm>

namespace {

bool ReadVideo(const QString &path, QImage *firstFrame, qint64 &duration, int &width, int &height)
{
    if (firstFrame)
        return ProbeVideoFrame(path, *firstFrame, duration, width, height);
    return GetVideoFileInfo(path, duration, width, height);
}

} // namespace

FolderScanRequest TForm1::FileListScanRequest(bool rebuild) const
{
    FolderScanRequest request;
    request.saveFolder = SaveFolder;
    request.rebuild = rebuild;
    request.box = QSize(ImageList4->Width(), ImageList4->Height());
    request.window = ThumbnailWindowColour();
    request.readVideo = ReadVideo;
    request.videoFactsFile = VideoFactsCache::FileFor(SaveFolder);
    return request;
}

void TForm1::RefreshFileList(bool rebuild)
{
    DropFolderScan();
    ListView1->Clear();
    AddScannedRows(ScanSaveFolder(FileListScanRequest(rebuild)), std::nullopt);
}

// The list is emptied at once and filled in one change when the scan is done;
// a scan still running for an earlier folder is dropped. A long scan shows how
// far it has come, and the counts stay blank until the folder's rows are in.
void TForm1::RefreshFileListInBackground(bool rebuild)
{
    DropFolderScan();
    ListView1->Clear();
    m_scanProgress = std::make_unique<ScanProgressWindow>(this);
    FolderScanRequest request = FileListScanRequest(rebuild);
    request.progress = [window = QPointer<ScanProgressWindow>(m_scanProgress.get())](int done, int total) {
        if (window)
            window->Report(done, total);
    };
    m_folderScan = std::make_unique<BackgroundFolderScan>(std::move(request), this,
                                                          [this](QVector<ScannedFile> scanned) {
                                                              const std::optional<RowSort> sort = m_sortWhileScanning;
                                                              DropFolderScan();
                                                              AddScannedRows(std::move(scanned), sort);
                                                          });
    UpdateFileCounts();
}

void TForm1::DropFolderScan()
{
    m_folderScan.reset();
    m_scanProgress.reset();
    m_sortWhileScanning.reset();
}

bool TForm1::FileListScanRunning() const
{
    return m_folderScan != nullptr;
}

void TForm1::AddScannedRows(QVector<ScannedFile> scanned, const std::optional<RowSort> &sortWhileScanning)
{
    // A recording or snapshot made while a scan ran already has its row.
    if (ListView1->Count() > 0) {
        QSet<QString> listed;
        for (int row = 0; row < ListView1->Count(); ++row)
            listed.insert(ListView1->Item(row).Caption);
        scanned.removeIf([&](const ScannedFile &file) { return listed.contains(file.name); });
    }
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
    AddRowsInSortOrder(std::move(rows), sortWhileScanning);
    UpdateFileCounts();
}

// The rows stand as if the scan had ended before any sort made while it ran:
// sorted by the last such sort, below the rows of the recordings and
// snapshots made since; when that sort found rows already listed, the whole
// list is sorted again.
void TForm1::AddRowsInSortOrder(QVector<TListItem> rows, const std::optional<RowSort> &sortWhileScanning)
{
    if (!sortWhileScanning) {
        ListView1->AddItems(std::move(rows));
        return;
    }
    const RowSort sort = *sortWhileScanning;
    const auto compare = [sort](const TListItem &item1, const TListItem &item2) {
        return CompareRows(item1, item2, sort.column, sort.ascending);
    };
    if (sort.listWasEmpty)
        std::stable_sort(rows.begin(), rows.end(),
                         [&](const TListItem &item1, const TListItem &item2) { return compare(item1, item2) < 0; });
    ListView1->AddItems(std::move(rows));
    if (!sort.listWasEmpty)
        ListView1->CustomSort(compare);
}

// The start's scan: the window is built and shown meanwhile, the rows join
// when it ends.
void TForm1::ReloadFileList()
{
    RefreshFileListInBackground(false);
}

QString TForm1::FormatSeconds(int seconds)
{
    return FormatDuration(seconds);
}

void TForm1::UpdateFileCounts()
{
    // While the folder is being read its files are not counted yet.
    if (FileListScanRunning()) {
        StatusBar1->SetPanelText(2, QString());
        return;
    }
    const FileCounts counts{ListView1->ClassCount(ImageCaption), ListView1->ClassCount(VideoCaption)};
    StatusBar1->SetPanelText(2, FileCountsText(counts));
}
