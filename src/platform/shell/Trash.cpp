#include "platform/shell/Trash.h"
#include "platform/shell/StandIn.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

struct TrashStandIn { using Function = TrashRecorder; };

} // namespace

TrashResult MoveToTrash(const QString &path)
{
    if (StandIn<TrashStandIn>())
        return StandIn<TrashStandIn>()(path);
    const QFileInfo file(path);
    if (!file.exists() && !file.isSymLink())
        return {TrashResult::Outcome::Missing, QString()};
    // The home trash lives in the user's data folder, which a new account may
    // not have yet. Without that folder Qt finds no trash and makes its
    // "files" and "info" folders in the current folder instead.
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!QDir().mkpath(dataFolder))
        return {TrashResult::Outcome::Refused, QStringLiteral("There is no trash: %1 cannot be made.").arg(dataFolder)};
    QFile trashed(path);
    if (trashed.moveToTrash())
        return {TrashResult::Outcome::Moved, QString()};
    return {TrashResult::Outcome::Refused, trashed.errorString()};
}

void SetTrashRecorder(TrashRecorder recorder)
{
    StandIn<TrashStandIn>() = std::move(recorder);
}
