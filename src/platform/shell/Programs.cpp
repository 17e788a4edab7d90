#include "platform/shell/Programs.h"
#include "platform/shell/StandIn.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

struct ProgramStandIn { using Function = ProgramRecorder; };

} // namespace

QString FindProgram(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

bool StartProgram(const QString &program, const QStringList &arguments)
{
    if (StandIn<ProgramStandIn>())
        return StandIn<ProgramStandIn>()(program, arguments);
    return QProcess::startDetached(program, arguments);
}

void SetProgramRecorder(ProgramRecorder recorder)
{
    StandIn<ProgramStandIn>() = std::move(recorder);
}
