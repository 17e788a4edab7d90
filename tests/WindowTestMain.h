#pragma once

// main() of a test that shows the program's windows: the application lives
// for the whole test, and closing a window does not end it; its program
// folder, where the windows keep their settings, is its own. A test whose
// window listens on the window-class socket gets a runtime folder of its own,
// so that tests running side by side never reach each other's window.

#include "OwnProgramFolder.h"
#include "platform/ui/Application.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

enum class RuntimeFolder { Shared, OwnFolder };

template <class Test>
int RunWindowTest(int argc, char **argv, RuntimeFolder runtime = RuntimeFolder::Shared)
{
    QTemporaryDir runtimeFolder;
    if (runtime == RuntimeFolder::OwnFolder)
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder.path()));
    const OwnProgramFolder programFolder;
    TApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

// main() of a test that starts this executable again as new processes, one a
// run, each with "--run N": such a process runs Run(N), the first one Test.
template <class Run, class Test>
int RunTestOrOneRun(int argc, char **argv)
{
    TApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    const QStringList arguments = application.arguments();
    const qsizetype run = arguments.indexOf(QStringLiteral("--run"));
    if (run > 0 && run + 1 < arguments.size()) {
        Run test(arguments.at(run + 1).toInt());
        return QTest::qExec(&test, QStringList{arguments.first()});
    }
    Test test;
    return QTest::qExec(&test, argc, argv);
}
