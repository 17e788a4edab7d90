#include "app/Unit1.h"

#include "library/filelist/FileListRow.h"
#include "library/filelist/Thumbnails.h"
#include "library/VideoFileInfo.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListView.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

struct ScannedFile
{
    QString name;
    QString path;
    QString date;
    QString size;
    QString type;
};

ScannedFile ScanImage(TForm1 &form, const QString &name, bool rebuild)
{
    const QString path = SaveFolder + QLatin1Char('/') + name;
    int width = 0;
    int height = 0;
    // A cache file that cannot be read is made anew like a missing one.
    const QString cachePath = ThumbnailCachePath(SaveFolder, path);
    const std::optional<QImage> cached = rebuild ? std::nullopt : LoadCachedThumbnail(cachePath);
    if (cached) {
        form.ImageList4->Add(QPixmap::fromImage(*cached));
        const QSize size = PictureFileSize(path, cachePath);
        width = size.width();
        height = size.height();
    } else {
        form.MakeThumbnail(path, width, height);
    }
    return {name, path, FileDateText(path), ImageSizeText(FileSizeInBytes(path)), PictureTypeText(width, height, path)};
}

// First frames are written into a private folder of this scan under the name
// the cache file is made from, so that no file of the user's (Clip.bmp beside
// Clip.avi) is ever replaced or deleted.
class FrameFolder
{
public:
    QString FramePath(const QString &videoPath)
    {
        if (!m_folder)
            m_folder = std::make_unique<QTemporaryDir>();
        return m_folder->isValid() ? m_folder->filePath(VideoFrameName(videoPath)) : QString();
    }

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};

ScannedFile ScanVideo(TForm1 &form, const QString &name, bool rebuild, FrameFolder &frames)
{
    const QString path = SaveFolder + QLatin1Char('/') + name;
    qint64 duration = 0;
    int width = 0;
    int height = 0;
    const std::optional<QImage> cached =
        rebuild ? std::nullopt : LoadCachedThumbnail(ThumbnailCachePath(SaveFolder, VideoFrameName(path)));
    if (cached) {
        form.ImageList4->Add(QPixmap::fromImage(*cached));
        GetVideoFileInfo(path, duration, width, height);
    } else {
        const QString framePath = frames.FramePath(path);
        if (framePath.isEmpty() || !ProbeVideoFile(path, framePath, duration, width, height))
            duration = 0;
        form.MakeThumbnail(framePath, width, height);
        if (!framePath.isEmpty())
            QFile::remove(framePath);
    }
    return {name, path, FileDateText(path), VideoSizeText(FileSizeInBytes(path), DurationSeconds(duration)),
            PictureTypeText(width, height, path)};
}

} // namespace

void TForm1::RefreshFileList(bool rebuild)
{
    ListView1->Clear();
    const SaveFolderListing listing = ListSaveFolder(SaveFolder);
    QVector<ScannedFile> scanned;
    for (const QString &name : listing.images)
        scanned << ScanImage(*this, name, rebuild);
    FrameFolder frames;
    for (const QString &name : listing.videos)
        scanned << ScanVideo(*this, name, rebuild, frames);

    for (const ScannedFile &file : scanned) {
        TListItem row;
        row.Caption = file.name;
        AddFileTypeIcon(file.path, ListView1->Count());
        row.ImageIndex = ImageList3->Count() - 1;
        row.SubItems = {file.date, file.size, file.type, QString()};
        ListView1->Add(row);
    }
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
