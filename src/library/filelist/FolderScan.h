#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QVector>

#include <atomic>
#include <functional>

// The work of a save-folder scan, file by file, on a pool of worker threads:
// sizes, thumbnails (made, cached, or read from the cache), a video's facts
// and first frame, and the texts of every row. Nothing here touches a widget
// or a pixmap; the caller turns the results into rows in the order given.

// A video's duration (100 ns units) and picture size, and its first frame when
// firstFrame is given; true when everything asked for was read.
using VideoReader =
    std::function<bool(const QString &path, QImage *firstFrame, qint64 &duration, int &width, int &height)>;

struct FolderScanRequest
{
    QString saveFolder;
    bool rebuild = false;   // make every thumbnail anew, open every video again
    QSize box;              // the thumbnails' size
    QColor window;          // their background
    VideoReader readVideo;  // called on the worker threads
    // Where the videos' facts are kept from one scan to the next (read unless
    // rebuilding, written when they changed); none are kept when empty.
    QString videoFactsFile;
    int workers = 0;        // 0: ScanWorkerCount()
    // When given, the calling thread only watches the workers and tells the
    // files looked at so far and the files in all, every tenth of a second.
    std::function<void(int done, int total)> progress;
    // Once set, the workers take no further file; the scan's result is then
    // incomplete.
    const std::atomic<bool> *stop = nullptr;
};

struct ScannedFile
{
    QString name;
    QString path;
    QString date;
    QString size;
    QString type;
    QImage thumbnail; // null where the placeholder stands
};

// Every listed file of the folder: all ".jpg", all ".bmp", all ".avi", all
// ".wmv", each pattern in the order the file system gives. Files that share a
// cache file are handled one after the other in that order, so the results
// and the cache are those of a scan on one thread.
QVector<ScannedFile> ScanSaveFolder(const FolderScanRequest &request);

// Workers a scan uses unless told otherwise: the cores this process may run on,
// or the count set by SetScanWorkerCount (0 goes back to the cores).
int ScanWorkerCount();
void SetScanWorkerCount(int workers);
