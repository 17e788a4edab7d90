// The Open With chooser over the desktop's registry of applications: test
// applications from desktop entries in a private XDG_DATA_DIRS, the default
// one first, and the chosen one started with the path as one argument.

#include "platform/shell/OpenWith.h"
#include "platform/shell/PlaySound.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A function-local static lets MakeDesktop use the folder before the application object exists. It
// lasts until the program ends.
QTemporaryDir *Home()
{
    static QTemporaryDir home;
    return &home;
}

// The fake viewer writes its arguments to this file, one NUL after each.
QString Record()
{
    return Home()->filePath(QStringLiteral("arguments"));
}

// It calls qFatal on failure because it also runs before QTest starts, where no test can record a
// failure. The executable flag gives the owner read, write and execute.
void Write(const QString &path, const QByteArray &contents, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    if (executable)
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QByteArray DesktopEntry(const QByteArray &name, const QString &program)
{
    // "%f" asks the launcher for one local file path, and only JPEG and BMP types are declared.
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + program.toUtf8()
           + " %f\nMimeType=image/jpeg;image/bmp;\n";
}

// Before the application object: GIO reads these when it first looks.
void MakeDesktop()
{
    const QString share = Home()->filePath(QStringLiteral("share"));
    const QString viewer = Home()->filePath(QStringLiteral("bin/viewer"));
    // The script writes to a ".part" file and then renames it, so the waiting test never opens a
    // half-written record.
    Write(viewer,
          "#!/bin/sh\nfor argument in \"$@\"; do printf '%s\\0' \"$argument\"; done > \"" + Record().toUtf8()
              + ".part\"\nmv \"" + Record().toUtf8() + ".part\" \"" + Record().toUtf8() + "\"\n",
          true);
    Write(share + QStringLiteral("/applications/pelorin-test-viewer.desktop"),
          DesktopEntry("Pelorin Test Viewer", viewer));
    Write(share + QStringLiteral("/applications/pelorin-test-default.desktop"),
          DesktopEntry("Pelorin Default Viewer", viewer));
    // The desktop's index of the entries by type, as update-desktop-database writes it.
    Write(share + QStringLiteral("/applications/mimeinfo.cache"),
          "[MIME Cache]\nimage/jpeg=pelorin-test-default.desktop;pelorin-test-viewer.desktop;\n"
          "image/bmp=pelorin-test-default.desktop;pelorin-test-viewer.desktop;\n");
    // Marks the default entry for JPEG, which the chooser is expected to list first.
    Write(Home()->filePath(QStringLiteral("config/mimeapps.list")),
          "[Default Applications]\nimage/jpeg=pelorin-test-default.desktop\n");
    // The private share folder comes first, ahead of the system ones.
    qputenv("XDG_DATA_DIRS", share.toUtf8() + ":/usr/local/share:/usr/share");
    // Pointing the user data and config folders at private paths keeps the user's own associations
    // out of the list.
    qputenv("XDG_DATA_HOME", Home()->filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", Home()->filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CONFIG_DIRS", Home()->filePath(QStringLiteral("config-dirs")).toUtf8());
}

QStringList Names(const QList<ShellApplication> &applications)
{
    QStringList names;
    for (const ShellApplication &application : applications)
        names << application.name;
    return names;
}

} // namespace

class TestOpenWith : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsTheRegisteredApplicationsDefaultFirst()
    {
        // The file does not exist, so the list is expected to come from the name's type alone.
        const QList<ShellApplication> applications = ApplicationsForFile(QStringLiteral("/nowhere/Snapshot1.jpg"));
        const QStringList names = Names(applications);
        QVERIFY2(names.value(0) == QStringLiteral("Pelorin Default Viewer"), qPrintable(names.join(", ")));
        QCOMPARE(names.count(QStringLiteral("Pelorin Test Viewer")), 1);
        QCOMPARE(names.count(QStringLiteral("Pelorin Default Viewer")), 1);
        // The test entries declare only image types, so a text file must not list them.
        QVERIFY(!Names(ApplicationsForFile(QStringLiteral("/nowhere/notes.txt"))).contains("Pelorin Test Viewer"));
    }

    void chosenApplicationGetsThePathAsOneArgument_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Snapshot1.jpg";
        QTest::newRow("blanks and quotes") << "My \"best\" 'shot' 1.jpg";
        // A dollar sign, a semicolon and a leading dash would change the command if the path went
        // through a shell or were taken as an option.
        QTest::newRow("dollar, semicolon, leading dash, non-ASCII") << "-$HOME; rm x ü.bmp";
    }

    void chosenApplicationGetsThePathAsOneArgument()
    {
        QFETCH(QString, name);
        const QString path = Home()->filePath(QStringLiteral("Saved clips/")) + name;
        Write(path, "picture");
        // Removing the old record makes the wait below see only this launch.
        QFile::remove(Record());

        OpenWithDialog dialog(path);
        // The default application is preselected at row 0.
        QCOMPARE(dialog.Applications()->currentRow(), 0);
        const QList<QListWidgetItem *> chosen =
            dialog.Applications()->findItems(QStringLiteral("Pelorin Test Viewer"), Qt::MatchExactly);
        QCOMPARE(chosen.size(), 1);
        dialog.Applications()->setCurrentItem(chosen[0]);
        dialog.accept();

        QCOMPARE(dialog.LaunchedId(), QStringLiteral("pelorin-test-viewer.desktop"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The launch does not wait for the viewer, so the test polls up to 10000 ms for the
        // renamed record.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(Record()), 10000);
        QFile record(Record());
        QVERIFY(record.open(QIODevice::ReadOnly));
        // The record holds exactly one argument: the path followed by one NUL.
        QCOMPARE(record.readAll(), path.toUtf8() + '\0');
    }

    void unknownApplicationIsAFailure()
    {
        QString error;
        // An unknown desktop id returns false and fills in the error text.
        QVERIFY(!LaunchApplication(QStringLiteral("pelorin-no-such.desktop"), QStringLiteral("/a.jpg"), &error));
        QVERIFY(!error.isEmpty());
    }

    void recorderStandsInForTheChooser()
    {
        QStringList asked;
        SetOpenWithRecorder([&asked](const QString &path) { asked << path; });
        ShellOpenWith(nullptr, QStringLiteral("/a b/c.jpg"));
        // Clearing the recorder makes later calls reach the real chooser again.
        SetOpenWithRecorder({});
        QCOMPARE(asked, QStringList{"/a b/c.jpg"});
    }

    // The sound recorder has the open-with recorder's function type; each
    // still keeps a slot of its own.
    void recordersOfTheSameTypeKeepTheirOwnSlots()
    {
        QStringList asked;
        QStringList played;
        SetOpenWithRecorder([&asked](const QString &path) { asked << path; });
        SetSoundRecorder([&played](const QString &path) { played << path; });
        ShellOpenWith(nullptr, QStringLiteral("/clips/Videoclip1.avi"));
        PlaySoundFile(QStringLiteral("/nowhere/Camera.wav"));
        SetSoundRecorder({});
        SetOpenWithRecorder({});

        QCOMPARE(asked, QStringList{"/clips/Videoclip1.avi"});
        // The sound recorder is expected to get one call carrying an empty string, not the given
        // path.
        QCOMPARE(played, QStringList{QString()});
    }
};

// main is written out so the desktop files and XDG variables exist before QApplication.
int main(int argc, char **argv)
{
    MakeDesktop();
    QApplication application(argc, argv);
    TestOpenWith test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_openwith.moc"
