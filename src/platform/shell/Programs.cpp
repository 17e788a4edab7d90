#include "platform/shell/Programs.h"
#include "platform/shell/StandIn.h"

#include <QProcess>
#include <QStandardPaths>

QString FindProgram(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

bool StartProgram(const QString &program, const QStringList &arguments)
{
    if (StandIn<ProgramRecorder>())
        return StandIn<ProgramRecorder>()(program, arguments);
    return QProcess::startDetached(program, arguments);
}

void SetProgramRecorder(ProgramRecorder recorder)
{
    StandIn<ProgramRecorder>() = std::move(recorder);
}
