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
    AddScannedRows(ScanSaveFolder(FileListScanRequest(rebuild)));
}

// The list is emptied at once and filled in one change when the scan is done;
// a scan still running for an earlier folder is dropped.
void TForm1::RefreshFileListInBackground(bool rebuild)
{
    RefreshFileListInBackground(rebuild, {});
}

void TForm1::RefreshFileListInBackground(bool rebuild, const std::function<void(int done, int total)> &progress)
{
    DropFolderScan();
    ListView1->Clear();
    UpdateFileCounts();
    FolderScanRequest request = FileListScanRequest(rebuild);
    request.progress = progress;
    m_folderScan = std::make_unique<BackgroundFolderScan>(std::move(request), this,
                                                          [this](QVector<ScannedFile> scanned) {
                                                              AddScannedRows(std::move(scanned));
                                                              DropFolderScan();
                                                          });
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

void TForm1::AddScannedRows(QVector<ScannedFile> scanned)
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
    AddRowsInSortOrder(std::move(rows));
    UpdateFileCounts();
}

// The rows stand as if the scan had ended before any sort made while it ran:
// sorted by the last such sort, below the rows of the recordings and
// snapshots made since; when that sort found rows already listed, the whole
// list is sorted again.
void TForm1::AddRowsInSortOrder(QVector<TListItem> rows)
{
    if (!m_sortWhileScanning) {
        ListView1->AddItems(std::move(rows));
        return;
    }
    const RowSort sort = *m_sortWhileScanning;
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
    RefreshFileListInBackground(false, [this](int done, int total) {
        if (m_scanProgress)
            m_scanProgress->Report(done, total);
    });
    m_scanProgress = std::make_unique<ScanProgressWindow>();
}

QString TForm1::FormatSeconds(int seconds)
{
    return FormatDuration(seconds);
}

void TForm1::UpdateFileCounts()
{
    const FileCounts counts{ListView1->ClassCount(ImageCaption), ListView1->ClassCount(VideoCaption)};
    StatusBar1->SetPanelText(2, FileCountsText(counts));
}
