#pragma once

// A program folder of the test's own while this lives: the settings files a
// test writes (Config.ini, HotKey.ini) stay apart from those of tests that run
// beside it.

#include "platform/ui/Application.h"

#include <QTemporaryDir>

class OwnProgramFolder
{
public:
    OwnProgramFolder() { TApplication::SetProgramFolder(m_folder.path()); }
    ~OwnProgramFolder() { TApplication::SetProgramFolder({}); }
    OwnProgramFolder(const OwnProgramFolder &) = delete;
    OwnProgramFolder &operator=(const OwnProgramFolder &) = delete;

private:
    QTemporaryDir m_folder;
};
