#pragma once

// A program folder of the test's own while this lives: the settings files a
// test writes (Config.ini, HotKey.ini) stay apart from those of tests that run
// beside it. The hook library the executable's folder holds is linked in, so
// that the program still finds it in its program folder.

#include "platform/ui/Application.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

class OwnProgramFolder
{
public:
    OwnProgramFolder()
    {
        // Made before the application object, which would tell its folder.
        const QString executableFolder = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().section(u'/', 0, -2);
        const QString hookLibrary = QStringLiteral("/libqHook.so");
        if (QFile::exists(executableFolder + hookLibrary))
            QFile::link(executableFolder + hookLibrary, m_folder.path() + hookLibrary);
        TApplication::SetProgramFolder(m_folder.path());
    }
    ~OwnProgramFolder() { TApplication::SetProgramFolder({}); }
    OwnProgramFolder(const OwnProgramFolder &) = delete;
    OwnProgramFolder &operator=(const OwnProgramFolder &) = delete;

private:
    QTemporaryDir m_folder;
};
