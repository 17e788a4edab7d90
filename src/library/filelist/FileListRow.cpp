/*
 * Turns the facts of a file into the texts of a file-list row, and lists the pictures and videos
 * of a save folder. Sizes, durations and dates each have one formatter. ListSaveFolderNames picks
 * names by extension, and ListSaveFolder then drops each name whose status is not a plain file.
 */
#include "library/filelist/FileListRow.h"

namespace {

QString TwoDigits(int number)
{
    // Pads only single digits: 7 gives "07", and 123 stays "123".
    return number < 10 ? QStringLiteral("0") + QString::number(number) : QString::number(number);
}

// Durations come in 100 ns units, so ten million of them make one second.
constexpr qint64 kTicksPerSecond = 10000000;

QStringList NamesWithExtension(const QStringList &names, QLatin1String extension)
{
    QStringList matching;
    for (const QString &name : names)
        if (name.endsWith(extension, Qt::CaseInsensitive))
            matching << name;
    return matching;
}

} // namespace

QString FormatDuration(int seconds)
{
    // For 3725 seconds: 3725 / 3600 = 1 hour, 125 / 60 = 2 minutes and 5 seconds remain, giving
    // "01:02:05".
    return TwoDigits(seconds / 3600) + QLatin1Char(':') + TwoDigits(seconds % 3600 / 60) + QLatin1Char(':')
        + TwoDigits(seconds % 60);
}

int DurationSeconds(qint64 duration)
{
    // Integer division truncates, so 25,000,000 units give 2 seconds.
    return int(duration / kTicksPerSecond);
}

QString MegabytesText(qint64 bytes)
{
    // Divided by 1024 twice, so 1572864 bytes give "1.50".
    return FormatFloat(QStringLiteral("0.00"), double(bytes) * (1.0 / 1024) * (1.0 / 1024));
}

QString ImageSizeText(qint64 bytes)
{
    return MegabytesText(bytes) + QStringLiteral(" MB");
}

QString VideoSizeText(qint64 bytes, int seconds)
{
    return MegabytesText(bytes) + QStringLiteral(" MB - ") + FormatDuration(seconds);
}

QString RecordingSizeText(qint64 kilobytes, const QString &clock)
{
    // The input is already in kilobytes, so one division suffices: 2560 gives "2.50 MB - "
    // followed by the clock.
    return FormatFloat(QStringLiteral("0.00"), double(kilobytes) / 1024) + QStringLiteral(" MB - ") + clock;
}

QString ExtensionText(const QString &path)
{
    return path.right(3).toUpper();
}

QString PictureTypeText(int width, int height, const QString &path)
{
    return QStringLiteral("%1 x %2 %3").arg(width).arg(height).arg(ExtensionText(path));
}

TDateTime FileDate(const QString &path)
{
    const std::optional<FileStatus> file = ReadFileStatus(path);
    // A file whose status cannot be read gets the date 0.
    return file ? FileDateToDateTime(file->modified) : 0;
}

QString FileDateText(const QString &path)
{
    return DateTimeText(FileDate(path));
}

QString FileDateText(const FileStatus &file)
{
    return DateTimeText(FileDateToDateTime(file.modified));
}

qint64 FileSizeInBytes(const QString &path)
{
    const std::optional<FileStatus> file = ReadFileStatus(path);
    return file ? file->size : 0;
}

int CaptionKindOf(const QString &caption)
{
    // Only the last three characters count, lower-cased, so "a.JPG" is a picture and "a.jpeg" is
    // neither kind.
    const QString kind = caption.right(3).toLower();
    if (kind == QLatin1String("jpg") || kind == QLatin1String("bmp"))
        return ImageCaption;
    if (kind == QLatin1String("avi") || kind == QLatin1String("wmv"))
        return VideoCaption;
    return -1;
}

FileCounts CountFileKinds(const QStringList &captions)
{
    FileCounts counts;
    for (const QString &caption : captions) {
        const int kind = CaptionKindOf(caption);
        if (kind == ImageCaption)
            ++counts.images;
        else if (kind == VideoCaption)
            ++counts.videos;
    }
    return counts;
}

QString FileCountsText(const FileCounts &counts)
{
    return QStringLiteral("%1 Images, %2 Videos").arg(counts.images).arg(counts.videos);
}

SaveFolderListing ListSaveFolder(const QString &folder)
{
    SaveFolderListing listing = ListSaveFolderNames(folder);
    // Links are followed: no folders, no broken links, no sockets or devices.
    const auto isPlainFile = [&](const QString &name) {
        // Each name is looked up again, so a file removed since it was listed also drops out.
        const std::optional<FileStatus> file = ReadFileStatus(folder + QLatin1Char('/') + name);
        return file && file->isFile;
    };
    for (QStringList *names : {&listing.images, &listing.videos})
        names->removeIf([&](const QString &name) { return !isPlainFile(name); });
    return listing;
}

SaveFolderListing ListSaveFolderNames(const QString &folder)
{
    QStringList names = ReadFolderNames(folder);
    // Hidden names, those starting with a dot, never reach the extension patterns.
    names.removeIf([](const QString &name) { return name.startsWith(QLatin1Char('.')); });
    SaveFolderListing listing;
    // Each pattern keeps the folder's order. A name ends in only one extension, so no name appears
    // twice.
    listing.images = NamesWithExtension(names, QLatin1String(".jpg")) + NamesWithExtension(names, QLatin1String(".bmp"));
    listing.videos = NamesWithExtension(names, QLatin1String(".avi")) + NamesWithExtension(names, QLatin1String(".wmv"));
    return listing;
}
