#pragma once

#include <QString>

// Starting the program with the session: a desktop entry in the session's
// autostart folder, and the folders of the desktop that stand in for the
// shell's special folders.

// The folder of the shell's special folder number (7 the startup folder, 16 the
// desktop, 2 and 11 the program menu); "" for a number with no folder on disk
// here (the recycle bin, control panel, computer, network, send-to) and when
// the folder cannot be resolved (neither XDG_CONFIG_HOME nor HOME set).
QString SpecialFolder(int folderNumber);

// The Exec value that starts exactly that program, with no arguments, quoted
// as the Desktop Entry specification asks.
QString DesktopEntryExec(const QString &program);

// The command that starts the program: for an installed program
// (<prefix>/lib/pelorin/pelorin) the <prefix>/bin command of the same name when
// that leads to it, else the program itself.
QString StartCommand(const QString &program);

// Writes an application entry (Type, Name, Comment, Exec, Icon) at entryPath,
// making its folder; the file is replaced only when complete. False when it
// could not be written.
bool WriteDesktopEntry(const QString &entryPath, const QString &name, const QString &comment,
                       const QString &program, const QString &icon);
