#pragma once

#include "library/filelist/FolderScan.h"

#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>

class QObject;
class QThread;

// A folder scan on a thread of its own, so that the event loop goes on while
// it reads the folder. `done` runs in `context`'s thread with every file,
// unless the scan was destroyed first. The request's progress, if any, is
// told there too, and may come after the scan was destroyed.
class BackgroundFolderScan
{
public:
    using Done = std::function<void(QVector<ScannedFile> files)>;

    BackgroundFolderScan(FolderScanRequest request, QObject *context, Done done);
    // Stops the workers after the files in their hands and waits for them.
    ~BackgroundFolderScan();

    BackgroundFolderScan(const BackgroundFolderScan &) = delete;
    BackgroundFolderScan &operator=(const BackgroundFolderScan &) = delete;

private:
    std::atomic<bool> m_stop{false};
    QVector<ScannedFile> m_files;
    std::unique_ptr<QThread> m_thread;
};
