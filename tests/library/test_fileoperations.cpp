// Commands on the listed files from every entry point: the selection rule, the
// recording guard, open, open with, open folder and delete into a real trash.

#include "OwnProgramFolder.h"
#include "FileCommandsSupport.h"
#include "SmallDisk.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeView>

#include <filesystem>

namespace {

// Removes a folder and all it holds, names that are no UTF-8 too: QDir, and so
// QTemporaryDir, cannot name those to remove them.
void RemoveFolder(const QString &path)
{
    // The error_code overload of remove_all reports failure through this value instead of
    // throwing, so cleanup goes on even when the folder is already gone.
    std::error_code ignored;
    // encodeName gives the path's bytes as the file system holds them, so std::filesystem reaches
    // entries whose names QString could not round-trip.
    std::filesystem::remove_all(QFile::encodeName(path).toStdString(), ignored);
}

// Each way the user reaches a command, and what the command hands on.
enum class Effect { Open, OpenWith, OpenFolder, Trash, SaveDialog, Mail };

// One data row of everyEntryPoint: run performs the user's gesture on the form, and effect picks
// which part of the command record Expect checks and whether the recording guard must refuse it.
struct Entry
{
    std::function<void(TForm1 &)> run;
    Effect effect;
};

// The point to click for a row: the centre of its visual rectangle, or, for a negative row, a
// point 10 pixels in from the left and 5 above the viewport's bottom edge.
QPoint RowCentre(TForm1 &form, int row)
{
    QTreeView *view = form.ListView1->DetailsView();
    if (row < 0)
        return QPoint(10, view->viewport()->height() - 5);
    return view->visualRect(view->model()->index(row, 0)).center();
}

// Built once on first call and shared by the data and test functions; QMap keeps the keys sorted,
// so the data rows come out in alphabetical order.
const QMap<QString, Entry> &Entries()
{
    static const QMap<QString, Entry> entries = {
        {"Open button", {[](TForm1 &f) { f.SpeedButton8->click(); }, Effect::Open}},
        {"Open File entry", {[](TForm1 &f) { f.OpenFile1->trigger(); }, Effect::Open}},
        {"double click",
         {[](TForm1 &f) {
              // Aims at whatever row is selected, so the double click acts on the row an earlier
              // ClickRow or SetSelected chose; with no selection RowCentre gives the bottom point
              // instead.
              QTest::mouseDClick(f.ListView1->DetailsView()->viewport(), Qt::LeftButton, {},
                                 RowCentre(f, f.ListView1->Selected()));
          },
          Effect::Open}},
        {"Open with... entry", {[](TForm1 &f) { f.Openwith1->trigger(); }, Effect::OpenWith}},
        {"Open With... list entry", {[](TForm1 &f) { f.Openwith2->trigger(); }, Effect::OpenWith}},
        {"Open Folder entry", {[](TForm1 &f) { f.OpenFolder1->trigger(); }, Effect::OpenFolder}},
        {"Open Folder list entry", {[](TForm1 &f) { f.OpenFolder2->trigger(); }, Effect::OpenFolder}},
        {"Delete button", {[](TForm1 &f) { f.SpeedButton2->click(); }, Effect::Trash}},
        {"Delete entry", {[](TForm1 &f) { f.Delete1->trigger(); }, Effect::Trash}},
        {"Del key", {[](TForm1 &f) { QTest::keyClick(f.ListView1->DetailsView(), Qt::Key_Delete); }, Effect::Trash}},
        {"Shift+Del",
         {[](TForm1 &f) { QTest::keyClick(f.ListView1->DetailsView(), Qt::Key_Delete, Qt::ShiftModifier); },
          Effect::Trash}},
        {"Save as button", {[](TForm1 &f) { f.SpeedButton3->click(); }, Effect::SaveDialog}},
        {"Save as... entry", {[](TForm1 &f) { f.Saveas1->trigger(); }, Effect::SaveDialog}},
        {"Mail to button", {[](TForm1 &f) { f.SpeedButton5->click(); }, Effect::Mail}},
        {"Mail to... entry", {[](TForm1 &f) { f.mailto1->trigger(); }, Effect::Mail}},
    };
    return entries;
}

// Captures boxes by reference and answers every box with IDOK, so the caller must reset the
// responder with SetMessageBoxResponder({}) before the list leaves scope, as each test here does
// right after the command.
void RecordBoxes(QList<MessageBoxRequest> &boxes)
{
    SetMessageBoxResponder([&boxes](const MessageBoxRequest &request) {
        boxes << request;
        return int(IDOK);
    });
}

// Which effects everyEntryPoint expects to be refused while a file of the selected name is
// recording: all but OpenWith and OpenFolder, which go ahead and are checked by Expect instead.
bool Guarded(Effect effect)
{
    return effect != Effect::OpenWith && effect != Effect::OpenFolder;
}

QList<TSpeedButton *> SideButtons(TForm1 &form)
{
    return {form.SpeedButton2, form.SpeedButton3, form.SpeedButton5, form.SpeedButton8, form.SpeedButton9};
}

// True only when each of the five side buttons has exactly this enabled state, so passing false
// checks that all are disabled, not merely that one is.
bool SideButtonsEnabled(TForm1 &form, bool enabled)
{
    const QList<TSpeedButton *> buttons = SideButtons(form);
    return std::all_of(buttons.begin(), buttons.end(), [enabled](TSpeedButton *b) { return b->isEnabled() == enabled; });
}

void ClickRow(TForm1 &form, int row)
{
    QTest::mouseClick(form.ListView1->DetailsView()->viewport(), Qt::LeftButton, {}, RowCentre(form, row));
}

// For trash "/t" and name "a.jpg" this gives "/t/info/a.jpg.trashinfo".
QString InfoPath(const QString &trash, const QString &name)
{
    return trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo");
}

// The file's own path as its .trashinfo gives it.
QString TrashedFrom(const QString &trash, const QString &name)
{
    // Takes the first line that starts with "Path=", drops those 5 characters and undoes
    // percent-encoding, so "Path=/x/a%20b.jpg" yields "/x/a b.jpg"; an empty string means no such
    // line was found.
    for (const QByteArray &line : ReadAll(InfoPath(trash, name)).split('\n')) {
        if (line.startsWith("Path="))
            return QUrl::fromPercentEncoding(line.mid(5));
    }
    return QString();
}

} // namespace

class TestFileOperations : public QObject
{
    Q_OBJECT

private:
    // Replaced on each Open, so every test gets a fresh home and save folder; it stays null until
    // the first Open, which cleanup checks.
    std::unique_ptr<QTemporaryDir> m_home;
    // GLib reads the home and the data folder once: one for the whole run.
    QTemporaryDir m_dataHome;
    QString m_folder;
    // Owned here and reset both before a new home is made and in cleanup, so a window never
    // outlives the folder it lists.
    std::unique_ptr<TForm1> m_form;

    // A main window over a new save folder holding the files, the file panel unfolded.
    TForm1 &Open(const QStringList &names)
    {
        // The old window goes first, before reassigning m_home deletes the temporary folder it was
        // showing.
        m_form.reset();
        m_home = std::make_unique<QTemporaryDir>();
        m_folder = m_home->filePath(QStringLiteral("Saved clips"));
        QDir().mkpath(m_folder);
        for (const QString &name : names)
            WritePicture(m_folder + QLatin1Char('/') + name);
        const QString data = m_dataHome.filePath(QStringLiteral("data"));
        // The data path may be a plain file left by noTrashFolderRefusesWithoutLitter or a folder
        // holding an earlier trash; removing it both ways gives each test an empty trash.
        QFile::remove(data);
        QDir(data).removeRecursively();
        m_form = MakeMainWindow(m_folder);
        m_form->show();
        m_form->SpeedButton1->click();
        return *m_form;
    }

    // The trash under XDG_DATA_HOME as initTestCase sets it, so deleted files land inside
    // m_dataHome.
    QString Trash() const { return m_dataHome.filePath(QStringLiteral("data/Trash")); }

    // Every effect must also have raised no message box; OpenFolder expects the save folder with a
    // trailing slash, while SaveDialog and Mail only count, and Mail further needs the path as one
    // of the started command's arguments.
    void Expect(const CommandRecord &record, Effect effect, const QString &path)
    {
        QVERIFY(record.boxes.isEmpty());
        switch (effect) {
        case Effect::Open:
            QCOMPARE(record.opened, QStringList{path});
            break;
        case Effect::OpenWith:
            QCOMPARE(record.openedWith, QStringList{path});
            break;
        case Effect::OpenFolder:
            QCOMPARE(record.opened, QStringList{m_folder + QLatin1Char('/')});
            break;
        case Effect::Trash:
            QCOMPARE(record.trashed, QStringList{path});
            break;
        case Effect::SaveDialog:
            QCOMPARE(record.dialogs.size(), 1);
            break;
        case Effect::Mail:
            QCOMPARE(record.started.size(), 1);
            QVERIFY(record.started[0].contains(path));
            break;
        }
    }

private Q_SLOTS:
    // Both variables must point into m_dataHome before anything reads them, so the real trash used
    // by the delete tests lives in a throwaway folder.
    void initTestCase()
    {
        qputenv("HOME", QFile::encodeName(m_dataHome.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome.filePath(QStringLiteral("data"))));
    }

    // Qt Test calls this after each test function; RemoveFolder is used instead of QDir because
    // nameThatIsNoUtf8 leaves a name QDir cannot remove.
    void cleanup()
    {
        m_form.reset();
        CurrentRecordingFile.clear();
        QFile::remove(ConfigPath());
        if (m_home)
            RemoveFolder(m_home->path());
        RemoveFolder(m_dataHome.filePath(QStringLiteral("data")));
    }

    void clickEnablesTheSideButtonsKeyboardDoesNot()
    {
        TForm1 &form = Open({"Snapshot1.jpg", "Snapshot2.jpg"});
        QVERIFY(SideButtonsEnabled(form, false));
        // Moving with the keyboard selects a row but must leave the side buttons disabled, as the
        // next check asserts.
        QTest::keyClick(form.ListView1->DetailsView(), Qt::Key_Down);
        QVERIFY(form.ListView1->Selected() != -1);
        QVERIFY(SideButtonsEnabled(form, false));

        // The list's menu works on the row chosen with the keyboard.
        CommandRecorders recorders;
        form.OpenFile1->trigger();
        // The expected path is built from the caption of whichever row the key selected, so the
        // check holds whichever row that is.
        QCOMPARE(recorders.record.opened,
                 QStringList{m_folder + QLatin1Char('/') + form.ListView1->Item(form.ListView1->Selected()).Caption});

        ClickRow(form, 1);
        QCOMPARE(form.ListView1->Selected(), 1);
        QVERIFY(SideButtonsEnabled(form, true));
    }

    void everyEntryPoint_data()
    {
        QTest::addColumn<QString>("entry");
        for (const QString &entry : Entries().keys())
            QTest::newRow(qPrintable(entry)) << entry;
    }

    void everyEntryPoint()
    {
        QFETCH(QString, entry);
        const Entry &command = Entries()[entry];
        // Quotes, a dollar sign, a semicolon, a dash and a non-ASCII letter check that the name
        // reaches each command unchanged.
        const QString name = QStringLiteral("Snap 'it' \"$HOME\"; -ü.jpg");
        TForm1 &form = Open({"Snapshot1.jpg", name});
        const QString path = m_folder + QLatin1Char('/') + name;

        // Recording a file of that name, in another folder.
        ClickRow(form, RowOf(*form.ListView1, name));
        // Same name, different folder: the guarded commands are still expected to refuse, so the
        // guard must match on more than the full path.
        CurrentRecordingFile = m_home->filePath(QStringLiteral("elsewhere/")) + name;
        {
            CommandRecorders recorders;
            command.run(form);
            if (Guarded(command.effect)) {
                QCOMPARE(recorders.record.boxes.size(), 1);
                const MessageBoxRequest &box = recorders.record.boxes[0];
                QCOMPARE(box.text, QStringLiteral("The file is recording."));
                QCOMPARE(box.caption, QStringLiteral("Wrong"));
                QCOMPARE(box.flags, unsigned(MB_OK | MB_ICONEXCLAMATION));
                // Once the one expected box is removed the record must be empty and both rows
                // still listed: the refused command opened, trashed or started nothing.
                recorders.record.boxes.clear();
                QVERIFY(recorders.record.Empty());
                QCOMPARE(form.ListView1->Count(), 2);
            } else {
                Expect(recorders.record, command.effect, path);
            }
        }

        // Recording stopped: the same row goes ahead.
        CurrentRecordingFile.clear();
        // Selected through the program rather than by clicking, since the buttons are already
        // enabled from the first phase.
        form.ListView1->SetSelected(RowOf(*form.ListView1, name));
        {
            CommandRecorders recorders;
            command.run(form);
            Expect(recorders.record, command.effect, path);
        }

        // No row selected, the side buttons still enabled: nothing at all.
        form.ListView1->SetSelected(-1);
        QVERIFY(SideButtonsEnabled(form, true));
        {
            CommandRecorders recorders;
            command.run(form);
            QVERIFY(recorders.record.Empty());
        }
    }

    void deleteMovesToTheTrash_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("selectedAfter");

        // Deleting the only row above the rest leaves no selection, while deleting the last of
        // three (row 2) moves the selection up to row 1.
        QTest::newRow("first row: none selected") << 0 << -1;
        QTest::newRow("last row: the one above") << 2 << 1;
    }

    void deleteMovesToTheTrash()
    {
        QFETCH(int, row);
        QFETCH(int, selectedAfter);
        TForm1 &form = Open({"Snapshot1.jpg", "Holiday 'ü' $1.jpg", "-a; b.bmp"});
        QCOMPARE(form.StatusBar1->PanelText(2), QStringLiteral("3 Images, 0 Videos"));
        const QString name = form.ListView1->Item(row).Caption;
        const QString path = m_folder + QLatin1Char('/') + name;
        QList<MessageBoxRequest> boxes;
        RecordBoxes(boxes);

        ClickRow(form, row);
        QTest::keyClick(form.ListView1->DetailsView(), Qt::Key_Delete);
        // Reset straight after the key press so the responder's reference to boxes never outlives
        // this test.
        SetMessageBoxResponder({});

        QVERIFY(boxes.isEmpty());
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(QFileInfo::exists(Trash() + QStringLiteral("/files/") + name));
        // The trash info file must record the file's original full path, not just its name.
        QCOMPARE(TrashedFrom(Trash(), name), path);
        QCOMPARE(form.ListView1->Count(), 2);
        QVERIFY(!Captions(*form.ListView1).contains(name));
        QCOMPARE(form.ListView1->Selected(), selectedAfter);
        QCOMPARE(form.StatusBar1->PanelText(2), QStringLiteral("2 Images, 0 Videos"));
        QVERIFY(SideButtonsEnabled(form, true));
    }

    // A name near the longest there can be goes to the trash under a shorter
    // one; its info file gives the whole path, so that it can be put back.
    void longNameGoesToTheTrashWithItsPath()
    {
        // 240 letters plus ".jpg" makes a 244-character name, so the test does not assume the
        // trashed entry keeps it.
        const QString name = QString(240, QLatin1Char('n')) + QStringLiteral(".jpg");
        TForm1 &form = Open({name});
        const QString path = m_folder + QLatin1Char('/') + name;
        QList<MessageBoxRequest> boxes;
        RecordBoxes(boxes);
        ClickRow(form, 0);
        QTest::keyClick(form.ListView1->DetailsView(), Qt::Key_Delete);
        SetMessageBoxResponder({});

        QVERIFY2(boxes.isEmpty(), boxes.isEmpty() ? "" : qPrintable(boxes[0].text));
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(form.ListView1->Count(), 0);
        // The entry's name is read back from the info folder, which must hold exactly one file.
        const QStringList infos = QDir(Trash() + QStringLiteral("/info")).entryList(QDir::Files);
        QCOMPARE(infos.size(), 1);
        // chopped drops the 10 characters of ".trashinfo", leaving the entry's name under files.
        const QString entry = infos[0].chopped(int(qstrlen(".trashinfo")));
        QCOMPARE(TrashedFrom(Trash(), entry), path);
        // A size above zero shows the picture's bytes were moved into the trash.
        QVERIFY(QFileInfo(Trash() + QStringLiteral("/files/") + entry).size() > 0);
    }

    // A small file system of its own with no room for a trash folder: the
    // home trash is on another device, so nothing can take the file.
    void trashRefusalKeepsFileAndRow()
    {
        TForm1 &form = Open({"Snapshot1.jpg"});
        const QString mountPoint = m_home->filePath(QStringLiteral("small"));
        QVERIFY(QDir().mkpath(mountPoint));
        // Mounted at a folder inside the test home; SaveFolder and RefreshFileList below make the
        // form list this mount instead of m_folder.
        SmallDisk disk(mountPoint, QStringLiteral("64k,nr_inodes=2"));
        REQUIRE_MOUNTED(disk);
        const QString path = mountPoint + QStringLiteral("/Snapshot9.jpg");
        WritePicture(path);
        SaveFolder = mountPoint;
        form.RefreshFileList(true);
        QCOMPARE(form.ListView1->Count(), 1);

        QList<MessageBoxRequest> boxes;
        RecordBoxes(boxes);
        ClickRow(form, 0);
        form.Delete1->trigger();
        SetMessageBoxResponder({});

        // After the refusal the file, its row and its selection are all kept, and one box names
        // the path and both reasons.
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(Captions(*form.ListView1), QStringList{"Snapshot9.jpg"});
        QCOMPARE(form.ListView1->Selected(), 0);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].text.contains(path) && boxes[0].text.contains(QStringLiteral("has no trash"))
                     && boxes[0].text.contains(QStringLiteral("has not been deleted")),
                 qPrintable(boxes[0].text));
        QCOMPARE(boxes[0].caption, QStringLiteral("Wrong"));
    }

    // A file where the user's data folder should be: no home trash at all.
    void noTrashFolderRefusesWithoutLitter()
    {
        TForm1 &form = Open({"Snapshot1.jpg"});
        const QString dataFile = m_dataHome.filePath(QStringLiteral("data"));
        // An empty regular file at the data path, so no trash folder can be made beneath it.
        QFile blocker(dataFile);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QList<MessageBoxRequest> boxes;
        RecordBoxes(boxes);
        ClickRow(form, 0);
        form.SpeedButton2->click();
        SetMessageBoxResponder({});

        QVERIFY(QFileInfo::exists(m_folder + QStringLiteral("/Snapshot1.jpg")));
        QCOMPARE(form.ListView1->Count(), 1);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].text.contains(dataFile), qPrintable(boxes[0].text));
        // Relative "files" and "info" in the working folder must not exist, showing the failed
        // trash created nothing in the wrong place.
        QVERIFY(!QFileInfo::exists(QStringLiteral("files")) && !QFileInfo::exists(QStringLiteral("info")));
    }

    void fileAlreadyGoneLosesItsRow()
    {
        TForm1 &form = Open({"Snapshot1.jpg", "Snapshot2.jpg"});
        const int row = RowOf(*form.ListView1, QStringLiteral("Snapshot2.jpg"));
        // Removed behind the list's back, so the row is still shown when Delete runs.
        QVERIFY(QFile::remove(m_folder + QStringLiteral("/Snapshot2.jpg")));
        QList<MessageBoxRequest> boxes;
        RecordBoxes(boxes);
        ClickRow(form, row);
        form.SpeedButton2->click();
        SetMessageBoxResponder({});

        QCOMPARE(Captions(*form.ListView1), QStringList{"Snapshot1.jpg"});
        QCOMPARE(form.StatusBar1->PanelText(2), QStringLiteral("1 Images, 0 Videos"));
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0].text.contains(QStringLiteral("no longer exists")));
        // Either the trash was never created or its files folder is empty: nothing was moved.
        QVERIFY(!QDir(Trash() + QStringLiteral("/files")).exists()
                || QDir(Trash() + QStringLiteral("/files")).isEmpty());
    }

    // Latin-1 from old media: listed, and every command reaches the same bytes.
    void nameThatIsNoUtf8()
    {
        // A pointer because Open runs inside the block that scopes the staging folder, and the
        // form is used after it.
        TForm1 *form = nullptr;
        const QByteArray latin1Name("caf\xE9.jpg");
        {
            QTemporaryDir staging;
            const QString utf8Path = staging.filePath(QStringLiteral("cafe.jpg"));
            WritePicture(utf8Path);
            form = &Open({"Snapshot1.jpg"});
            // The raw rename puts a byte that is not UTF-8 into the name, which a QString path
            // could not express.
            QVERIFY(::rename(QFile::encodeName(utf8Path).constData(),
                             (QFile::encodeName(m_folder) + '/' + latin1Name).constData())
                    == 0);
        }
        // Relists the folder so the renamed file shows up beside Snapshot1.jpg.
        form->RefreshFileList(false);
        const QByteArray realPath = QFile::encodeName(m_folder) + '/' + latin1Name;
        QCOMPARE(form->StatusBar1->PanelText(2), QStringLiteral("2 Images, 0 Videos"));
        // The caption the list shows for those bytes, used to find the row.
        const QString caption = FileNameFromBytes(latin1Name);
        const int row = RowOf(*form->ListView1, caption);
        QVERIFY(row >= 0);
        QCOMPARE(form->ListView1->Item(row).SubItems.value(2), QStringLiteral("48 x 32 JPG"));
        ClickRow(*form, row);

        QList<QUrl> urls;
        // Records each URL instead of opening it and reports success.
        SetShellRecorder([&urls](const QUrl &url) {
            urls << url;
            return true;
        });
        form->SpeedButton8->click();
        SetShellRecorder({});
        QCOMPARE(urls.size(), 1);
        // The byte must reach the URL percent-encoded as it is on disk, not replaced by another
        // character.
        QVERIFY2(urls[0].toEncoded().endsWith("/caf%E9.jpg"), urls[0].toEncoded().constData());
        {
            CommandRecorders recorders;
            form->Openwith1->trigger();
            form->SpeedButton5->click();
            QCOMPARE(recorders.record.openedWith.size(), 1);
            // FileNameBytes turns each recorded name back into bytes, which must equal the real
            // path.
            QCOMPARE(FileNameBytes(recorders.record.openedWith[0]), realPath);
            QCOMPARE(recorders.record.started.size(), 1);
            QCOMPARE(FileNameBytes(recorders.record.started[0].last()), realPath);
        }
        // A program started with the name gets the bytes on the disk.
        const QString copy = m_folder + QStringLiteral("/copy.jpg");
        // cp is started with the name as a QString argument; the copy having the original's
        // contents shows the process got the disk bytes.
        QVERIFY(StartProgram(FindProgram(QStringLiteral("cp")), {FileNameFromBytes(realPath), copy}));
        QFile original;
        QVERIFY(OpenForReading(original, FileNameFromBytes(realPath)));
        const QByteArray picture = original.readAll();
        // QTRY_COMPARE retries until the copy matches or times out, since the program may still be
        // running.
        QTRY_COMPARE(ReadAll(copy), picture);

        // Delete into the real trash.
        QList<MessageBoxRequest> boxes;
        RecordBoxes(boxes);
        form->SpeedButton2->click();
        SetMessageBoxResponder({});
        QVERIFY2(boxes.isEmpty(), boxes.isEmpty() ? "" : qPrintable(boxes[0].text));
        // Checked with access on raw bytes: the original is gone and the trash holds an entry
        // under the very same bytes.
        QVERIFY(::access(realPath.constData(), F_OK) != 0);
        QVERIFY(::access((QFile::encodeName(Trash()) + "/files/" + latin1Name).constData(), F_OK) == 0);
        QVERIFY(!Captions(*form->ListView1).contains(caption));
    }

    void saveFolderButtonOpensTheFolderShown()
    {
        TForm1 &form = Open({});
        CommandRecorders recorders;
        form.SpeedButton7->click();
        // Unlike the OpenFolder entries, this button opens the folder without a trailing slash.
        QCOMPARE(recorders.record.opened, QStringList{m_folder});
        recorders.record.opened.clear();
        // Called directly rather than by a click; it must record nothing.
        form.SpeedButton4Click();
        QVERIFY(recorders.record.Empty());
    }
};

int main(int argc, char **argv)
{
    const OwnProgramFolder programFolder;
    TApplication application(argc, argv);
    // Forms are created and destroyed between tests; without this, destroying the last window
    // would quit the application.
    application.setQuitOnLastWindowClosed(false);
    // Mail needs an xdg-email on PATH; the recorder stands in for starting it.
    QTemporaryDir programs;
    // A script that only exits 0, put first on PATH so the mail commands find xdg-email; programs
    // lives until qExec returns.
    PutFirstOnPath(programs.path(), QStringLiteral("xdg-email"), "#!/bin/sh\nexit 0\n");
    TestFileOperations test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_fileoperations.moc"
