/*
 * Implements the framework's clock, date and time conversion, file access and text-to-number
 * helpers on Qt and POSIX calls. A TDateTime counts days from DayZero with the time of day as its
 * fraction: ToDateTime and FileDateToDateTime build such values, and Split takes them apart for
 * FromDateTime, DateTimeText and FormatDateTime. Each path handed to open, stat or opendir first
 * goes through FileNameBytes, and FileNameFromBytes turns the names from a folder listing back
 * into text the same way. Now reads the one shared nowSource that SetNowSource replaces. StrToInt
 * and StrToIntDef both rest on ParseInteger, which uses ParseDigits for the digits.
 */
#include "platform/ui/sysutils/SysUtils.h"

#include <QFile>
#include <QLocale>

#include <cerrno>
#include <cmath>
#include <ctime>
#include <memory>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 24 hours of 60 minutes of 60 seconds of 1000 milliseconds: the length of the fraction 1.0 in a
// TDateTime.
constexpr qint64 MillisecondsPerDay = 86400000;
// The date of TDateTime 0; day numbers are counted from it in both directions.
const QDate DayZero(1899, 12, 30);
// Shared by Now and SetNowSource; while it is empty, Now reads the system clock.
std::function<TDateTime()> nowSource;

struct DayAndTime
{
    QDate date;
    QTime time;
};

// The time is taken from the fraction directly rather than through a local
// QDateTime, so that a clock time inside a daylight-saving gap still reads as
// written.
DayAndTime Split(TDateTime value)
{
    // Flooring rather than truncating keeps the fraction positive for negative values: -0.25 gives
    // day -1 (29 December 1899) and a fraction of 0.75, which is 18:00.
    double days = std::floor(value);
    qint64 milliseconds = std::llround((value - days) * MillisecondsPerDay);
    // Rounding can reach a whole day, as 0.99999999999 does (86400000 ms); that becomes midnight
    // of the next day, because QTime accepts no time of 24:00.
    if (milliseconds >= MillisecondsPerDay) {
        days += 1;
        milliseconds -= MillisecondsPerDay;
    }
    return {DayZero.addDays(static_cast<qint64>(days)), QTime::fromMSecsSinceStartOfDay(static_cast<int>(milliseconds))};
}

// Qt's long time format names the time zone; the framework's does not.
QString WithoutTimeZone(const QString &format)
{
    // Each unquoted 't' is dropped and quoted text is kept whole: "HH:mm:ss t" becomes "HH:mm:ss "
    // and then, trimmed, "HH:mm:ss".
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        // The quote mark flips the state before the test, so both the opening and the closing mark
        // are kept.
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't')
            result += c;
    }
    return result.trimmed();
}

[[noreturn]] void ThrowUnsupportedFormat(const QString &format)
{
    throw Exception(QStringLiteral("Unsupported format \"%1\"").arg(format));
}

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView WithoutBlanks(QStringView text)
{
    // Only spaces and tabs count as blanks; line breaks and other white space stay in and then
    // fail as digits.
    while (!text.isEmpty() && IsBlank(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && IsBlank(text.back()))
        text.chop(1);
    return text;
}

int DigitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    // 99 is at least any base used here, so any character that is not a hex digit comes out as -1.
    int value = 99;
    if (u >= u'0' && u <= u'9')
        value = u - u'0';
    else if (u >= u'a' && u <= u'f')
        value = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        value = u - u'A' + 10;
    // A digit beyond the base, such as '9' in base 8 or 'A' in base 10, is refused the same way.
    return value < base ? value : -1;
}

// Digits of the base, at least one, as long as the value stays within limit.
std::optional<quint64> ParseDigits(QStringView digits, int base, quint64 limit)
{
    // An empty run of digits is no number, so "$" alone or "-" alone fails.
    if (digits.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const QChar c : digits) {
        const int digit = DigitValue(c, base);
        if (digit < 0)
            return std::nullopt;
        // The limit is checked after each digit, and since every limit passed in fits in 32 bits,
        // value times 16 plus 15 never overflows the 64 bits.
        value = value * base + digit;
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

std::optional<int> ParseInteger(QStringView text)
{
    // Blanks are removed only around the whole text; "- 5" keeps its inner blank and fails on it
    // as a digit.
    text = WithoutBlanks(text);
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text = text.mid(1);
    if (text.startsWith(u'$')) {
        // Hexadecimal fills the 32 bits, so "$FFFFFFFF" is -1.
        const auto bits = ParseDigits(text.mid(1), 16, 0xFFFFFFFFu);
        if (!bits)
            return std::nullopt;
        // A minus before hex wraps around: "-$10" gives 0 minus 16, which is 0xFFFFFFF0, read as
        // -16.
        const quint32 value = negative ? 0u - quint32(*bits) : quint32(*bits);
        return static_cast<int>(value);
    }
    // The negative limit is one larger so that "-2147483648", the smallest int, is accepted.
    const quint64 limit = negative ? 2147483648u : 2147483647u;
    const auto magnitude = ParseDigits(text, 10, limit);
    if (!magnitude)
        return std::nullopt;
    return static_cast<int>(negative ? -static_cast<qint64>(*magnitude) : static_cast<qint64>(*magnitude));
}

int FoldedByte(char byte)
{
    // Only ASCII a..z are raised; bytes of multibyte UTF-8 sequences (0x80 and up) compare as
    // unsigned values.
    const auto value = static_cast<unsigned char>(byte);
    return value >= 'a' && value <= 'z' ? value - ('a' - 'A') : value;
}

} // namespace

TDateTime Now()
{
    if (nowSource)
        return nowSource();
    return ToDateTime(QDateTime::currentDateTime());
}

void SetNowSource(std::function<TDateTime()> source)
{
    nowSource = std::move(source);
}

TDateTime ToDateTime(const QDateTime &dateTime)
{
    // Converted to local time first, so a UTC QDateTime counts as the same instant's local date
    // and clock time: 06:00 on 31 December 1899 gives 1 + 0.25 = 1.25.
    const QDateTime local = dateTime.toLocalTime();
    return static_cast<double>(DayZero.daysTo(local.date()))
           + static_cast<double>(local.time().msecsSinceStartOfDay()) / MillisecondsPerDay;
}

namespace {

FileStatus StatusOf(const struct stat &status)
{
    // Seconds and nanoseconds of the timespec are combined into a single count of nanoseconds
    // since the epoch.
    const auto nanoseconds = [](const timespec &time) { return qint64(time.tv_sec) * 1000000000 + time.tv_nsec; };
    return FileStatus{S_ISREG(status.st_mode), qint64(status.st_size), nanoseconds(status.st_mtim),
                      nanoseconds(status.st_ctim)};
}

// First of the 128 lone low surrogates U+DC80..U+DCFF that stand for the bytes 0x80..0xFF.
constexpr char16_t kFirstEscapedByte = 0xDC80;

// The length of the valid UTF-8 sequence at the start of bytes, 0 when none.
qsizetype Utf8SequenceLength(const uchar *bytes, qsizetype available)
{
    // The caller passes at least one available byte. Reading bytes[1] further down only happens
    // once length is 2 to 4 and within what is available.
    const uchar lead = bytes[0];
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 can only start overlong forms, 0xF5 and higher would lie past U+10FFFF, and
    // continuation bytes 0x80..0xBF cannot lead, so all of these give 0.
    const qsizetype length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
        : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || length > available)
        return 0;
    for (qsizetype index = 1; index < length; ++index)
        if ((bytes[index] & 0xC0) != 0x80)
            return 0;
    // No overlong forms, no surrogates, nothing past U+10FFFF.
    const uchar second = bytes[1];
    // 0xE0 below 0xA0 and 0xF0 below 0x90 are overlong; 0xED above 0x9F encodes a surrogate; 0xF4
    // above 0x8F lies past U+10FFFF.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90)
        || (lead == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

bool IsEscapedByte(QChar character)
{
    // Only the 128 code units from U+DC80 to U+DCFF match, one for each of the bytes 0x80..0xFF.
    return character.unicode() >= kFirstEscapedByte && character.unicode() <= kFirstEscapedByte + 0x7F;
}

struct OpenFile
{
    // Closed when the holder goes out of scope, so every early return of ReadSmallFile releases
    // the descriptor.
    int descriptor;
    ~OpenFile()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
};

} // namespace

QString FileNameFromBytes(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    QString name;
    qsizetype validFrom = 0;
    qsizetype at = 0;
    // Valid sequences are skipped over and decoded later as one run; each byte that starts no
    // valid sequence ends the run and is escaped by itself.
    while (at < bytes.size()) {
        const qsizetype length = Utf8SequenceLength(data + at, bytes.size() - at);
        if (length > 0) {
            at += length;
            continue;
        }
        name += QString::fromUtf8(bytes.constData() + validFrom, at - validFrom);
        // For "caf" followed by byte 0xE9 with nothing after it, 0xE9 would lead a 3-byte sequence
        // that is not there, so it becomes U+DC80 + 0xE9 - 0x80 = U+DCE9.
        name += QChar(char16_t(kFirstEscapedByte + data[at] - 0x80));
        validFrom = ++at;
    }
    // validFrom is still 0 only when no byte was escaped, and then the whole array decodes as it
    // is.
    if (validFrom == 0)
        return QString::fromUtf8(bytes);
    return name + QString::fromUtf8(bytes.constData() + validFrom, at - validFrom);
}

QByteArray FileNameBytes(const QString &name)
{
    QByteArray bytes;
    qsizetype validFrom = 0;
    // Each lone escape code unit becomes its own byte again, U+DCE9 giving 0xE9; the text between
    // escapes is encoded as UTF-8.
    for (qsizetype at = 0; at < name.size(); ++at) {
        // A low surrogate after a high one is half of a real character.
        if (!IsEscapedByte(name[at]) || (at > 0 && name[at - 1].isHighSurrogate()))
            continue;
        bytes += QStringView(name).mid(validFrom, at - validFrom).toUtf8();
        bytes += char(name[at].unicode() - kFirstEscapedByte + 0x80);
        validFrom = at + 1;
    }
    // No escape was found, so the whole name encodes in one call.
    if (validFrom == 0)
        return name.toUtf8();
    return bytes + QStringView(name).mid(validFrom).toUtf8();
}

bool OpenForReading(QFile &file, const QString &path)
{
    // Opened by the raw bytes so that a name holding escaped bytes reaches the file it came from.
    const int descriptor = ::open(FileNameBytes(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        // When the raw open fails, QFile gets one more try with its own encoding of the path.
        file.setFileName(path);
        return file.open(QIODevice::ReadOnly);
    }
    // AutoCloseHandle hands the descriptor to the QFile, which closes it; if QFile refuses it, the
    // descriptor is closed here.
    if (file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    ::close(descriptor);
    return false;
}

std::optional<FileStatus> ReadFileStatus(const QString &path)
{
    struct stat status;
    // stat follows links, so a link to a plain file reports that file.
    if (::stat(FileNameBytes(path).constData(), &status) != 0)
        return std::nullopt;
    return StatusOf(status);
}

std::optional<QByteArray> ReadSmallFile(const QString &path, qint64 maxSize, FileStatus &status)
{
    const OpenFile file{::open(FileNameBytes(path).constData(), O_RDONLY | O_CLOEXEC)};
    const int descriptor = file.descriptor;
    if (descriptor < 0)
        return std::nullopt;
    struct stat found;
    // The type and the size come from the open descriptor itself, so the status and the bytes read
    // belong to the same file.
    if (::fstat(descriptor, &found) != 0 || !S_ISREG(found.st_mode) || found.st_size > maxSize)
        return std::nullopt;
    status = StatusOf(found);
    // Sized from fstat; if the file grows meanwhile, only those first bytes are read.
    QByteArray bytes(qsizetype(found.st_size), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(descriptor, bytes.data() + filled, size_t(bytes.size() - filled));
        // A read interrupted by a signal is simply retried.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        // End of file before the expected size: the file shrank since fstat, and truncate below
        // keeps only the bytes read.
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    return bytes;
}

QStringList ReadFolderNames(const QString &folder)
{
    QStringList names;
    // closedir is the deleter, so the listing is closed on every way out of the function.
    const std::unique_ptr<DIR, int (*)(DIR *)> listing(opendir(FileNameBytes(folder).constData()), closedir);
    if (!listing)
        return names;
    // Each name is turned back into text with escapes, so FileNameBytes gives readdir's bytes back
    // for opening.
    while (const dirent *entry = readdir(listing.get())) {
        if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
            names << FileNameFromBytes(QByteArray(entry->d_name));
    }
    return names;
}

TDateTime FileDateToDateTime(qint64 nanoseconds)
{
    // Division that rounds down: -1 ns gives 0 from the division and -1 as the remainder, so the
    // seconds become -1 and not 0.
    const std::time_t seconds = std::time_t(nanoseconds / 1000000000 - (nanoseconds % 1000000000 < 0 ? 1 : 0));
    std::tm local{};
    // A time that localtime_r cannot convert gives 0, which is 30 December 1899.
    if (!localtime_r(&seconds, &local))
        return 0;
    const QDate date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    // A leap second 60 is held to 59 first, then seconds are rounded down to even: 13:05:37 reads
    // as 13:05:36, and 59 or 60 as 58.
    const QTime time(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59) / 2 * 2);
    return static_cast<double>(DayZero.daysTo(date))
           + static_cast<double>(time.msecsSinceStartOfDay()) / MillisecondsPerDay;
}

QDateTime FromDateTime(TDateTime value)
{
    const DayAndTime parts = Split(value);
    // Built from the parts as a local clock time, so a value inside a daylight-saving gap still
    // carries its date and time as they were given.
    return QDateTime(parts.date, parts.time);
}

QString ShortDateFormat()
{
    return QLocale::system().dateFormat(QLocale::ShortFormat);
}

QString LongTimeFormat()
{
    return WithoutTimeZone(QLocale::system().timeFormat(QLocale::LongFormat));
}

QString DateTimeText(TDateTime value)
{
    const QLocale locale = QLocale::system();
    const DayAndTime parts = Split(value);
    const QString time = locale.toString(parts.time, LongTimeFormat());
    // Any value below 1, negatives included, shows only its time, even though such values carry a
    // date of 30 December 1899 or earlier.
    if (value < 1)
        return time;
    const QString date = locale.toString(parts.date, ShortDateFormat());
    // Any value with no fraction, which is midnight, shows only its date.
    if (value == std::floor(value))
        return date;
    return date + u' ' + time;
}

TDateTime StrToTime(const QString &text)
{
    const QStringList parts = text.split(u':');
    // Preset to 0, so a text of two parts such as "7:05" counts 0 seconds: (7 * 60 + 5) * 60 =
    // 25500 seconds, divided by 86400.
    std::optional<quint64> fields[3] = {0, 0, 0};
    const quint64 limits[3] = {23, 59, 59};
    // Blanks around each part are allowed, but each part needs at least one digit; "24:00", "7:60"
    // and "7::05" are all refused by the limits or as empty.
    bool valid = parts.size() == 2 || parts.size() == 3;
    for (qsizetype i = 0; valid && i < parts.size(); ++i) {
        fields[i] = ParseDigits(WithoutBlanks(parts[i]), 10, limits[i]);
        valid = fields[i].has_value();
    }
    if (!valid)
        throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(text));
    return static_cast<double>((*fields[0] * 60 + *fields[1]) * 60 + *fields[2]) / 86400;
}

QString FormatFloat(const QString &format, double value)
{
    if (format != u"0.00")
        ThrowUnsupportedFormat(format);
    QLocale locale = QLocale::system();
    // Decimal mark from the system locale without group separators: 1234.5 gives "1234.50" where
    // the mark is a point.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 2);
}

QString FormatDateTime(const QString &format, TDateTime value)
{
    if (format != u"hh:mm:ss")
        ThrowUnsupportedFormat(format);
    // Only the time of day counts; the whole days of the value are ignored, and the pattern is one
    // that QTime::toString reads the same way.
    return Split(value).time.toString(format);
}

int CompareText(const QString &first, const QString &second)
{
    const QByteArray left = first.toUtf8();
    const QByteArray right = second.toUtf8();
    const qsizetype common = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < common; ++i) {
        // "abc" against "ABD" folds to 'C' - 'D' = -1; when one text is the start of the other,
        // the length difference below decides.
        const int difference = FoldedByte(left[i]) - FoldedByte(right[i]);
        if (difference != 0)
            return difference;
    }
    return static_cast<int>(left.size() - right.size());
}

int StrToInt(const QString &text)
{
    const std::optional<int> value = ParseInteger(text);
    if (!value)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return *value;
}

int StrToIntDef(const QString &text, int defaultValue)
{
    // Every text StrToInt would raise on, whether empty, blank or out of range, gives the default
    // here.
    return ParseInteger(text).value_or(defaultValue);
}
