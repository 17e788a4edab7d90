#include "platform/shell/Trash.h"
#include "platform/shell/StandIn.h"
#include "platform/GstHandles.h"

#include "platform/ui/sysutils/SysUtils.h"

#include <QFile>
#include <QRandomGenerator>

#include <gio/gio.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct TrashStandIn { using Function = TrashRecorder; };

struct GObjectRelease
{
    void operator()(gpointer object) const { g_object_unref(object); }
};

// GLib writes "<name>.trashinfo" through a temporary name 7 bytes longer and
// numbers a name the trash holds already ("<name>.2"; room is left for four
// digits): a longer name leaves the file in the trash with an empty info
// file, or refuses it.
constexpr qsizetype kLongestNameGioRecords = NAME_MAX - qsizetype(sizeof ".trashinfo" - 1) - 7 - 5;
// A longer name goes to the trash under a short one of its own: this much of
// its start, a random number, and its extension.
constexpr qsizetype kShortNameStemBytes = 100;
constexpr qsizetype kLongestKeptExtension = 16;
constexpr int kShortNameAttempts = 8;

TrashResult Refusal(QString reason)
{
    return {TrashResult::Outcome::Refused, std::move(reason)};
}

TrashResult RefusalForErrno()
{
    return Refusal(QString::fromLocal8Bit(std::strerror(errno)));
}

QString RefusalReason(const GError &error)
{
    if (g_error_matches(&error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED))
        return QStringLiteral("The drive that holds the file has no trash, and none can be made there.");
    return QString::fromUtf8(error.message);
}

// GIO writes the origin escaped as the trash's readers expect it, and on
// another drive uses or makes that drive's own trash.
TrashResult GioTrash(const QByteArray &path)
{
    const std::unique_ptr<GFile, GObjectRelease> file(g_file_new_for_path(path.constData()));
    GError *error = nullptr;
    if (g_file_trash(file.get(), nullptr, &error))
        return {TrashResult::Outcome::Moved, QString()};
    const GErrorPtr failure(error);
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND))
        return {TrashResult::Outcome::Missing, QString()};
    return Refusal(RefusalReason(*error));
}

bool RenameWithoutReplacing(const QByteArray &from, const QByteArray &to)
{
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0;
}

QByteArray ShortTrashName(const QByteArray &name)
{
    const qsizetype dot = name.lastIndexOf('.');
    const QByteArray extension =
        dot > 0 && name.size() - dot <= kLongestKeptExtension ? name.mid(dot) : QByteArray();
    qsizetype stemBytes = std::min(name.size() - extension.size(), kShortNameStemBytes);
    while (stemBytes > 0 && (uchar(name[stemBytes]) & 0xC0) == 0x80) // not inside a UTF-8 character
        --stemBytes;
    return name.left(stemBytes) + '~' + QByteArray::number(QRandomGenerator::global()->generate(), 16) + extension;
}

QByteArray FolderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash > 0 ? path.left(slash) : QByteArray("/");
}

QByteArray Joined(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// The folder where the drive that holds the folder is mounted.
QByteArray TopOfDrive(const QByteArray &folder, dev_t device)
{
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.constData(), nullptr), std::free);
    QByteArray top = real ? QByteArray(real.get()) : folder;
    while (top != "/") {
        const QByteArray parent = FolderOf(top);
        struct stat status = {};
        if (::stat(parent.constData(), &status) != 0 || status.st_dev != device)
            break;
        top = parent;
    }
    return top;
}

// The trash folders a file of that folder and drive can have gone to.
QList<QByteArray> TrashFolders(const QByteArray &folder, dev_t device)
{
    const QByteArray top = TopOfDrive(folder, device);
    const QByteArray user = QByteArray::number(::getuid());
    return {Joined(g_get_user_data_dir(), "Trash"), Joined(top, ".Trash/" + user), Joined(top, ".Trash-" + user)};
}

struct TrashEntry
{
    QByteArray file;
    QByteArray info;
};

bool SameFile(const QByteArray &path, const struct stat &identity)
{
    struct stat status = {};
    return ::lstat(path.constData(), &status) == 0 && status.st_dev == identity.st_dev
        && status.st_ino == identity.st_ino;
}

// The trash took the file under its name, or numbered it when the name was
// taken; the file itself tells which entry is its own.
std::optional<TrashEntry> FindTrashEntry(const QByteArray &folder, const QByteArray &name, const struct stat &identity)
{
    for (const QByteArray &trash : TrashFolders(folder, identity.st_dev)) {
        const QByteArray files = Joined(trash, "files");
        const std::unique_ptr<DIR, int (*)(DIR *)> listing(::opendir(files.constData()), ::closedir);
        if (!listing)
            continue;
        while (const dirent *item = ::readdir(listing.get())) {
            const QByteArray entry(item->d_name);
            if (entry.startsWith(name) && SameFile(Joined(files, entry), identity))
                return TrashEntry{Joined(files, entry), Joined(trash, "info/" + entry + ".trashinfo")};
        }
    }
    return std::nullopt;
}

QByteArray Escaped(const QByteArray &name)
{
    const std::unique_ptr<char, decltype(&g_free)> escaped(g_uri_escape_string(name.constData(), nullptr, FALSE),
                                                           g_free);
    return QByteArray(escaped.get());
}

bool WriteWhole(const QByteArray &path, const QByteArray &bytes)
{
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    const bool written = ::write(descriptor, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(descriptor) == 0 && written;
}

// The info file gives the trash's own name for the file; the name it had goes
// in its place, with the folder as the info file gives it.
bool RecordOriginalName(const QByteArray &infoPath, const QByteArray &name)
{
    QFile file;
    if (!OpenForReading(file, FileNameFromBytes(infoPath)))
        return false;
    QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    bool recorded = false;
    for (QByteArray &line : lines) {
        if (!line.startsWith("Path="))
            continue;
        const qsizetype slash = line.lastIndexOf('/');
        line = line.left(slash >= 0 ? slash + 1 : qsizetype(sizeof "Path=" - 1)) + Escaped(name);
        recorded = true;
    }
    const QByteArray temporary = infoPath + ".new";
    if (!recorded || !WriteWhole(temporary, lines.join('\n')))
        return false;
    if (::rename(temporary.constData(), infoPath.constData()) == 0)
        return true;
    ::unlink(temporary.constData());
    return false;
}

// The file, moved to a short name of its own beside it; empty, with errno
// set, when it could not be.
QByteArray RenameToShortName(const QByteArray &folder, const QByteArray &name)
{
    for (int attempt = 0; attempt < kShortNameAttempts; ++attempt) {
        const QByteArray shortName = ShortTrashName(name);
        if (RenameWithoutReplacing(Joined(folder, name), Joined(folder, shortName)))
            return shortName;
        if (errno != EEXIST)
            break;
    }
    return {};
}

// The file, in the trash under its short name, gets its own name in its info
// file, or leaves the trash again for its own name.
TrashResult RecordNameOrPutBack(const QByteArray &folder, const QByteArray &name, const QByteArray &shortName,
                                const struct stat &identity)
{
    const std::optional<TrashEntry> entry = FindTrashEntry(folder, shortName, identity);
    if (entry && RecordOriginalName(entry->info, name))
        return {TrashResult::Outcome::Moved, QString()};
    if (!entry || !RenameWithoutReplacing(entry->file, Joined(folder, name)))
        return Refusal(QStringLiteral("The trash took the file as \"%1\" but cannot keep its name.")
                           .arg(FileNameFromBytes(shortName)));
    ::unlink(entry->info.constData());
    return Refusal(QStringLiteral("The trash cannot keep a name this long."));
}

// Moves the file to a short name beside it, trashes it under that name, and
// then gives the trash its whole name. Whatever fails on the way brings the
// file back to its own name.
TrashResult TrashUnderShortName(const QByteArray &path)
{
    struct stat identity = {};
    const QByteArray folder = FolderOf(path);
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    const QByteArray shortName = ::lstat(path.constData(), &identity) == 0 ? RenameToShortName(folder, name) : "";
    if (shortName.isEmpty())
        return errno == ENOENT ? TrashResult{TrashResult::Outcome::Missing, QString()} : RefusalForErrno();
    const TrashResult trashed = GioTrash(Joined(folder, shortName));
    if (trashed.outcome == TrashResult::Outcome::Moved)
        return RecordNameOrPutBack(folder, name, shortName, identity);
    if (trashed.outcome == TrashResult::Outcome::Missing || RenameWithoutReplacing(Joined(folder, shortName), path))
        return trashed;
    return Refusal(QStringLiteral("%1 The file could not get its name back: it is now named \"%2\".")
                       .arg(trashed.reason, FileNameFromBytes(shortName)));
}

} // namespace

TrashResult MoveToTrash(const QString &path)
{
    if (StandIn<TrashStandIn>())
        return StandIn<TrashStandIn>()(path);
    const QByteArray bytes = FileNameBytes(path);
    if (bytes.size() - bytes.lastIndexOf('/') - 1 > kLongestNameGioRecords)
        return TrashUnderShortName(bytes);
    return GioTrash(bytes);
}

void SetTrashRecorder(TrashRecorder recorder)
{
    StandIn<TrashStandIn>() = std::move(recorder);
}
