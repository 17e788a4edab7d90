#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

#include <optional>

namespace {

constexpr qsizetype LongestValue = 2047;
const QByteArray ByteOrderMark("\xEF\xBB\xBF");

struct Line
{
    QByteArray text;
    QByteArray ending;
};

bool SameName(const QString &first, const QString &second)
{
    return first.compare(second, Qt::CaseInsensitive) == 0;
}

bool IsCommentOrBlank(const QByteArray &trimmed)
{
    return trimmed.isEmpty() || trimmed.startsWith(';');
}

std::optional<QString> SectionNameOf(const QByteArray &text)
{
    const QByteArray trimmed = text.trimmed();
    const qsizetype close = trimmed.lastIndexOf(']');
    if (!trimmed.startsWith('[') || close < 0)
        return std::nullopt;
    return QString::fromUtf8(trimmed.mid(1, close - 1)).trimmed();
}

std::optional<QString> KeyNameOf(const QByteArray &text)
{
    const QByteArray trimmed = text.trimmed();
    const qsizetype equals = trimmed.indexOf('=');
    if (IsCommentOrBlank(trimmed) || equals < 0)
        return std::nullopt;
    return QString::fromUtf8(trimmed.left(equals)).trimmed();
}

// Outer blanks go, then one pair of matching quotes around the whole value.
QString Unwrapped(const QString &value)
{
    const QString trimmed = value.trimmed();
    const bool quoted = trimmed.size() >= 2 && (trimmed.front() == u'"' || trimmed.front() == u'\'')
                        && trimmed.back() == trimmed.front();
    return quoted ? trimmed.mid(1, trimmed.size() - 2) : trimmed;
}

QString ValueOf(const QByteArray &text)
{
    const QString value = Unwrapped(QString::fromUtf8(text.mid(text.indexOf('=') + 1)));
    qsizetype length = std::min(value.size(), LongestValue);
    if (length < value.size() && value.at(length - 1).isHighSurrogate())
        --length;
    return value.left(length);
}

// Quotes a value that the reader would otherwise trim or unwrap, so that it
// reads back as written.
QByteArray ValueText(const QString &value)
{
    const QByteArray text = value.toUtf8();
    return Unwrapped(value) == value ? text : '"' + text + '"';
}

bool HasLineBreak(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

QList<Line> SplitLines(const QByteArray &bytes)
{
    QList<Line> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        Line line;
        if (end < 0) {
            line.text = bytes.mid(start);
            end = bytes.size();
        } else {
            line.text = bytes.mid(start, end - start);
            line.ending = "\n";
        }
        if (line.text.endsWith('\r')) {
            line.text.chop(1);
            line.ending.prepend('\r');
        }
        lines.append(line);
        start = end + 1;
    }
    return lines;
}

// The lines of a profile file; every line not touched by a write keeps its
// bytes.
class ProfileText
{
public:
    explicit ProfileText(QByteArray bytes)
    {
        if (bytes.startsWith(ByteOrderMark)) {
            m_prefix = ByteOrderMark;
            bytes.remove(0, ByteOrderMark.size());
        }
        m_lines = SplitLines(bytes);
    }

    QByteArray Bytes() const
    {
        QByteArray bytes = m_prefix;
        for (const Line &line : m_lines)
            bytes += line.text + line.ending;
        return bytes;
    }

    std::optional<QString> Value(const QString &section, const QString &key) const
    {
        const Place place = Find(section, key);
        if (place.keyLine < 0)
            return std::nullopt;
        return ValueOf(m_lines[place.keyLine].text);
    }

    void SetValue(const QString &section, const QString &key, const QString &value)
    {
        const Place place = Find(section, key);
        if (place.keyLine >= 0) {
            QByteArray &text = m_lines[place.keyLine].text;
            text = text.left(text.indexOf('=')).trimmed() + '=' + ValueText(value);
            return;
        }
        const QByteArray keyLine = key.toUtf8() + '=' + ValueText(value);
        if (place.sectionLine >= 0) {
            Insert(std::max(place.sectionLine, place.lastKeyLine) + 1, keyLine);
            return;
        }
        Insert(m_lines.size(), '[' + section.toUtf8() + ']');
        Insert(m_lines.size(), keyLine);
    }

private:
    struct Place
    {
        qsizetype sectionLine = -1;
        qsizetype keyLine = -1;
        qsizetype lastKeyLine = -1;
    };

    // The first section of that name, and in it the first key of that name.
    Place Find(const QString &section, const QString &key) const
    {
        Place place;
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            const QByteArray &text = m_lines[i].text;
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

    QByteArray m_prefix;
    QList<Line> m_lines;
};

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
    const auto contents = ReadContents(m_fileName);
    if (!contents)
        return defaultValue;
    return ProfileText(*contents).Value(section, key).value_or(defaultValue);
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
    // A line break would end the line early and plant whatever follows as a
    // line of its own.
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value))
        ThrowUnableToWrite(m_fileName);
    const auto contents = ReadContents(m_fileName);
    if (!contents)
        ThrowUnableToWrite(m_fileName);
    ProfileText text(*contents);
    text.SetValue(section, key, value);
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
