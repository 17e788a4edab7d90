#pragma once

#include <QString>

#include <functional>

// Moving a file to the desktop's trash (the freedesktop.org trash: the file in
// "files", its origin and date in "info").
struct TrashResult
{
    enum class Outcome { Moved, Missing, Refused };
    Outcome outcome;
    // Why the trash refused the file, in the system's words.
    QString reason;
};

// Never deletes the file outright: a file the trash cannot take stays where it is.
TrashResult MoveToTrash(const QString &path);

// Tests install a recorder in place of the trash (empty: the trash again).
using TrashRecorder = std::function<TrashResult(const QString &path)>;
void SetTrashRecorder(TrashRecorder recorder);
