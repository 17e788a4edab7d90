#pragma once

#include <QString>

#include <optional>

class TListView;

// The caption of the list's selected row; nothing when no row is selected.
std::optional<QString> SelectedFileName(const TListView &list);

// A listed file's full path, formed anew from the current save folder.
QString SaveFolderPath(const QString &fileName);

// Whether the name is that of the file being recorded (names only, exact case).
bool IsRecordingFile(const QString &fileName);

// The recording guard: for the file being recorded shows "The file is
// recording." and answers true; otherwise answers false.
bool RefuseRecordingFile(const QString &fileName);
