#include "platform/shell/Programs.h"
#include "platform/shell/StandIn.h"
#include "platform/GstHandles.h"
#include "platform/ui/sysutils/SysUtils.h"

#include <QStandardPaths>

#include <glib.h>

#include <vector>

namespace {

struct ProgramStandIn { using Function = ProgramRecorder; };

} // namespace

QString FindProgram(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

// Each argument goes over as the bytes it names, so a file name that is no
// UTF-8 reaches the program as it stands on the disk.
bool StartProgram(const QString &program, const QStringList &arguments)
{
    if (StandIn<ProgramStandIn>())
        return StandIn<ProgramStandIn>()(program, arguments);
    std::vector<QByteArray> bytes{FileNameBytes(program)};
    for (const QString &argument : arguments)
        bytes.push_back(FileNameBytes(argument));
    std::vector<gchar *> argv;
    for (QByteArray &argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    GError *rawError = nullptr;
    // Without a process id to keep, GLib leaves the program to run on its own.
    const bool started = g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                                       nullptr, &rawError);
    const GErrorPtr error(rawError);
    return started;
}

void SetProgramRecorder(ProgramRecorder recorder)
{
    StandIn<ProgramStandIn>() = std::move(recorder);
}
