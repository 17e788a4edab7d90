// Moving files to the trash in a home of the test's own: what the trash keeps
// of each name reads back as the file's path with GLib's own decoder, the file
// goes back there, and another drive's trash is used or its lack reported.

#include "platform/shell/Trash.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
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
        QTest::newRow("blank") << QStringLiteral("two words.jpg");
        QTest::newRow("percent") << QStringLiteral("100%.jpg");
        QTest::newRow("escape-like") << QStringLiteral("a%20b.jpg");
        QTest::newRow("newline") << QStringLiteral("line\nbreak.jpg");
        QTest::newRow("accents") << QStringLiteral("café é.jpg");
    }

    void namesComeBackWhereTheyWere()
    {
        QFETCH(QString, name);
        const QString folder = m_home.filePath(QStringLiteral("Saved clips"));
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + name;
        Write(path, name.toUtf8());

        const TrashResult result = MoveToTrash(path);

        QCOMPARE(int(result.outcome), int(TrashResult::Outcome::Moved));
        QVERIFY(!QFile::exists(path));
        const QString info = Trash() + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo");
        const QByteArray escaped = EscapedOrigin(info);
        QVERIFY2(!escaped.contains(' ') && !escaped.contains('\n'), escaped.constData());
        QCOMPARE(Unescaped(escaped), QFile::encodeName(path));

        if (GioReadsTheTrash()) {
            QCOMPARE(QProcess::execute(QStringLiteral("gio"),
                                       {QStringLiteral("trash"), QStringLiteral("--restore"),
                                        QStringLiteral("trash:///") + QString::fromUtf8(QUrl::toPercentEncoding(name))}),
                     0);
        } else {
            // As a file manager puts it back: to the path the info gives.
            QVERIFY(QFile::rename(Trash() + QStringLiteral("/files/") + name,
                                  QFile::decodeName(Unescaped(escaped))));
            QFile::remove(info);
        }
        QCOMPARE(Read(path), name.toUtf8());
    }

    void anotherDriveUsesItsOwnTrash()
    {
        const SmallDrive drive(m_home.filePath(QStringLiteral("disk")), m_home.filePath(QStringLiteral("disk.img")));
        if (!drive.mounted)
            QSKIP(qPrintable(drive.why));
        const QString path = drive.path + QStringLiteral("/Snapshot 1%.jpg");
        Write(path, "picture");

        QCOMPARE(int(MoveToTrash(path).outcome), int(TrashResult::Outcome::Moved));

        const QString trash = drive.path + QStringLiteral("/.Trash-%1").arg(getuid());
        QCOMPARE(Read(trash + QStringLiteral("/files/Snapshot 1%.jpg")), QByteArray("picture"));
        // A drive's own trash gives the path from the drive's top.
        QCOMPARE(Unescaped(EscapedOrigin(trash + QStringLiteral("/info/Snapshot 1%.jpg.trashinfo"))),
                 QByteArray("Snapshot 1%.jpg"));
    }

    // A drive in memory, as /tmp often is: no trash, so the file stays.
    void driveWithoutTrashKeepsTheFile()
    {
        const SmallDrive drive(m_home.filePath(QStringLiteral("memory")), "size=64k");
        if (!drive.mounted)
            QSKIP(qPrintable(drive.why));
        const QString path = drive.path + QStringLiteral("/Snapshot9.jpg");
        Write(path, "picture");

        const TrashResult result = MoveToTrash(path);

        QCOMPARE(int(result.outcome), int(TrashResult::Outcome::Refused));
        QCOMPARE(result.reason, QStringLiteral("The drive that holds the file has no trash, and none can be made there."));
        QCOMPARE(Read(path), QByteArray("picture"));
    }

    void missingFileIsReportedAsGone()
    {
        const TrashResult result = MoveToTrash(m_home.filePath(QStringLiteral("no such file.jpg")));
        QCOMPARE(int(result.outcome), int(TrashResult::Outcome::Missing));
    }
};

QTEST_GUILESS_MAIN(TestTrash)
#include "test_trash.moc"
