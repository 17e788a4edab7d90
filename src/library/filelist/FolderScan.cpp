#include "library/filelist/FolderScan.h"

#include "library/filelist/FileListRow.h"
#include "library/filelist/Thumbnails.h"
#include "platform/image/PictureBlock.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

std::atomic<int> ChosenScanWorkers{0};

enum class FileKind { Picture, Video };

struct PendingFile
{
    QString name;
    FileKind kind;
};

// A thumbnail made anew goes to the cache under cacheName and to the row;
// gives the size of the picture it was made from (0 x 0 when none was made).
QSize KeepMadeThumbnail(const FolderScanRequest &request, const QString &cacheName, std::optional<Thumbnail> made,
                        ScannedFile &file)
{
    if (!made)
        return {0, 0};
    StoreThumbnail(request.saveFolder, cacheName, made->picture);
    file.thumbnail = std::move(made->picture);
    return made->sourceSize;
}

ScannedFile ScanPicture(const FolderScanRequest &request, const QString &name)
{
    ScannedFile file{name, request.saveFolder + QLatin1Char('/') + name, {}, {}, {}, {}};
    const QString cachePath = ThumbnailCachePath(request.saveFolder, file.path);
    // A cache file that cannot be read is made anew like a missing one.
    std::optional<QImage> cached = request.rebuild ? std::nullopt : LoadCachedThumbnail(cachePath);
    QSize size(0, 0);
    if (cached) {
        file.thumbnail = std::move(*cached);
        size = PictureFileSize(file.path, cachePath);
    } else if (QFileInfo(file.path).isFile()) {
        size = KeepMadeThumbnail(request, file.path, MakeThumbnailPicture(file.path, request.box, request.window),
                                 file);
    }
    file.date = FileDateText(file.path);
    file.size = ImageSizeText(FileSizeInBytes(file.path));
    file.type = PictureTypeText(size.width(), size.height(), file.path);
    return file;
}

ScannedFile ScanVideo(const FolderScanRequest &request, const QString &name)
{
    ScannedFile file{name, request.saveFolder + QLatin1Char('/') + name, {}, {}, {}, {}};
    // The thumbnail is cached under the name of the first-frame file, the
    // video's name with ".bmp"; the frame itself never touches the disk.
    const QString frameName = VideoFrameName(file.path);
    qint64 duration = 0;
    int width = 0;
    int height = 0;
    std::optional<QImage> cached =
        request.rebuild ? std::nullopt : LoadCachedThumbnail(ThumbnailCachePath(request.saveFolder, frameName));
    if (cached) {
        file.thumbnail = std::move(*cached);
        request.readVideo(file.path, nullptr, duration, width, height);
    } else {
        QImage frame;
        if (!request.readVideo(file.path, &frame, duration, width, height))
            duration = 0;
        const QSize frameSize =
            KeepMadeThumbnail(request, frameName, MakeThumbnailOfPicture(frame, request.box, request.window), file);
        width = frameSize.width();
        height = frameSize.height();
    }
    file.date = FileDateText(file.path);
    file.size = VideoSizeText(FileSizeInBytes(file.path), DurationSeconds(duration));
    file.type = PictureTypeText(width, height, file.path);
    return file;
}

QString CacheNameOf(const PendingFile &file)
{
    return QStringLiteral("Thumb") + (file.kind == FileKind::Picture ? file.name : VideoFrameName(file.name));
}

bool HasVideo(const std::vector<int> &group, const QVector<PendingFile> &files)
{
    return std::any_of(group.cbegin(), group.cend(), [&](int index) { return files[index].kind == FileKind::Video; });
}

// The order the workers take the groups in: one video first, since the first
// one loads GStreamer's plugins while the other workers read pictures, then
// the other videos spread evenly among the pictures.
std::vector<std::vector<int>> WorkOrder(std::vector<std::vector<int>> groups, const QVector<PendingFile> &files)
{
    std::vector<std::vector<int>> videos;
    std::vector<std::vector<int>> pictures;
    for (std::vector<int> &group : groups)
        (HasVideo(group, files) ? videos : pictures).push_back(std::move(group));
    if (videos.empty())
        return pictures;
    std::vector<std::vector<int>> ordered;
    const size_t picturesPerVideo = pictures.size() / videos.size() + 1;
    size_t nextPicture = 0;
    for (std::vector<int> &video : videos) {
        ordered.push_back(std::move(video));
        for (size_t taken = 0; taken < picturesPerVideo && nextPicture < pictures.size(); ++taken)
            ordered.push_back(std::move(pictures[nextPicture++]));
    }
    return ordered;
}

// Indexes of the files, grouped by the cache file they write or read, each
// group in scan order.
std::vector<std::vector<int>> GroupsSharingACacheFile(const QVector<PendingFile> &files)
{
    std::vector<std::vector<int>> groups;
    QHash<QString, size_t> groupOfCacheName;
    for (int index = 0; index < files.size(); ++index) {
        const QString cacheName = CacheNameOf(files[index]);
        const auto found = groupOfCacheName.constFind(cacheName);
        if (found != groupOfCacheName.cend()) {
            groups[*found].push_back(index);
            continue;
        }
        groupOfCacheName.insert(cacheName, groups.size());
        groups.push_back({index});
    }
    return groups;
}

QVector<PendingFile> PendingFiles(const QString &saveFolder)
{
    const SaveFolderListing listing = ListSaveFolder(saveFolder);
    QVector<PendingFile> files;
    files.reserve(listing.images.size() + listing.videos.size());
    for (const QString &name : listing.images)
        files.append({name, FileKind::Picture});
    for (const QString &name : listing.videos)
        files.append({name, FileKind::Video});
    return files;
}

} // namespace

QVector<ScannedFile> ScanSaveFolder(const FolderScanRequest &request)
{
    const QVector<PendingFile> files = PendingFiles(request.saveFolder);
    const std::vector<std::vector<int>> groups = WorkOrder(GroupsSharingACacheFile(files), files);
    QVector<ScannedFile> scanned(files.size());
    PictureBlock thumbnails(request.box, files.size());
    std::atomic<size_t> nextGroup{0};
    auto work = [&] {
        for (size_t group = nextGroup++; group < groups.size(); group = nextGroup++)
            for (const int index : groups[group]) {
                ScannedFile &file = scanned[index];
                file = files[index].kind == FileKind::Picture ? ScanPicture(request, files[index].name)
                                                              : ScanVideo(request, files[index].name);
                if (!file.thumbnail.isNull())
                    file.thumbnail = thumbnails.Place(index, file.thumbnail);
            }
    };
    const int workers = std::max(1, std::min(request.workers > 0 ? request.workers : ScanWorkerCount(),
                                             int(groups.size())));
    std::vector<std::thread> pool;
    for (int worker = 1; worker < workers; ++worker)
        pool.emplace_back(work);
    work();
    for (std::thread &thread : pool)
        thread.join();
    return scanned;
}

int ScanWorkerCount()
{
    const int set = ChosenScanWorkers.load();
    return set > 0 ? set : std::max(1, QThread::idealThreadCount());
}

void SetScanWorkerCount(int workers)
{
    ChosenScanWorkers = std::max(0, workers);
}
