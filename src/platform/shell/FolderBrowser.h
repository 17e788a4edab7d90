#pragma once

#include <QString>

#include <functional>

class QWidget;

// The folder browser: a modal folder dialog with the title, opening at the
// folder given, able to make a new folder. Returns the chosen folder, or ""
// when it was cancelled.
QString BrowseForFolder(QWidget *owner, const QString &title, const QString &startFolder);

// Tests install a responder that answers in place of the dialog (empty: the dialog again).
using FolderBrowserResponder = std::function<QString(const QString &title, const QString &startFolder)>;
void SetFolderBrowserResponder(FolderBrowserResponder responder);
