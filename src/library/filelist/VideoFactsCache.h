#pragma once

#include "platform/ui/sysutils/SysUtils.h"

#include <QHash>
#include <QString>

#include <optional>

// The facts of a save folder's videos as a scan last read them, kept in the
// user's cache folder so that a start need not open every video again. Only a
// cache: a file that is missing, damaged or written for another folder is an
// empty cache, and a video whose file changed is read again.

struct VideoFacts
{
    qint64 duration = 0; // 100-nanosecond units
    int width = 0;
    int height = 0;

    bool operator==(const VideoFacts &) const = default;
};

// What tells a file from the one that was there before: a re-recording, a
// copy over it or an edit that puts back the old modification time each
// change one of these.
struct FileStamp
{
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds since the epoch
    qint64 changed = 0;  // the inode's change time, which no tool can set back

    static FileStamp Of(const FileStatus &file);
    bool operator==(const FileStamp &) const = default;
};

class VideoFactsCache
{
public:
    // Where the facts of the videos in saveFolder are kept: a file named after
    // the folder's path in "pelorin/video-facts" under the user's cache folder.
    static QString FileFor(const QString &saveFolder);
    static VideoFactsCache Load(const QString &file, const QString &saveFolder);

    std::optional<VideoFacts> Find(const QString &name, const FileStamp &stamp) const;
    void Keep(const QString &name, const FileStamp &stamp, const VideoFacts &facts);
    bool IsEmpty() const;

    // Through a temporary file and a rename, making the folders; false when
    // it could not be written.
    bool Save(const QString &file, const QString &saveFolder) const;

    bool operator==(const VideoFactsCache &) const = default;

private:
    struct Entry
    {
        FileStamp stamp;
        VideoFacts facts;
        bool operator==(const Entry &) const = default;
    };
    QHash<QString, Entry> m_entries;
};
