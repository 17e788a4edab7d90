/*
 * Runs ScanSaveFolder on a QThread of its own and hands the files to done in context's thread once
 * the thread finishes. The destructor raises the stop flag that the scan polls, then blocks until
 * the thread ends.
 */
#include "library/filelist/BackgroundFolderScan.h"

#include <QThread>

BackgroundFolderScan::BackgroundFolderScan(FolderScanRequest request, QObject *context, Done done)
{
    request.stop = &m_stop;
    if (request.progress)
        request.progress = [context, progress = std::move(request.progress)](int read, int total) {
            QMetaObject::invokeMethod(context, [progress, read, total] { progress(read, total); },
                                      Qt::QueuedConnection);
        };
    m_thread.reset(QThread::create([this, request = std::move(request)] { m_files = ScanSaveFolder(request); }));
    // The thread belongs to this object: while it is there, so is this.
    QObject::connect(m_thread.get(), &QThread::finished, context,
                     [this, thread = QPointer<QThread>(m_thread.get()), done = std::move(done)] {
                         if (thread && !m_stop)
                             done(std::move(m_files));
                     });
    m_thread->start();
}

BackgroundFolderScan::~BackgroundFolderScan()
{
    m_stop = true;
    m_thread->wait();
}
