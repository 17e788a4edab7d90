/*
 * Opens a path or a link with the desktop's default handler, unless a test has installed a
 * recorder, which then takes the URL in the desktop's place. Text that begins with a known scheme
 * goes through as a link. Any other text is made an absolute path and turned into a file URL.
 */
#include "platform/shell/Shell.h"
#include "platform/shell/StandIn.h"
#include "platform/ui/sysutils/SysUtils.h"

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

// A name that is no UTF-8 goes into the link as its own bytes, escaped.
QUrl LocalFileUrl(const QString &path)
{
    const QByteArray bytes = FileNameBytes(path);
    // When FileNameBytes gives the same bytes as UTF-8, Qt's own conversion serves. Otherwise the
    // raw bytes are percent-escaped, and "/" is kept as the separator.
    if (bytes == path.toUtf8())
        return QUrl::fromLocalFile(path);
    return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"));
}

} // namespace

bool ShellOpen(const QString &pathOrLink)
{
    if (IsLink(pathOrLink))
        return ShellOpenUrl(QUrl(pathOrLink, QUrl::TolerantMode));
    return ShellOpenUrl(LocalFileUrl(QFileInfo(pathOrLink).absoluteFilePath()));
}

bool ShellOpenUrl(const QUrl &url)
{
    // A non-empty recorder takes every URL, and its result is returned as the desktop's.
    if (StandIn<ShellStandIn>())
        return StandIn<ShellStandIn>()(url);
    return QDesktopServices::openUrl(url);
}

void SetShellRecorder(ShellRecorder recorder)
{
    StandIn<ShellStandIn>() = std::move(recorder);
}
