/*
 * Creates, finds and deletes the program's autostart desktop entry in a folder resolved by number
 * through the platform's SpecialFolder. Creation uses kStartupFolder directly, while lookup and
 * deletion go by name through GetSpecialFolderPath and StartupShortcutPath. Both routes reach the
 * number 7, so they name the same file. When the folder cannot be resolved, nothing is written,
 * found or deleted.
 */
#include "settings/SettingUnit.h"

#include "platform/shell/Autostart.h"

#include <QFile>
#include <QLocale>

#include <array>
#include <utility>

namespace {

const QString kShortcutName = QStringLiteral("Pelorin.desktop");
const QString kShortcutComment = QStringLiteral("Capture Webcam video to avi, wmv files!");
// The name the install gives the program's icon in the desktop's icon theme.
const QString kIconName = QStringLiteral("pelorin");
// The number the table below gives both "CSIDL_STARTUP" and "STARTUP".
constexpr int kStartupFolder = 7;

const std::array<std::pair<const char *, int>, 10> kSpecialFolders = {{
    {"CSIDL_STARTUP", 7},
    {"DESKTOPDIRECTORY", 16},
    {"RECYCLE", 10},
    {"CONTROLS", 3},
    {"DRIVES", 17},
    {"PROGRAMS", 2},
    {"SENDTO", 9},
    {"STARTUP", 7},
    {"STARTMENU", 11},
    {"NETWORK", 18},
}};

} // namespace

void TSettingForm::CreateStartupShortcut(const QString &exePath)
{
    const QString folder = SpecialFolder(kStartupFolder);
    if (folder.isEmpty())
        return;
    WriteDesktopEntry(folder + u'/' + kShortcutName, QStringLiteral("Pelorin"), kShortcutComment,
                      StartCommand(exePath), kIconName);
}

// "" when the startup folder cannot be resolved: then no entry exists and
// nothing is deleted.
QString TSettingForm::StartupShortcutPath()
{
    const QString folder = GetSpecialFolderPath(QStringLiteral("CSIDL_STARTUP"));
    return folder.isEmpty() ? QString() : folder + u'/' + kShortcutName;
}

void TSettingForm::DeleteStartupShortcut()
{
    const QString path = StartupShortcutPath();
    if (!path.isEmpty())
        QFile::remove(path);
}

bool TSettingForm::StartupShortcutExists()
{
    const QString path = StartupShortcutPath();
    return !path.isEmpty() && QFile::exists(path);
}

QString TSettingForm::GetSpecialFolderPath(const QString &name)
{
    // Names match without regard to case: "startup" becomes "STARTUP" and resolves to 7, while a
    // name not in the table gives an empty path.
    const QString upper = QLocale().toUpper(name);
    for (const auto &[folderName, folderNumber] : kSpecialFolders) {
        if (upper == QLatin1String(folderName))
            return SpecialFolder(folderNumber);
    }
    return QString();
}
