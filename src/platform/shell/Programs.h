#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Finds a program on PATH; "" when there is none.
QString FindProgram(const QString &name);

// Starts the program with the arguments, each handed over as it stands (no
// shell), without waiting for it. False when it could not be started.
bool StartProgram(const QString &program, const QStringList &arguments);

// How a started program ended: failed when its status was not 0 or a signal
// ended it, with the reason in words and the first line it wrote to its
// standard error.
struct ProgramEnd
{
    bool failed = false;
    QString reason;
    QString firstErrorLine;
};
using ProgramEndHandler = std::function<void(const ProgramEnd &)>;

// StartProgram that also tells `ended`, on the GUI thread, how the program
// ended. Its standard error goes to a file of its own, read once it has ended.
// A recorder installed in place of starting programs is told of it, and nothing
// ends.
bool StartWatchedProgram(const QString &program, const QStringList &arguments, ProgramEndHandler ended);

// Tests install a recorder in place of starting programs (empty: start them again).
using ProgramRecorder = std::function<bool(const QString &program, const QStringList &arguments)>;
void SetProgramRecorder(ProgramRecorder recorder);
