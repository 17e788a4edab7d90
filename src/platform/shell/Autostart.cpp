/*
 * Resolves the shell's special-folder numbers to XDG folders, builds a desktop entry's Exec value
 * and writes the entry. SpecialFolder joins BaseFolder and Below, so a base that cannot be
 * resolved gives "" all the way through rather than a path under the root. WriteDesktopEntry
 * passes every value through EscapedForKeyFile. Exec first goes through DesktopEntryExec's own
 * quoting and only then through that escaping.
 */
#include "platform/shell/Autostart.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr int kStartup = 7;
constexpr int kDesktopDirectory = 16;
constexpr int kPrograms = 2;
constexpr int kStartMenu = 11;

// An XDG base folder: the variable when it holds an absolute path, else the
// fallback under HOME; "" when neither is there.
QString BaseFolder(const char *variable, const QString &fallbackUnderHome)
{
    // An empty or relative value falls through to the fallback under HOME.
    const QString set = qEnvironmentVariable(variable);
    if (QDir::isAbsolutePath(set))
        return QDir::cleanPath(set);
    const QString home = qEnvironmentVariable("HOME");
    if (!QDir::isAbsolutePath(home))
        return QString();
    return QDir::cleanPath(home + u'/' + fallbackUnderHome);
}

QString Below(const QString &folder, const QString &name)
{
    // Keeps an unresolved base empty, so it never becomes "/autostart".
    return folder.isEmpty() ? QString() : folder + u'/' + name;
}

// The key-file level: a backslash and the control characters a line cannot hold.
QString EscapedForKeyFile(const QString &value)
{
    QString escaped;
    // Example: a\b becomes a\\b, and a line break becomes the two characters \n.
    for (const QChar character : value) {
        switch (character.unicode()) {
        case u'\\': escaped += QStringLiteral("\\\\"); break;
        case u'\n': escaped += QStringLiteral("\\n"); break;
        case u'\t': escaped += QStringLiteral("\\t"); break;
        case u'\r': escaped += QStringLiteral("\\r"); break;
        default: escaped += character;
        }
    }
    return escaped;
}

} // namespace

QString SpecialFolder(int folderNumber)
{
    switch (folderNumber) {
    case kStartup:
        return Below(BaseFolder("XDG_CONFIG_HOME", QStringLiteral(".config")), QStringLiteral("autostart"));
    case kDesktopDirectory:
        // The fallback is empty, so this is HOME itself, cleaned, or "" when HOME is not an
        // absolute path.
        return Below(BaseFolder("HOME", QString()), QStringLiteral("Desktop"));
    case kPrograms:
    case kStartMenu:
        return Below(BaseFolder("XDG_DATA_HOME", QStringLiteral(".local/share")), QStringLiteral("applications"));
    default:
        return QString();
    }
}

QString DesktopEntryExec(const QString &program)
{
    QString quoted;
    for (const QChar character : program) {
        // These four characters are backslash-escaped inside the double quotes that
        // DesktopEntryExec adds.
        if (character == u'"' || character == u'`' || character == u'$' || character == u'\\')
            quoted += u'\\';
        quoted += character;
    }
    // A field code starts with %; a literal one is doubled.
    quoted.replace(u'%', QStringLiteral("%%"));
    return EscapedForKeyFile(u'"' + quoted + u'"');
}

QString StartCommand(const QString &program)
{
    const QFileInfo programFile(program);
    // Example: /usr/lib/pelorin/pelorin gives /usr/lib/pelorin/../../bin/pelorin, cleaned to
    // /usr/bin/pelorin.
    const QString command = QDir::cleanPath(programFile.absolutePath() + QStringLiteral("/../../bin/") + programFile.fileName());
    const QString real = programFile.canonicalFilePath();
    // The bin command is returned only when it resolves to the very file the program is. real is
    // empty for a program that does not exist, which keeps the program.
    if (command != programFile.absoluteFilePath() && !real.isEmpty() && QFileInfo(command).canonicalFilePath() == real)
        return command;
    return program;
}

bool WriteDesktopEntry(const QString &entryPath, const QString &name, const QString &comment,
                       const QString &program, const QString &icon)
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(QFileInfo(entryPath).absolutePath()))
        return false;
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nComment=%2\nExec=%3\nIcon=%4\n")
                             .arg(EscapedForKeyFile(name), EscapedForKeyFile(comment), DesktopEntryExec(program),
                                  EscapedForKeyFile(icon));
    const QByteArray bytes = text.toUtf8();
    QSaveFile file(entryPath);
    // A failed open or short write skips commit, so any existing entry stays as it was.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}
