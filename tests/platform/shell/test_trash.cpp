// Moving files to the trash in a home of the test's own: what the trash keeps
// of each name reads back as the file's path with GLib's own decoder, the file
// goes back there, and another drive's trash is used or its lack reported.

#include "platform/shell/Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <glib.h>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <unistd.h>

namespace {

void Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(), qPrintable(path));
}

QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The Path= value of a .trashinfo file as it stands, still escaped.
QByteArray EscapedOrigin(const QString &infoPath)
{
    for (const QByteArray &line : Read(infoPath).split('\n'))
        if (line.startsWith("Path="))
            return line.mid(5);
    return QByteArray();
}

QByteArray Unescaped(const QByteArray &escaped)
{
    char *decoded = g_uri_unescape_string(escaped.constData(), nullptr);
    const QByteArray bytes = decoded ? QByteArray(decoded) : QByteArray("(GLib refused it)");
    g_free(decoded);
    return bytes;
}

// The names in the trash whose info gives that origin, in the order of the
// info folder.
QStringList TrashEntriesOf(const QString &trash, const QByteArray &origin)
{
    QStringList entries;
    const QDir info(trash + QStringLiteral("/info"));
    for (const QString &file : info.entryList({QStringLiteral("*.trashinfo")}, QDir::Files))
        if (Unescaped(EscapedOrigin(info.filePath(file))) == origin)
            entries << file.chopped(int(qstrlen(".trashinfo")));
    return entries;
}

QString TrashEntryOf(const QString &trash, const QByteArray &origin)
{
    const QStringList entries = TrashEntriesOf(trash, origin);
    return entries.size() == 1 ? entries[0] : QString();
}

// A name of that many bytes in UTF-8, ending in ".jpg"; `filler` gives the
// characters before it, one or two bytes each.
QString NameOfBytes(int bytes, QChar filler = QLatin1Char('a'))
{
    QString name;
    while (name.toUtf8().size() + QString(filler).toUtf8().size() + 4 <= bytes)
        name += filler;
    while (name.toUtf8().size() + 4 < bytes)
        name.prepend(QLatin1Char('a'));
    return name + QStringLiteral(".jpg");
}

// Whether gio can list the trash here (it needs the desktop's trash backend).
bool GioReadsTheTrash()
{
    QProcess gio;
    gio.start(QStringLiteral("gio"), {QStringLiteral("trash"), QStringLiteral("--list")});
    return gio.waitForFinished() && gio.exitStatus() == QProcess::NormalExit && gio.exitCode() == 0;
}

// A small file system of its own, unmounted when done: a memory one (which
// GLib never gives a trash) or a disk image, which gets one on demand.
struct SmallDrive
{
    QString path;
    bool mounted = false;
    QString why;

    SmallDrive(const QString &where, const char *options) : path(where)
    {
        QDir().mkpath(path);
        mounted = mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, options) == 0;
        if (!mounted)
            why = QStringLiteral("no tmpfs can be mounted here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    }

    SmallDrive(const QString &where, const QString &image) : path(where)
    {
        QDir().mkpath(path);
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(1) << 20)) {
            why = QStringLiteral("no disk image can be written");
            return;
        }
        file.close();
        if (QProcess::execute(QStringLiteral("mkfs.ext2"), {QStringLiteral("-q"), QStringLiteral("-F"), image}) != 0)
            why = QStringLiteral("mkfs.ext2 (e2fsprogs) cannot make a file system here");
        else if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image, path})
                 != 0)
            why = QStringLiteral("no loop device can be mounted here");
        mounted = why.isEmpty();
    }

    ~SmallDrive()
    {
        if (mounted)
            umount(QFile::encodeName(path).constData());
    }
};

} // namespace

class TestTrash : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

    QString Trash() const { return m_home.filePath(QStringLiteral("data/Trash")); }

private Q_SLOTS:
    // GLib reads both once, at its first use of them.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("data"))));
    }

    void namesComeBackWhereTheyWere_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("keptInTheTrash"); // as the trash's own name for the file
        QTest::newRow("blank") << QStringLiteral("two words.jpg") << true;
        QTest::newRow("percent") << QStringLiteral("100%.jpg") << true;
        QTest::newRow("escape-like") << QStringLiteral("a%20b.jpg") << true;
        QTest::newRow("newline") << QStringLiteral("line\nbreak.jpg") << true;
        QTest::newRow("accents") << QStringLiteral("café é.jpg") << true;
        QTest::newRow("233 bytes") << NameOfBytes(233) << true;
        QTest::newRow("244 bytes") << NameOfBytes(244) << false;
        QTest::newRow("255 bytes of two-byte characters") << NameOfBytes(255, QChar(0xE9)) << false;
    }

    void namesComeBackWhereTheyWere()
    {
        QFETCH(QString, name);
        QFETCH(bool, keptInTheTrash);
        const QString folder = m_home.filePath(QStringLiteral("Saved clips"));
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + name;
        Write(path, name.toUtf8());

        const TrashResult result = MoveToTrash(path);

        QCOMPARE(int(result.outcome), int(TrashResult::Outcome::Moved));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
        const QString entry = TrashEntryOf(Trash(), QFile::encodeName(path));
        QVERIFY2(!entry.isEmpty(), "no info file gives the file's path");
        QCOMPARE(entry == name, keptInTheTrash);
        const QString info = Trash() + QStringLiteral("/info/") + entry + QStringLiteral(".trashinfo");
        const QByteArray escaped = EscapedOrigin(info);
        QVERIFY2(!escaped.contains(' ') && !escaped.contains('\n'), escaped.constData());

        if (GioReadsTheTrash()) {
            const QString uri = QStringLiteral("trash:///") + QString::fromUtf8(QUrl::toPercentEncoding(entry));
            QCOMPARE(
                QProcess::execute(QStringLiteral("gio"), {QStringLiteral("trash"), QStringLiteral("--restore"), uri}), 0);
        } else {
            // As a file manager puts it back: to the path the info gives.
            QVERIFY(QFile::rename(Trash() + QStringLiteral("/files/") + entry,
                                  QFile::decodeName(Unescaped(escaped))));
            QFile::remove(info);
        }
        QCOMPARE(Read(path), name.toUtf8());
        QVERIFY(QFile::remove(path));
    }

    // The trash numbers a name it holds already; a name near the longest
    // still leaves room for that.
    void sameNameTwiceKeepsBoth_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::newRow("233 bytes") << 233;
        QTest::newRow("238 bytes") << 238;
        QTest::newRow("244 bytes") << 244;
    }

    void sameNameTwiceKeepsBoth()
    {
        QFETCH(int, bytes);
        const QString path = m_home.filePath(QStringLiteral("Twice/") + NameOfBytes(bytes, QLatin1Char('t')));
        QDir().mkpath(QFileInfo(path).path());
        for (const QByteArray &content : {QByteArray("first"), QByteArray("second")}) {
            Write(path, content);
            QCOMPARE(int(MoveToTrash(path).outcome), int(TrashResult::Outcome::Moved));
        }

        const QStringList entries = TrashEntriesOf(Trash(), QFile::encodeName(path));
        QCOMPARE(entries.size(), 2);
        QSet<QByteArray> contents;
        for (const QString &entry : entries)
            contents << Read(Trash() + QStringLiteral("/files/") + entry);
        QCOMPARE(contents, (QSet<QByteArray>{"first", "second"}));
    }

    void anotherDriveUsesItsOwnTrash()
    {
        const SmallDrive drive(m_home.filePath(QStringLiteral("disk")), m_home.filePath(QStringLiteral("disk.img")));
        if (!drive.mounted)
            QSKIP(qPrintable(drive.why));
        const QString trash = drive.path + QStringLiteral("/.Trash-%1").arg(getuid());
        for (const QString &name : {QStringLiteral("Snapshot 1%.jpg"), NameOfBytes(244)}) {
            const QString path = drive.path + QLatin1Char('/') + name;
            Write(path, name.toUtf8());

            QCOMPARE(int(MoveToTrash(path).outcome), int(TrashResult::Outcome::Moved));

            // A drive's own trash gives the path from the drive's top.
            const QString entry = TrashEntryOf(trash, QFile::encodeName(name));
            QVERIFY2(!entry.isEmpty(), qPrintable(name));
            QCOMPARE(Read(trash + QStringLiteral("/files/") + entry), name.toUtf8());
            QVERIFY(!QFile::exists(path));
        }
    }

    // A drive in memory, as /tmp often is: no trash, so the file stays, under
    // its own name however long.
    void driveWithoutTrashKeepsTheFile()
    {
        const SmallDrive drive(m_home.filePath(QStringLiteral("memory")), "size=64k");
        if (!drive.mounted)
            QSKIP(qPrintable(drive.why));
        for (const QString &name : {QStringLiteral("Snapshot9.jpg"), NameOfBytes(244)}) {
            const QString path = drive.path + QLatin1Char('/') + name;
            Write(path, "picture");

            const TrashResult result = MoveToTrash(path);

            QCOMPARE(int(result.outcome), int(TrashResult::Outcome::Refused));
            QCOMPARE(result.reason,
                     QStringLiteral("The drive that holds the file has no trash, and none can be made there."));
            QCOMPARE(QDir(drive.path).entryList(QDir::Files), QStringList{name});
            QCOMPARE(Read(path), QByteArray("picture"));
            QVERIFY(QFile::remove(path));
        }
    }

    void missingFileIsReportedAsGone()
    {
        const TrashResult result = MoveToTrash(m_home.filePath(QStringLiteral("no such file.jpg")));
        QCOMPARE(int(result.outcome), int(TrashResult::Outcome::Missing));
    }
};

QTEST_GUILESS_MAIN(TestTrash)
#include "test_trash.moc"
