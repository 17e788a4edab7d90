#pragma once

#include <QString>

#include <cstdint>

class QAction;
class QObject;
class QToolButton;
class TImageList;
class TListView;
struct TListItem;

// Shows image `index` of the list on the button or menu item and keeps the
// index on the control, where other commands and tests read it back.
void SetControlImage(QToolButton *button, const TImageList *images, int index);
void SetControlImage(QAction *item, const TImageList *images, int index);
// The index last set, −1 when none was.
int ControlImage(const QObject *control);

// Makes the save folder when it is not there (one level; a failure shows later).
void MakeSaveFolder();
// A name is taken by anything there that is not a folder, a dangling link included.
bool NameTaken(const QString &path);
// The first free name SaveFolder + "/" + stem + number + extension at or above
// counter; when the first try was taken the counter ends one above the number chosen.
QString NextFreeName(const QString &stem, const QString &extension, std::int32_t &counter);

// Puts a new file's row at the top. A row of the same name can only be left
// from a file deleted outside the program, so the new row takes its place.
void InsertNewFileRow(TListView &list, const TListItem &row);
