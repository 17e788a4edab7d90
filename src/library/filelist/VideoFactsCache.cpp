/*
 * Keeps one save folder's video facts in one file: a magic line, a SHA-1 checksum of the payload,
 * then a QDataStream payload holding the folder's absolute path, an entry count, and each name
 * with its stamp and facts. Load accepts the file whole or not at all, so any open, size, magic,
 * checksum, parse or folder mismatch gives an empty cache. Find answers only when the stored stamp
 * equals the caller's. Keep adds or replaces an entry, and Save rewrites the whole file.
 */
#include "library/filelist/VideoFactsCache.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QByteArray kMagic("Pelorin video facts 1\n");
constexpr QCryptographicHash::Algorithm kChecksum = QCryptographicHash::Sha1;
// A few hundred thousand videos; anything larger is not one of ours.
constexpr qint64 kMaxFileSize = qint64(32) << 20;

// Cleaned and made absolute, so "a/./b" and "a/b/" give the same string; FileFor's hash and Load's
// folder check both rely on this.
QString AbsoluteFolder(const QString &saveFolder)
{
    return QDir::cleanPath(QDir(saveFolder).absolutePath());
}

QDataStream &operator<<(QDataStream &stream, const FileStamp &stamp)
{
    return stream << stamp.size << stamp.modified << stamp.changed;
}

QDataStream &operator>>(QDataStream &stream, FileStamp &stamp)
{
    return stream >> stamp.size >> stamp.modified >> stamp.changed;
}

QDataStream &operator<<(QDataStream &stream, const VideoFacts &facts)
{
    // Width and height are written as qint32, so the stored layout does not depend on the size of
    // int; operator>> reads them back the same way.
    return stream << facts.duration << qint32(facts.width) << qint32(facts.height);
}

QDataStream &operator>>(QDataStream &stream, VideoFacts &facts)
{
    qint32 width = 0;
    qint32 height = 0;
    stream >> facts.duration >> width >> height;
    facts.width = width;
    facts.height = height;
    return stream;
}

// The stored bytes: the magic, a checksum of the rest, then the rest.
std::optional<QByteArray> CheckedPayload(const QByteArray &bytes)
{
    // SHA-1 gives 20 bytes, so a file shorter than the magic plus 20 bytes is refused; an empty
    // payload still passes when its checksum matches.
    const qsizetype checksumSize = QCryptographicHash::hashLength(kChecksum);
    if (!bytes.startsWith(kMagic) || bytes.size() < kMagic.size() + checksumSize)
        return std::nullopt;
    const QByteArray checksum = bytes.mid(kMagic.size(), checksumSize);
    QByteArray payload = bytes.mid(kMagic.size() + checksumSize);
    if (QCryptographicHash::hash(payload, kChecksum) != checksum)
        return std::nullopt;
    return payload;
}

} // namespace

FileStamp FileStamp::Of(const FileStatus &file)
{
    return {file.size, file.modified, file.changed};
}

QString VideoFactsCache::FileFor(const QString &saveFolder)
{
    // The hex SHA-1 of the cleaned path is always 40 characters, so any folder path gives a usable
    // file name.
    const QByteArray name = QCryptographicHash::hash(AbsoluteFolder(saveFolder).toUtf8(), kChecksum).toHex();
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/pelorin/video-facts/") + QString::fromLatin1(name);
}

VideoFactsCache VideoFactsCache::Load(const QString &file, const QString &saveFolder)
{
    VideoFactsCache cache;
    QFile stored(file);
    // A file over the limit is refused before readAll, so it is never read into memory.
    if (!stored.open(QIODevice::ReadOnly) || stored.size() > kMaxFileSize)
        return cache;
    const std::optional<QByteArray> payload = CheckedPayload(stored.readAll());
    if (!payload)
        return cache;
    QDataStream stream(*payload);
    // The stream version is fixed to match Save, so QString and integer encodings agree whichever
    // Qt runs.
    stream.setVersion(QDataStream::Qt_6_0);
    QString folder;
    QHash<QString, Entry> entries;
    quint32 count = 0;
    stream >> folder >> count;
    // The loop stops at the first stream error; a count larger than the entries present leaves the
    // stream in error, and the check below then keeps nothing.
    for (quint32 index = 0; index < count && stream.status() == QDataStream::Ok; ++index) {
        QString name;
        Entry entry;
        stream >> name >> entry.stamp >> entry.facts;
        entries.insert(name, entry);
    }
    // Entries are taken only when every byte parsed with none left over and the file was written
    // for this folder. Under a duplicate name, the later entry wins.
    if (stream.status() == QDataStream::Ok && stream.atEnd() && folder == AbsoluteFolder(saveFolder))
        cache.m_entries = std::move(entries);
    return cache;
}

std::optional<VideoFacts> VideoFactsCache::Find(const QString &name, const FileStamp &stamp) const
{
    const auto found = m_entries.constFind(name);
    // Any change in size, modification time or change time is a miss, so the caller reads the
    // video again.
    if (found == m_entries.cend() || !(found->stamp == stamp))
        return std::nullopt;
    return found->facts;
}

void VideoFactsCache::Keep(const QString &name, const FileStamp &stamp, const VideoFacts &facts)
{
    m_entries.insert(name, {stamp, facts});
}

bool VideoFactsCache::IsEmpty() const
{
    return m_entries.isEmpty();
}

bool VideoFactsCache::Save(const QString &file, const QString &saveFolder) const
{
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_0);
    stream << AbsoluteFolder(saveFolder) << quint32(m_entries.size());
    for (auto entry = m_entries.cbegin(); entry != m_entries.cend(); ++entry)
        stream << entry.key() << entry->stamp << entry->facts;

    // If the folders cannot be made, the open below fails and Save returns false.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile saved(file);
    if (!saved.open(QIODevice::WriteOnly))
        return false;
    saved.write(kMagic);
    saved.write(QCryptographicHash::hash(payload, kChecksum));
    saved.write(payload);
    // commit replaces the old file only when every write succeeded; otherwise the old file stays
    // and false is returned.
    return saved.commit();
}
