#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <iterator>
#include <optional>

namespace {

constexpr qsizetype kLongestValue = 2047;
const QByteArray kUtf8ByteOrderMark("\xEF\xBB\xBF");
const QByteArray kUtf16LittleEndianMark("\xFF\xFE");
const QByteArray kUtf16BigEndianMark("\xFE\xFF");

// cp1252's characters for the bytes 0x80..0x9F; the five bytes it leaves
// undefined stand for the control characters of the same number.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

struct Line
{
    QByteArray text;
    QByteArray ending;
};

// Ctrl-Z, the old end-of-file mark, counts as a blank like the white space.
bool IsBlank(QChar character)
{
    return character.isSpace() || character == QChar(0x1A);
}

QString BlankTrimmed(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsBlank(text.at(first)))
        ++first;
    while (last > first && IsBlank(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

bool SameName(const QString &first, const QString &second)
{
    return first.compare(second, Qt::CaseInsensitive) == 0;
}

std::optional<QString> Utf8Text(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString Cp1252Text(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        text += code >= 0x80 && code < 0xA0 ? QChar(kCp1252High[code - 0x80]) : QChar(code);
    }
    return text;
}

std::optional<QByteArray> Cp1252Bytes(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        const auto high = std::find(std::begin(kCp1252High), std::end(kCp1252High), code);
        if (high != std::end(kCp1252High))
            bytes += char(0x80 + (high - std::begin(kCp1252High)));
        else if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
            bytes += char(code);
        else
            return std::nullopt;
    }
    return bytes;
}

// A line that is not valid UTF-8 was written by an 8-bit program on Windows.
bool IsCp1252Line(const QByteArray &bytes)
{
    return !Utf8Text(bytes).has_value();
}

QString LineText(const QByteArray &bytes)
{
    if (auto text = Utf8Text(bytes))
        return *text;
    return Cp1252Text(bytes);
}

// The line in cp1252 when it replaces a cp1252 line and cp1252 can hold it
// (and would not read back as UTF-8), else in UTF-8.
QByteArray LineBytes(const QString &text, bool cp1252)
{
    if (cp1252) {
        const auto bytes = Cp1252Bytes(text);
        if (bytes && IsCp1252Line(*bytes))
            return *bytes;
    }
    return text.toUtf8();
}

bool IsCommentOrBlank(const QString &trimmed)
{
    return trimmed.isEmpty() || trimmed.startsWith(u';');
}

std::optional<QString> SectionNameOf(const QString &text)
{
    const QString trimmed = BlankTrimmed(text);
    const qsizetype close = trimmed.lastIndexOf(u']');
    if (!trimmed.startsWith(u'[') || close < 0)
        return std::nullopt;
    return BlankTrimmed(trimmed.mid(1, close - 1));
}

// The key of a "key=value" line, or of a line that holds the key alone.
std::optional<QString> KeyNameOf(const QString &text)
{
    const QString trimmed = BlankTrimmed(text);
    if (IsCommentOrBlank(trimmed))
        return std::nullopt;
    return BlankTrimmed(trimmed.left(trimmed.indexOf(u'=')));
}

// Outer blanks go, then one pair of matching quotes around the whole value.
QString Unwrapped(const QString &value)
{
    const QString trimmed = BlankTrimmed(value);
    const bool quoted = trimmed.size() >= 2 && (trimmed.front() == u'"' || trimmed.front() == u'\'')
                        && trimmed.back() == trimmed.front();
    return quoted ? trimmed.mid(1, trimmed.size() - 2) : trimmed;
}

// A key without "=" has no value: it reads as the default.
std::optional<QString> ValueOf(const QString &text)
{
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0)
        return std::nullopt;
    const QString value = Unwrapped(text.mid(equals + 1));
    qsizetype length = std::min(value.size(), kLongestValue);
    if (length < value.size() && value.at(length - 1).isHighSurrogate())
        --length;
    return value.left(length);
}

// Quotes a value that the reader would otherwise trim or unwrap, so that it
// reads back as written.
QString ValueText(const QString &value)
{
    return Unwrapped(value) == value ? value : u'"' + value + u'"';
}

bool HasLineBreak(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

// CR, LF and CRLF each end a line.
QList<Line> SplitLines(const QByteArray &bytes)
{
    QList<Line> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        Line line{bytes.mid(start, end - start), {}};
        if (end < bytes.size())
            line.ending = bytes.mid(end, bytes.mid(end, 2) == "\r\n" ? 2 : 1);
        lines.append(line);
        start = end + line.ending.size();
    }
    return lines;
}

enum class FileEncoding { Bytes, Utf16LittleEndian, Utf16BigEndian };

// The lines of a profile file; every line not touched by a write keeps its
// bytes and its own line ending. A UTF-16 file is worked on as UTF-8 and
// written back as UTF-16 with its byte order mark.
class ProfileText
{
public:
    explicit ProfileText(QByteArray bytes)
    {
        if (bytes.startsWith(kUtf16LittleEndianMark) || bytes.startsWith(kUtf16BigEndianMark)) {
            m_encoding = bytes.startsWith(kUtf16LittleEndianMark) ? FileEncoding::Utf16LittleEndian
                                                                  : FileEncoding::Utf16BigEndian;
            QStringDecoder decoder(Utf16Encoding(), QStringDecoder::Flag::Stateless);
            bytes = QString(decoder(bytes.mid(2))).toUtf8();
        } else if (bytes.startsWith(kUtf8ByteOrderMark)) {
            m_prefix = kUtf8ByteOrderMark;
            bytes.remove(0, kUtf8ByteOrderMark.size());
        }
        m_lines = SplitLines(bytes);
    }

    QByteArray Bytes() const
    {
        QByteArray bytes = m_prefix;
        for (const Line &line : m_lines)
            bytes += line.text + line.ending;
        if (m_encoding == FileEncoding::Bytes)
            return bytes;
        QStringEncoder encoder(Utf16Encoding(), QStringEncoder::Flag::WriteBom);
        return encoder(QString::fromUtf8(bytes));
    }

    std::optional<QString> Value(const QString &section, const QString &key) const
    {
        const Place place = Find(section, key);
        if (place.keyLine < 0)
            return std::nullopt;
        return ValueOf(LineText(m_lines[place.keyLine].text));
    }

    void SetValue(const QString &section, const QString &key, const QString &value, bool cp1252)
    {
        const Place place = Find(section, key);
        if (place.keyLine >= 0) {
            QByteArray &bytes = m_lines[place.keyLine].text;
            const QString text = LineText(bytes);
            const QString keyName = BlankTrimmed(text.left(text.indexOf(u'=')));
            bytes = LineBytes(keyName + u'=' + ValueText(value), cp1252 || IsCp1252Line(bytes));
            return;
        }
        const QByteArray keyLine = LineBytes(key + u'=' + ValueText(value), cp1252);
        if (place.sectionLine >= 0) {
            Insert(std::max(place.sectionLine, place.lastKeyLine) + 1, keyLine);
            return;
        }
        Insert(m_lines.size(), (u'[' + section + u']').toUtf8());
        Insert(m_lines.size(), keyLine);
    }

private:
    struct Place
    {
        qsizetype sectionLine = -1;
        qsizetype keyLine = -1;
        qsizetype lastKeyLine = -1;
    };

    QStringConverter::Encoding Utf16Encoding() const
    {
        return m_encoding == FileEncoding::Utf16BigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE;
    }

    // The first section of that name, and in it the first key of that name.
    Place Find(const QString &section, const QString &key) const
    {
        Place place;
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            const QString text = LineText(m_lines[i].text);
            if (const auto name = SectionNameOf(text)) {
                if (place.sectionLine >= 0)
                    break;
                if (SameName(*name, section))
                    place.sectionLine = i;
                continue;
            }
            const auto name = KeyNameOf(text);
            if (place.sectionLine < 0 || !name)
                continue;
            place.lastKeyLine = i;
            if (place.keyLine < 0 && SameName(*name, key))
                place.keyLine = i;
        }
        return place;
    }

    QByteArray LineEnding() const
    {
        return m_lines.isEmpty() || m_lines.first().ending.isEmpty() ? QByteArray("\n") : m_lines.first().ending;
    }

    void Insert(qsizetype index, const QByteArray &text)
    {
        const QByteArray ending = LineEnding();
        if (index > 0 && m_lines[index - 1].ending.isEmpty())
            m_lines[index - 1].ending = ending;
        m_lines.insert(index, Line{text, ending});
    }

    FileEncoding m_encoding = FileEncoding::Bytes;
    QByteArray m_prefix;
    QList<Line> m_lines;
};

// Trailing blanks of a default are dropped, as the profile reader does.
QString WithoutTrailingBlanks(const QString &text)
{
    qsizetype length = text.size();
    while (length > 0 && text.at(length - 1) == u' ')
        --length;
    return text.left(length);
}

[[noreturn]] void ThrowUnableToWrite(const QString &fileName)
{
    throw EIniFileException(QStringLiteral("Unable to write to %1").arg(fileName));
}

// A file that exists but cannot be read must not be replaced by what little
// a write knows of it.
std::optional<QByteArray> ReadContents(const QString &fileName)
{
    QFile file(fileName);
    if (!file.exists())
        return QByteArray();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Through a file beside the target that replaces it only when complete, so a
// crash never leaves half a file; QSaveFile keeps the old file's permissions.
bool ReplaceContents(const QString &fileName, const QByteArray &bytes)
{
    const QFileInfo info(fileName);
    if (info.exists() && !info.isWritable())
        return false;
    QSaveFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

IniFile::IniFile(const QString &fileName) : m_fileName(fileName) {}

IniFile::~IniFile() = default;

QString IniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const QString fallback = WithoutTrailingBlanks(defaultValue);
    const auto contents = ReadContents(m_fileName);
    if (!contents)
        return fallback;
    return ProfileText(*contents).Value(BlankTrimmed(section), BlankTrimmed(key)).value_or(fallback);
}

int IniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    QString text = ReadString(section, key, QString());
    if (text.size() > 2 && text.startsWith(u'0') && (text.at(1) == u'x' || text.at(1) == u'X'))
        text = u'$' + text.mid(2);
    return StrToIntDef(text, defaultValue);
}

bool IniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    Write(section, key, value, false);
}

void IniFile::WriteCp1252String(const QString &section, const QString &key, const QString &value)
{
    Write(section, key, value, true);
}

void IniFile::Write(const QString &section, const QString &key, const QString &value, bool cp1252)
{
    // A line break would end the line early and plant whatever follows as a
    // line of its own.
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value))
        ThrowUnableToWrite(m_fileName);
    const auto contents = ReadContents(m_fileName);
    if (!contents)
        ThrowUnableToWrite(m_fileName);
    ProfileText text(*contents);
    text.SetValue(BlankTrimmed(section), BlankTrimmed(key), value, cp1252);
    if (!ReplaceContents(m_fileName, text.Bytes()))
        ThrowUnableToWrite(m_fileName);
}

void IniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteInteger(section, key, value ? 1 : 0);
}

QString IniFile::InFolder(const QString &folder, const QString &name)
{
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QString match = name;
    if (!names.contains(name)) {
        for (const QString &candidate : names) {
            if (SameName(candidate, name)) {
                match = candidate;
                break;
            }
        }
    }
    return folder + u'/' + match;
}

std::optional<QByteArray> ToCp1252(const QString &text)
{
    return Cp1252Bytes(text);
}

QString FromCp1252(const QByteArray &bytes)
{
    return Cp1252Text(bytes);
}
