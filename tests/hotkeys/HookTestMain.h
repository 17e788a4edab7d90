#pragma once

// main() of a test whose main window listens for the hook library: the
// window-class socket lies in a runtime folder of the test's own, so tests
// running side by side never reach each other's window.

#include "platform/ui/Application.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

template <class Test>
int RunHookTest(int argc, char **argv)
{
    QTemporaryDir runtimeFolder;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder.path()));
    TApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
