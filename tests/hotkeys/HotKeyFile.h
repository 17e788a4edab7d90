#pragma once

// HotKey.ini of the test's program folder, written and read by hand.

#include "platform/ui/Application.h"

#include <QFile>

inline QString HotKeyFileName()
{
    return TApplication::ProgramFolder() + QStringLiteral("/HotKey.ini");
}

inline bool WriteHotKeyFile(const QByteArray &contents)
{
    QFile file(HotKeyFileName());
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

inline QByteArray HotKeyFileContents()
{
    QFile file(HotKeyFileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
