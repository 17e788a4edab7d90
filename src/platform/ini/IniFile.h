#pragma once

#include "platform/ui/sysutils/SysUtils.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A refused write: "Unable to write to %s".
class EIniFileException : public Exception
{
public:
    using Exception::Exception;
};

// A Windows profile (INI) file. Sections and keys match without regard to
// case, their names trimmed; a missing file, section or key (or a key without
// "=") reads as the caller's default less its trailing blanks. A write
// replaces the value where it stands (a line holding the key alone
// included), or appends the key to its section, or appends the section to
// the file; the first write creates the file. Every write is on disk before
// WriteString returns.
//
// Files as Windows programs leave them: CR, LF and CRLF each end a line and
// every line keeps its own ending; a line that is not UTF-8 is cp1252 and is
// written back so; a UTF-16 file with a byte order mark stays UTF-16; Ctrl-Z
// counts as a blank.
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
    // The line in cp1252, as an 8-bit Windows program writes it, where cp1252
    // holds the text and the bytes would not read back as UTF-8.
    void WriteCp1252String(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);

    // The file of that name in the folder, matched without regard to case
    // ("config.ini" finds "Config.ini"); folder + "/" + name when there is none.
    static QString InFolder(const QString &folder, const QString &name);

private:
    void Write(const QString &section, const QString &key, const QString &value, bool cp1252);

    QString m_fileName;
};

// The text as cp1252 bytes, as an 8-bit Windows program wrote it; nothing when
// cp1252 cannot hold it.
std::optional<QByteArray> ToCp1252(const QString &text);
// The text of cp1252 bytes.
QString FromCp1252(const QByteArray &bytes);
