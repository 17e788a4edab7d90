#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

// The framework's exception: handlers raise it, the application object shows
// its text in an error box and the event loop goes on.
class Exception : public std::exception
{
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &Message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A text that is not a number, raised by StrToInt.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

// Date and time as the framework counts it: days since 30 December 1899
// (local time), the time of day as the fraction.
using TDateTime = double;

// Reads the clock installed by SetNowSource, else the system clock.
TDateTime Now();
// Tests install a clock in place of the system's (empty: the system's again).
void SetNowSource(std::function<TDateTime()> source);
TDateTime ToDateTime(const QDateTime &dateTime);
QDateTime FromDateTime(TDateTime value);

// A file name is bytes. Those of a name that is no valid UTF-8 (Latin-1 from
// old media) each become the lone surrogate U+DC80 + byte, so the name can be
// shown (those bytes as replacement marks) and turned back into the same bytes.
QString FileNameFromBytes(const QByteArray &bytes);
QByteArray FileNameBytes(const QString &name);
// Opens a file named as above for reading; false when it cannot be opened.
bool OpenForReading(QFile &file, const QString &path);

// One look at a file, links followed: whether it is a plain file, its size,
// its last write and the last change of its inode (nanoseconds since the
// epoch). Nothing when there is no such file.
struct FileStatus
{
    bool isFile = false;
    qint64 size = 0;
    qint64 modified = 0;
    qint64 changed = 0;
};
std::optional<FileStatus> ReadFileStatus(const QString &path);
// The whole of a plain file of at most maxSize bytes, and its status, from one
// opening; nothing for anything else.
std::optional<QByteArray> ReadSmallFile(const QString &path, qint64 maxSize, FileStatus &status);
// Every name in the folder but "." and "..", in the order the file system
// gives, without looking at the files themselves; empty for a missing folder.
QStringList ReadFolderNames(const QString &folder);
// A file time (nanoseconds since the epoch) as the framework's file age
// reports it: local time in steps of two seconds. Without a time zone lock
// per call beyond the C library's own, so that many threads may ask at once.
TDateTime FileDateToDateTime(qint64 nanoseconds);

// Below 1: the time alone (locale's long time format); a whole number of days:
// the date alone (short date format); otherwise short date, a blank, long time.
QString DateTimeText(TDateTime value);
// The formats DateTimeText uses.
QString ShortDateFormat();
QString LongTimeFormat();

// "h:mm:ss" (or "h:mm") as a fraction of a day; anything else raises
// EConvertError "'%s' is not a valid time".
TDateTime StrToTime(const QString &text);

// Only the patterns the program uses: "0.00" and "hh:mm:ss".
QString FormatFloat(const QString &format, double value);
QString FormatDateTime(const QString &format, TDateTime value);

// Byte-wise comparison of the UTF-8 texts with only a..z folded to A..Z.
// Negative, 0 or positive.
int CompareText(const QString &first, const QString &second);

// Decimal (or $-prefixed hexadecimal) whole number, blanks around allowed;
// anything else raises EConvertError "'%s' is not a valid integer value".
int StrToInt(const QString &text);
// The same conversion, giving defaultValue where StrToInt would raise.
int StrToIntDef(const QString &text, int defaultValue);
