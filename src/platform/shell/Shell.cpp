#include "platform/shell/Shell.h"
#include "platform/shell/StandIn.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QStringList>

namespace {

struct ShellStandIn { using Function = ShellRecorder; };

bool IsLink(const QString &text)
{
    static const QStringList schemes{QStringLiteral("mailto:"), QStringLiteral("http:"), QStringLiteral("https:"),
                                     QStringLiteral("file:")};
    for (const QString &scheme : schemes) {
        if (text.startsWith(scheme, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

bool ShellOpen(const QString &pathOrLink)
{
    if (IsLink(pathOrLink))
        return ShellOpenUrl(QUrl(pathOrLink, QUrl::TolerantMode));
    return ShellOpenUrl(QUrl::fromLocalFile(QFileInfo(pathOrLink).absoluteFilePath()));
}

bool ShellOpenUrl(const QUrl &url)
{
    if (StandIn<ShellStandIn>())
        return StandIn<ShellStandIn>()(url);
    return QDesktopServices::openUrl(url);
}

void SetShellRecorder(ShellRecorder recorder)
{
    StandIn<ShellStandIn>() = std::move(recorder);
}
