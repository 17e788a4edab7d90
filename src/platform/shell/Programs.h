#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Finds a program on PATH; "" when there is none.
QString FindProgram(const QString &name);

// Starts the program with the arguments, each handed over as it stands (no
// shell), without waiting for it. False when it could not be started.
bool StartProgram(const QString &program, const QStringList &arguments);

// Tests install a recorder in place of starting programs (empty: start them again).
using ProgramRecorder = std::function<bool(const QString &program, const QStringList &arguments)>;
void SetProgramRecorder(ProgramRecorder recorder);
