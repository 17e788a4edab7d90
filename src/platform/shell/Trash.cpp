#include "platform/shell/Trash.h"
#include "platform/shell/StandIn.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

TrashResult MoveToTrash(const QString &path)
{
    if (StandIn<TrashRecorder>())
        return StandIn<TrashRecorder>()(path);
    const QFileInfo file(path);
    if (!file.exists() && !file.isSymLink())
        return {TrashResult::Outcome::Missing, QString()};
    // The trash lives in the user's data folder, which a new account may not
    // have yet; without it Qt finds no trash at all.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QFile trashed(path);
    if (trashed.moveToTrash())
        return {TrashResult::Outcome::Moved, QString()};
    return {TrashResult::Outcome::Refused, trashed.errorString()};
}

void SetTrashRecorder(TrashRecorder recorder)
{
    StandIn<TrashRecorder>() = std::move(recorder);
}
