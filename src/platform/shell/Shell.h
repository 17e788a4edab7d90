#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Opens a file, a folder or a link ("mailto:", "https:") with the desktop's
// default application. Returns false when nothing could take it.
bool ShellOpen(const QString &pathOrLink);
bool ShellOpenUrl(const QUrl &url);

// Tests install a recorder in place of the desktop (empty: the desktop again).
using ShellRecorder = std::function<bool(const QUrl &)>;
void SetShellRecorder(ShellRecorder recorder);
