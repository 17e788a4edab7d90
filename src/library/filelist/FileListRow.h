#pragma once

#include "platform/ui/sysutils/SysUtils.h"

#include <QString>
#include <QStringList>

// Texts of a file-list row, for every writer of rows: the folder scan, a new
// snapshot, a recording while it runs and once it stops.

// Whole seconds as hours, minutes and seconds, two digits at least each, the
// hours unbounded: 360000 gives "100:00:00".
QString FormatDuration(int seconds);
// A duration in units of 100 ns as whole seconds, the remainder dropped.
int DurationSeconds(qint64 duration);

// Bytes as megabytes with two decimals ("1.00" for 1048576 bytes).
QString MegabytesText(qint64 bytes);
QString ImageSizeText(qint64 bytes);                  // "1.00 MB"
QString VideoSizeText(qint64 bytes, int seconds);     // "1.00 MB - 00:01:15"
// While recording: kilobytes written so far and the title clock's text.
QString RecordingSizeText(qint64 kilobytes, const QString &clock);

// The last three characters of the path, upper-cased ("JPG", "AVI").
QString ExtensionText(const QString &path);
QString PictureTypeText(int width, int height, const QString &path); // "640 x 480 JPG"

// The file's last-write time in local time, in the two-second steps of a file
// date, and its text; the size in bytes (0 when it cannot be read).
TDateTime FileDate(const QString &path);
QString FileDateText(const QString &path);
QString FileDateText(const FileStatus &file);
qint64 FileSizeInBytes(const QString &path);

struct FileCounts
{
    int images = 0;
    int videos = 0;
};
// Rows count by the last three letters of their captions, in any case.
enum CaptionKind { ImageCaption = 0, VideoCaption = 1, CaptionKinds = 2 };
int CaptionKindOf(const QString &caption); // a CaptionKind, -1 for neither
FileCounts CountFileKinds(const QStringList &captions);
QString FileCountsText(const FileCounts &counts); // "3 Images, 1 Videos"

// The listed files of a save folder, by name: pictures ("*.jpg" then "*.bmp")
// and videos ("*.avi" then "*.wmv"), each pattern in the order the file system
// gives. Extensions match in any letter case; hidden files, folders and
// anything that is not a plain file are left out.
struct SaveFolderListing
{
    QStringList images;
    QStringList videos;
};
SaveFolderListing ListSaveFolder(const QString &folder);
// The same from the names alone: what is not a plain file is still in it, to
// be left out by whoever looks at the file next.
SaveFolderListing ListSaveFolderNames(const QString &folder);
