#include "platform/shell/Trash.h"
#include "platform/shell/StandIn.h"
#include "platform/GstHandles.h"

#include "platform/ui/sysutils/SysUtils.h"

#include <gio/gio.h>

#include <memory>

namespace {

struct TrashStandIn { using Function = TrashRecorder; };

struct GObjectRelease
{
    void operator()(gpointer object) const { g_object_unref(object); }
};

QString RefusalReason(const GError &error)
{
    if (g_error_matches(&error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED))
        return QStringLiteral("The drive that holds the file has no trash, and none can be made there.");
    return QString::fromUtf8(error.message);
}

} // namespace

// GIO writes the origin escaped as the trash's readers expect it, and on
// another drive uses or makes that drive's own trash.
TrashResult MoveToTrash(const QString &path)
{
    if (StandIn<TrashStandIn>())
        return StandIn<TrashStandIn>()(path);
    const std::unique_ptr<GFile, GObjectRelease> file(g_file_new_for_path(FileNameBytes(path).constData()));
    GError *error = nullptr;
    if (g_file_trash(file.get(), nullptr, &error))
        return {TrashResult::Outcome::Moved, QString()};
    const GErrorPtr failure(error);
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND))
        return {TrashResult::Outcome::Missing, QString()};
    return {TrashResult::Outcome::Refused, RefusalReason(*error)};
}

void SetTrashRecorder(TrashRecorder recorder)
{
    StandIn<TrashStandIn>() = std::move(recorder);
}
