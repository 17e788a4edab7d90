#include "library/filelist/FolderScan.h"

#include "library/filelist/FileListRow.h"
#include "library/filelist/Thumbnails.h"
#include "library/filelist/VideoFactsCache.h"
#include "platform/image/PictureBlock.h"

#include <QHash>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

namespace {

std::atomic<int> ChosenScanWorkers{0};

// Videos opened at the same time. Each opening is a whole decoding pipeline;
// eight at once made a first scan of 20 videos take half as much CPU again
// as two did, and end no sooner.
constexpr int kVideosOpenAtOnce = 2;

enum class FileKind { Picture, Video };

struct PendingFile
{
    QString name;
    FileKind kind;
};

// A thumbnail made anew goes to the cache under cacheName and to the row;
// gives the size of the picture it was made from (0 x 0 when the file is no
// picture, its declared size when its decode was refused).
QSize KeepMadeThumbnail(const FolderScanRequest &request, const QString &cacheName, std::optional<Thumbnail> made,
                        ScannedFile &file)
{
    if (!made)
        return {0, 0};
    if (!made->picture.isNull()) {
        StoreThumbnail(request.saveFolder, cacheName, made->picture);
        file.thumbnail = std::move(made->picture);
    }
    return made->sourceSize;
}

ScannedFile ScanPicture(const FolderScanRequest &request, const QString &name, const FileStatus &picture)
{
    ScannedFile file{name, request.saveFolder + QLatin1Char('/') + name, {}, {}, {}, {}};
    // A cache file that cannot be read is made anew like a missing one.
    qint64 cacheWritten = 0;
    std::optional<QImage> cached = request.rebuild
        ? std::nullopt
        : LoadCachedThumbnail(ThumbnailCachePath(request.saveFolder, file.path), &cacheWritten);
    QSize size(0, 0);
    if (cached) {
        file.thumbnail = std::move(*cached);
        size = PictureFileSize(file.path, cacheWritten > picture.modified);
    } else {
        size = KeepMadeThumbnail(request, file.path, MakeThumbnailPicture(file.path, request.box, request.window),
                                 file);
    }
    file.date = FileDateText(picture);
    file.size = ImageSizeText(picture.size);
    file.type = PictureTypeText(size.width(), size.height(), file.path);
    return file;
}

struct LearnedVideo
{
    FileStamp stamp;
    VideoFacts facts;
};

// The facts of a video whose thumbnail is cached: as kept from an earlier
// scan when the file is still the same, read from the file otherwise.
VideoFacts KnownVideoFacts(const FolderScanRequest &request, const ScannedFile &file, const VideoFactsCache &known,
                           const FileStamp &stamp, std::optional<LearnedVideo> &learned)
{
    if (const std::optional<VideoFacts> kept = known.Find(file.name, stamp)) {
        learned = LearnedVideo{stamp, *kept};
        return *kept;
    }
    VideoFacts facts;
    if (request.readVideo(file.path, nullptr, facts.duration, facts.width, facts.height))
        learned = LearnedVideo{stamp, facts};
    return facts;
}

ScannedFile ScanVideo(const FolderScanRequest &request, const QString &name, const FileStatus &video,
                      const VideoFactsCache &known, std::optional<LearnedVideo> &learned)
{
    ScannedFile file{name, request.saveFolder + QLatin1Char('/') + name, {}, {}, {}, {}};
    const FileStamp stamp = FileStamp::Of(video);
    // The thumbnail is cached under the name of the first-frame file, the
    // video's name with ".bmp"; the frame itself never touches the disk.
    const QString frameName = VideoFrameName(file.path);
    std::optional<QImage> cached =
        request.rebuild ? std::nullopt : LoadCachedThumbnail(ThumbnailCachePath(request.saveFolder, frameName));
    VideoFacts facts;
    if (cached) {
        file.thumbnail = std::move(*cached);
        facts = KnownVideoFacts(request, file, known, stamp, learned);
    } else {
        QImage frame;
        if (request.readVideo(file.path, &frame, facts.duration, facts.width, facts.height))
            learned = LearnedVideo{stamp, facts};
        else
            facts.duration = 0;
        const QSize frameSize =
            KeepMadeThumbnail(request, frameName, MakeThumbnailOfPicture(frame, request.box, request.window), file);
        facts.width = frameSize.width();
        facts.height = frameSize.height();
    }
    file.date = FileDateText(video);
    file.size = VideoSizeText(video.size, DurationSeconds(facts.duration));
    file.type = PictureTypeText(facts.width, facts.height, file.path);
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
    // Each name is looked at by the worker that takes it, which leaves out
    // what is not a plain file.
    const SaveFolderListing listing = ListSaveFolderNames(saveFolder);
    QVector<PendingFile> files;
    files.reserve(listing.images.size() + listing.videos.size());
    for (const QString &name : listing.images)
        files.append({name, FileKind::Picture});
    for (const QString &name : listing.videos)
        files.append({name, FileKind::Video});
    return files;
}

VideoFactsCache KnownVideos(const FolderScanRequest &request)
{
    if (request.rebuild || request.videoFactsFile.isEmpty())
        return {};
    return VideoFactsCache::Load(request.videoFactsFile, request.saveFolder);
}

// Keeps what this scan knows of the folder's videos, and only that, when it
// differs from what was kept.
void KeepVideoFacts(const FolderScanRequest &request, const QVector<PendingFile> &files,
                    const std::vector<std::optional<LearnedVideo>> &learned, const VideoFactsCache &known)
{
    if (request.videoFactsFile.isEmpty())
        return;
    VideoFactsCache now;
    for (int index = 0; index < files.size(); ++index)
        if (learned[size_t(index)])
            now.Keep(files[index].name, learned[size_t(index)]->stamp, learned[size_t(index)]->facts);
    if (!(now == known))
        now.Save(request.videoFactsFile, request.saveFolder);
}

// Workers that say when they are done, so that a watcher wakes at once.
class WorkersDone
{
public:
    void OneDone()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            ++m_done;
        }
        m_changed.notify_all();
    }

    // True when all are done, false when the time ran out first.
    bool WaitFor(int workers, std::chrono::milliseconds time)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, time, [&] { return m_done == workers; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_done = 0;
};

void ReportProgress(const std::function<void(int, int)> &progress, const std::atomic<int> &filesDone, int total,
                    WorkersDone &finished, int workers)
{
    do
        progress(filesDone, total);
    while (!finished.WaitFor(workers, std::chrono::milliseconds(100)));
    progress(total, total);
}

} // namespace

QVector<ScannedFile> ScanSaveFolder(const FolderScanRequest &given)
{
    FolderScanRequest request = given;
    std::counting_semaphore<> videosOpen(kVideosOpenAtOnce);
    if (given.readVideo)
        request.readVideo = [&](const QString &path, QImage *firstFrame, qint64 &duration, int &width, int &height) {
            videosOpen.acquire();
            const auto release = qScopeGuard([&] { videosOpen.release(); });
            return given.readVideo(path, firstFrame, duration, width, height);
        };
    const QVector<PendingFile> files = PendingFiles(request.saveFolder);
    const std::vector<std::vector<int>> groups = WorkOrder(GroupsSharingACacheFile(files), files);
    const VideoFactsCache known = KnownVideos(request);
    std::vector<std::optional<LearnedVideo>> learned(size_t(files.size()));
    QVector<ScannedFile> scanned(files.size());
    PictureBlock thumbnails(request.box, files.size());
    std::atomic<size_t> nextGroup{0};
    std::atomic<int> filesDone{0};
    auto work = [&] {
        const auto stopped = [&] { return request.stop && request.stop->load(); };
        for (size_t group = nextGroup++; group < groups.size() && !stopped(); group = nextGroup++)
            for (const int index : groups[group]) {
                const auto counted = qScopeGuard([&] { ++filesDone; });
                const std::optional<FileStatus> status =
                    ReadFileStatus(request.saveFolder + QLatin1Char('/') + files[index].name);
                if (!status || !status->isFile)
                    continue;
                ScannedFile &file = scanned[index];
                file = files[index].kind == FileKind::Picture
                    ? ScanPicture(request, files[index].name, *status)
                    : ScanVideo(request, files[index].name, *status, known, learned[size_t(index)]);
                if (!file.thumbnail.isNull())
                    file.thumbnail = thumbnails.Place(index, file.thumbnail);
            }
    };
    const int workers = std::max(1, std::min(request.workers > 0 ? request.workers : ScanWorkerCount(),
                                             int(groups.size())));
    std::vector<std::thread> pool;
    WorkersDone finished;
    for (int worker = request.progress ? 0 : 1; worker < workers; ++worker)
        pool.emplace_back([&] {
            work();
            finished.OneDone();
        });
    if (request.progress)
        ReportProgress(request.progress, filesDone, int(files.size()), finished, workers);
    else
        work();
    for (std::thread &thread : pool)
        thread.join();
    KeepVideoFacts(request, files, learned, known);
    scanned.removeIf([](const ScannedFile &file) { return file.name.isEmpty(); });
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
