// "Save as..." through the real save dialogs: the filter decides the type,
// conversions are read back by djpeg and as BMP, the dialogs remember their
// name and filter, and a failed write leaves no half-written target.

#include "FileCommandsSupport.h"
#include "WindowTestMain.h"

#include "platform/image/PictureFile.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>

namespace {

// The colour of every picture written in initTestCase. IsBmpOf checks converted files against it.
const QColor Colour(40, 160, 220);

QComboBox *FilterBox(QFileDialog &dialog)
{
    // Finds Qt's own widget dialog by the name of its child widget. This gives nullptr if there is
    // no such child, and callers use the pointer unchecked.
    return dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
}

QLineEdit *NameBox(QFileDialog &dialog)
{
    return dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

// The user's way of choosing a filter: arrow keys on the type box.
void ChooseFilter(QFileDialog &dialog, int filterIndex)
{
    // filterIndex starts at 1 and the combo index at 0. Going from index 0 to filter 2 takes one
    // Down: 0+1<2 presses Down, then 1+1<2 is false and the loop stops.
    QComboBox *filters = FilterBox(dialog);
    while (filters->currentIndex() + 1 < filterIndex)
        QTest::keyClick(filters, Qt::Key_Down);
    while (filters->currentIndex() + 1 > filterIndex)
        QTest::keyClick(filters, Qt::Key_Up);
}

// What the dialog showed when it opened.
struct Shown
{
    // The text in the name box.
    QString name;
    // The filter in use, counted from 1 like SaveAs's filterIndex.
    int filterIndex = 0;
    // The absolute path of the folder the dialog opened in.
    QString folder;
};

bool IsJpegByDjpeg(const QString &path, QSize size)
{
    QProcess djpeg;
    djpeg.start(QStringLiteral("djpeg"), {QStringLiteral("-pnm"), path});
    // Any output on djpeg's error stream, such as a warning about damaged data, counts as not a
    // JPEG.
    if (!djpeg.waitForFinished(10000) || djpeg.exitCode() != 0 || !djpeg.readAllStandardError().isEmpty())
        return false;
    const QList<QByteArray> header = djpeg.readAllStandardOutput().split('\n');
    return header.size() > 2 && header[0] == "P6"
           && header[1] == QByteArray::number(size.width()) + ' ' + QByteArray::number(size.height());
}

bool IsBmpOf(const QString &path, QSize size, const QColor &colour)
{
    const QByteArray bytes = ReadAll(path);
    // The "BM" signature is checked first, so a JPEG with a .bmp name fails here and is never
    // decoded.
    if (!bytes.startsWith("BM"))
        return false;
    const QImage picture = ReadBmp(bytes);
    if (picture.size() != size)
        return false;
    const QColor centre = picture.pixelColor(size.width() / 2, size.height() / 2);
    // Each channel may differ by up to 7, which allows for the rounding of a JPEG step on the way.
    return qAbs(centre.red() - colour.red()) < 8 && qAbs(centre.green() - colour.green()) < 8
           && qAbs(centre.blue() - colour.blue()) < 8;
}

} // namespace

// One main window, reading m_folder, is shared by every test. Saves go to m_target, whose name has
// a blank, quotes and a non-ASCII letter.
class TestSaveAs : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    // The folder the window reads. Its files are the sources of each save.
    QString m_folder;
    // The folder the save dialog is pointed at, so every written file lands there.
    QString m_target;
    std::unique_ptr<TForm1> m_form;
    // Every box request the responder got. init clears it before each test.
    QList<MessageBoxRequest> m_boxes;
    // The name box's text when the dialog came back after a Save, which the
    // test then cancels.
    std::optional<QString> m_shownAgain;

    // Runs "Save as..." on the row; in the dialog chooses the filter (0: as it
    // is) and types the name (empty: as it is), then presses Save.
    Shown SaveAs(const QString &source, int filterIndex, const QString &typed, QAction *entry = nullptr)
    {
        Shown shown;
        m_form->ListView1->SetSelected(RowOf(*m_form->ListView1, source));
        // A save that does not bring the dialog back leaves this empty.
        m_shownAgain.reset();
        // The first handler acts on the dialog as it opens. The second acts on the same save if
        // the dialog comes back after a Save, and cancels it.
        FileDialogDriver driver({[&](QFileDialog &dialog) {
                                     // Read before anything is changed, so Shown holds what the
                                     // dialog opened with.
                                     shown = {NameBox(dialog)->text(), FilterBox(dialog)->currentIndex() + 1,
                                              dialog.directory().absolutePath()};
                                     dialog.setDirectory(m_target);
                                     if (filterIndex)
                                         ChooseFilter(dialog, filterIndex);
                                     if (!typed.isEmpty())
                                         NameBox(dialog)->setText(typed);
                                     // Through QDialog, accept is a public virtual, so the file
                                     // dialog's own accept runs, as it would on pressing Save.
                                     static_cast<QDialog &>(dialog).accept();
                                 },
                                 [&](QFileDialog &dialog) {
                                     m_shownAgain = NameBox(dialog)->text();
                                     dialog.reject();
                                 }});
        if (entry)
            entry->trigger();
        else
            m_form->SpeedButton3Click();
        if (!driver.Acted())
            QTest::qFail("no save dialog showed", __FILE__, __LINE__);
        return shown;
    }

    QString Target(const QString &name) const { return m_target + QLatin1Char('/') + name; }

    // Writes the file and adds its row straight to the list, bypassing the scan.
    void AddRow(const QString &name, const QByteArray &contents)
    {
        QFile file(m_folder + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        TListItem row;
        row.Caption = name;
        m_form->ListView1->Add(row);
    }
    // The first path SaveDialog2 holds, or an empty string if it holds none. After a picture is
    // saved, it is the written file's full path.
    QString SaveDialog2Name() const { return m_form->SaveDialog2->selectedFiles().value(0); }

private Q_SLOTS:
    void initTestCase()
    {
        m_folder = m_home.filePath(QStringLiteral("Saved"));
        m_target = m_home.filePath(QStringLiteral("Other 'place' ü"));
        QDir().mkpath(m_folder);
        QDir().mkpath(m_target);
        for (const QString name : {"Snapshot1.bmp", "Snapshot2.jpg", "Snapshot3.bmp", "SNAP.JPG"})
            WritePicture(m_folder + QLatin1Char('/') + name, Colour);
        m_form = MakeMainWindow(m_folder);
        // Rows of their own, so that the scan never reads them.
        AddRow(QStringLiteral("Videoclip1.wmv"), QByteArray(3000, 'w'));
        // Contents that cannot be decoded as a picture, for the "unreadable picture" row.
        AddRow(QStringLiteral("Broken.jpg"), QByteArray("\xFF\xD8\xFF\xE0 not really a JPEG", 22));
        SetMessageBoxResponder([this](const MessageBoxRequest &request) {
            m_boxes << request;
            // By default, questions are answered No, so nothing is overwritten unless a test
            // switches this.
            return int(IDNO);
        });
    }

    void cleanupTestCase()
    {
        SetMessageBoxResponder({});
        m_form.reset();
        QFile::remove(ConfigPath());
    }

    void init() { m_boxes.clear(); }

    // A folder model reads and watches its folder from threads of its own:
    // none before the first Save as, and none watching once it is done.
    void dialogsWatchFoldersOnlyWhileShown()
    {
        // There is no folder model at all before the first "Save as".
        QVERIFY(m_form->findChildren<QFileSystemModel *>().isEmpty());
        bool watchedWhileShown = false;
        m_form->ListView1->SetSelected(RowOf(*m_form->ListView1, QStringLiteral("Snapshot1.bmp")));
        FileDialogDriver driver([&](QFileDialog &dialog) {
            auto *model = dialog.findChild<QFileSystemModel *>();
            // The model may be null. A model counts as watching only if it exists and
            // DontWatchForChanges is off.
            watchedWhileShown = model && !model->testOption(QFileSystemModel::DontWatchForChanges);
            dialog.reject();
        });
        m_form->SpeedButton3Click();
        QVERIFY(driver.Acted());
        QVERIFY(watchedWhileShown);
        const QList<QFileSystemModel *> models = m_form->findChildren<QFileSystemModel *>();
        // Afterwards exactly two models exist, and every one has stopped watching.
        QCOMPARE(models.size(), 2);
        for (const QFileSystemModel *model : models)
            QVERIFY(model->testOption(QFileSystemModel::DontWatchForChanges));
    }

    void filterDecidesTheType_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("made");

        // Filter 1 is *.jpg and filter 2 is *.bmp. The filter's type replaces the typed extension,
        // and the bytes are converted when the source is of the other type.
        QTest::newRow("BMP typed .bmp under *.jpg: converted to JPEG")
            << "Snapshot3.bmp" << 1 << "holiday.bmp" << "holiday.jpg" << "jpeg";
        QTest::newRow("BMP under *.bmp, no extension typed: byte copy") << "Snapshot1.bmp" << 2 << "pic" << "pic.bmp"
                                                                        << "copy";
        QTest::newRow("JPEG under *.bmp: converted to BMP") << "Snapshot2.jpg" << 2 << "Snapshot2.jpg"
                                                            << "Snapshot2.bmp" << "bmp";
        // The source is already a JPEG, so "trip.day1" becomes trip.jpg and the bytes are copied
        // as they are.
        QTest::newRow("odd extension typed under *.jpg") << "Snapshot2.jpg" << 1 << "trip.day1" << "trip.jpg"
                                                         << "copy";
        // The source's extension is matched without regard to case, so SNAP.JPG is converted to
        // BMP.
        QTest::newRow("capitals count as jpg") << "SNAP.JPG" << 2 << "big" << "big.bmp" << "bmp";
        // Qt's dialog reads double quotes in the name box as a list of names.
        QTest::newRow("blanks, quotes, dollar, non-ASCII") << "Snapshot1.bmp" << 1 << "-a 'b' $c; ü"
                                                           << "-a 'b' $c; ü.jpg" << "jpeg";
    }

    void filterDecidesTheType()
    {
        QFETCH(QString, source);
        QFETCH(int, filterIndex);
        QFETCH(QString, typed);
        QFETCH(QString, target);
        QFETCH(QString, made);
        const QString sourcePath = m_folder + QLatin1Char('/') + source;
        const QByteArray sourceBytes = ReadAll(sourcePath);

        SaveAs(source, filterIndex, typed);

        const QString path = Target(target);
        // The ternary avoids indexing m_boxes when it is empty.
        QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes[0].text));
        if (made == QLatin1String("copy"))
            QCOMPARE(ReadAll(path), sourceBytes);
        else if (made == QLatin1String("jpeg"))
            QVERIFY(IsJpegByDjpeg(path, QSize(48, 32)));
        else
            QVERIFY(IsBmpOf(path, QSize(48, 32), Colour));
        // The source file stays as it was, whatever was made from it.
        QCOMPARE(ReadAll(sourcePath), sourceBytes);
        // SaveDialog2 keeps the path that was written, which is where the next dialog starts.
        QCOMPARE(SaveDialog2Name(), path);
        // No temporary file is left beside the target.
        for (const QString &name : QDir(m_target).entryList(QDir::Files))
            QVERIFY2(!name.contains(QLatin1String(".tmp")) && !name.contains(QLatin1String("~")), qPrintable(name));
        QFile::remove(path);
    }

    void dialogsRememberNameAndFilter()
    {
        // Through the Saveas1 menu action, where the other tests use the button.
        SaveAs(QStringLiteral("Snapshot2.jpg"), 2, QStringLiteral("kept.jpg"), m_form->Saveas1);
        QVERIFY(QFileInfo::exists(Target(QStringLiteral("kept.bmp"))));
        const Shown next = SaveAs(QStringLiteral("Snapshot1.bmp"), 0, QStringLiteral("again"));
        // The dialog keeps the name as written, with the extension the filter gave it.
        QCOMPARE(next.name, QStringLiteral("kept.bmp"));
        QCOMPARE(next.filterIndex, 2);
        QCOMPARE(next.folder, m_target);
    }

    void videoKeepsItsOwnExtension()
    {
        // The typed ".avi" is replaced by the video's own ".wmv".
        const Shown first = SaveAs(QStringLiteral("Videoclip1.wmv"), 0, QStringLiteral("party.avi"));
        Q_UNUSED(first);
        QCOMPARE(ReadAll(Target(QStringLiteral("party.wmv"))), ReadAll(m_folder + QStringLiteral("/Videoclip1.wmv")));
        QVERIFY(!QFileInfo::exists(Target(QStringLiteral("party.avi"))));
        // Videos go through SaveDialog3, whose only filter is the video's extension.
        QCOMPARE(m_form->SaveDialog3->nameFilters(), QStringList{"*.wmv"});
        const Shown next = SaveAs(QStringLiteral("Videoclip1.wmv"), 0, QStringLiteral("party2"));
        QCOMPARE(next.name, QStringLiteral("party.wmv"));
        QVERIFY(QFileInfo::exists(Target(QStringLiteral("party2.wmv"))));
    }

    void typeChangeRewritesTheExtension_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QString>("shown");

        QTest::newRow("jpg to bmp") << "photo.jpg" << 2 << "photo.bmp";
        QTest::newRow("bmp to jpg") << "photo.bmp" << 1 << "photo.jpg";
        QTest::newRow("no dot: unchanged") << "photo" << 2 << "photo";
        QTest::newRow("ending in a dot") << "photo." << 2 << "photo.bmp";
        // Only the text after the last dot is replaced.
        QTest::newRow("last dot counts") << "a.b.c" << 1 << "a.b.jpg";
    }

    void typeChangeRewritesTheExtension()
    {
        QFETCH(QString, typed);
        QFETCH(int, filterIndex);
        QFETCH(QString, shown);
        QString seen;
        m_form->ListView1->SetSelected(RowOf(*m_form->ListView1, QStringLiteral("Snapshot1.bmp")));
        FileDialogDriver driver([&](QFileDialog &dialog) {
            // 3 - filterIndex is the other of the two filters, so the second choice is a real
            // change. For filterIndex 2: choose 1, type photo.jpg, choose 2, and the box shows
            // photo.bmp.
            ChooseFilter(dialog, 3 - filterIndex);
            NameBox(dialog)->setText(typed);
            ChooseFilter(dialog, filterIndex);
            seen = NameBox(dialog)->text();
            dialog.reject();
        });
        m_form->SpeedButton3Click();
        QVERIFY(driver.Acted());
        QCOMPARE(seen, shown);
    }

    // One question, through the program's own box, about the file that is
    // written: the name typed may be another existing file, left alone.
    void existingTargetIsAskedAboutOnce()
    {
        // The file the save writes: the typed name under *.jpg.
        const QString existing = Target(QStringLiteral("mine.jpg"));
        // The name typed in one of the two rounds. It stays untouched.
        const QString typedExisting = Target(QStringLiteral("mine.bmp"));
        for (const QString &path : {existing, typedExisting}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("the user's own file");
        }

        // Both typings write mine.jpg, so each asks about that file, and the default No declines.
        for (const QString typed : {"mine.bmp", "mine.jpg"}) {
            m_boxes.clear();
            SaveAs(QStringLiteral("Snapshot1.bmp"), 1, typed);
            QCOMPARE(m_boxes.size(), 1);
            QVERIFY2(m_boxes[0].text.contains(existing), qPrintable(m_boxes[0].text));
            // The low four bits of the flags hold the button set, which must be Yes/No.
            QCOMPARE(m_boxes[0].flags & 0x0F, unsigned(MB_YESNO));
            QCOMPARE(ReadAll(existing), QByteArray("the user's own file"));
            // No returns to the dialog, showing the name it asked about.
            QCOMPARE(m_shownAgain, std::optional(QStringLiteral("mine.jpg")));
        }

        // Yes is answered for this one save, then No again for the tests that follow.
        SetMessageBoxResponder([this](const MessageBoxRequest &request) {
            m_boxes << request;
            return int(IDYES);
        });
        SaveAs(QStringLiteral("Snapshot1.bmp"), 1, QStringLiteral("mine.bmp"));
        SetMessageBoxResponder([this](const MessageBoxRequest &request) {
            m_boxes << request;
            return int(IDNO);
        });
        // After Yes, the dialog does not come back.
        QVERIFY(!m_shownAgain);
        // The existing mine.jpg has been replaced by the converted picture.
        QVERIFY(IsJpegByDjpeg(existing, QSize(48, 32)));
        QCOMPARE(ReadAll(typedExisting), QByteArray("the user's own file"));
    }

    void failuresAreToldAndLeaveNoTarget_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("directoryInTheWay");

        // A folder with the target's name makes the write fail.
        QTest::newRow("copy onto a folder") << "Snapshot1.bmp" << "taken" << "taken.bmp" << true;
        QTest::newRow("conversion onto a folder") << "Snapshot2.jpg" << "taken2" << "taken2.bmp" << true;
        QTest::newRow("unreadable picture") << "Broken.jpg" << "broken" << "broken.bmp" << false;
    }

    void failuresAreToldAndLeaveNoTarget()
    {
        QFETCH(QString, source);
        QFETCH(QString, typed);
        QFETCH(QString, target);
        QFETCH(bool, directoryInTheWay);
        const QString sourcePath = m_folder + QLatin1Char('/') + source;
        const QByteArray sourceBytes = ReadAll(sourcePath);
        if (directoryInTheWay)
            QVERIFY(QDir().mkpath(Target(target)));
        // Hidden entries are listed too, so a hidden temporary file would also show up as a
        // change.
        const QStringList before = QDir(m_target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        // Filter 2 (*.bmp) for every row, matching the .bmp targets.
        SaveAs(source, 2, typed);

        QCOMPARE(m_boxes.size(), 1);
        QVERIFY2(m_boxes[0].text.contains(Target(target)), qPrintable(m_boxes[0].text));
        QCOMPARE(m_boxes[0].caption, QStringLiteral("Wrong"));
        QCOMPARE(QDir(m_target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        // The folder that was in the way remains, and no file has taken its place.
        QCOMPARE(QFileInfo(Target(target)).isDir(), directoryInTheWay);
        QCOMPARE(ReadAll(sourcePath), sourceBytes);
    }

    void recordingFileIsRefusedBeforeAnyDialog()
    {
        // This file has the selected row's name but lies in another folder. That is enough for one
        // box and no dialog.
        CurrentRecordingFile = QStringLiteral("/elsewhere/Snapshot1.bmp");
        CommandRecorders recorders;
        m_form->ListView1->SetSelected(RowOf(*m_form->ListView1, QStringLiteral("Snapshot1.bmp")));
        m_form->Saveas1->trigger();
        // Cleared right after the trigger, before any check can return early, so later tests see
        // no recording.
        CurrentRecordingFile.clear();
        QCOMPARE(recorders.record.boxes.size(), 1);
        QVERIFY(recorders.record.dialogs.isEmpty());
    }
};

int main(int argc, char **argv)
{
    return RunWindowTest<TestSaveAs>(argc, argv);
}

#include "test_saveas.moc"
