#pragma once

#include "platform/ui/SysUtils.h"

#include <QString>

// A refused write: "Unable to write to %s".
class EIniFileException : public Exception
{
public:
    using Exception::Exception;
};

// A Windows profile (INI) file. Sections and keys match without regard to
// case; a missing file, section or key reads as the caller's default. A write
// replaces the value where it stands, or appends the key to its section, or
// appends the section to the file; the first write creates the file. Every
// write is on disk before WriteString returns.
class IniFile
{
public:
    explicit IniFile(const QString &fileName);
    ~IniFile();

    QString FileName() const { return m_fileName; }

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;

    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);

    // The file of that name in the folder, matched without regard to case
    // ("config.ini" finds "Config.ini"); folder + "/" + name when there is none.
    static QString InFolder(const QString &folder, const QString &name);

private:
    QString m_fileName;
};
