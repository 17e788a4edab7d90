// Connect and Disconnect on the real main window with the test camera, the
// device dialogs, and snapshots: their names, files, rows and shutter sound.

#include "MainWindowFixture.h"
#include "WindowTestMain.h"

#include "app/CommandSupport.h"
#include "platform/shell/PlaySound.h"
#include "platform/ui/views/ImageList.h"
#include "platform/ui/views/ListView.h"

#include <QAction>
#include <QMenu>

namespace {

// Every control whose enabled state Connect and Disconnect switch, and those
// they leave alone.
QHash<QString, QObject *> CapturedControls()
{
    // Each control is keyed by its own object name so that the enabled sets can be compared as
    // plain string lists. Both QAction and QWidget items are held as QObject, because both expose
    // an "enabled" property.
    return {{"ToolButton4", Form1->ToolButton4},       {"ToolButton3", Form1->ToolButton3},
            {"ToolButton11", Form1->ToolButton11},     {"ToolButton14", Form1->ToolButton14},
            {"ToolButton8", Form1->ToolButton8},       {"SpeedButton16", Form1->SpeedButton16},
            {"Recorder1", Form1->Recorder1},           {"Snapshot1", Form1->Snapshot1},
            {"VideoSettings1", Form1->VideoSettings1}, {"ImageSettings1", Form1->ImageSettings1},
            {"SizeSettings1", Form1->SizeSettings1},   {"ToolButton9", Form1->ToolButton9},
            {"Stop1", Form1->Stop1},                   {"ToolButton13", Form1->ToolButton13},
            {"Pause1", Form1->Pause1},                 {"Keybord1", Form1->Keybord1},
            {"Schedule1", Form1->Schedule1},           {"Record1", Form1->Record1},
            {"Pause2", Form1->Pause2},                 {"Stop2", Form1->Stop2}};
}

// The enabled state is read through the generic "enabled" property, so actions and widgets are
// handled alike. The names are sorted because QHash iteration order is arbitrary, and the tests
// compare against alphabetically sorted literal lists.
QStringList EnabledControls()
{
    QStringList enabled;
    const QHash<QString, QObject *> controls = CapturedControls();
    for (auto it = controls.begin(); it != controls.end(); ++it)
        if (it.value()->property("enabled").toBool())
            enabled << it.key();
    enabled.sort();
    return enabled;
}

// Checks that the file is a BMP with 24 bits per pixel. The bit count is the little-endian 16-bit
// field at byte offset 28 of the header. A file shorter than 30 bytes fails the size check before
// any byte is indexed, because && stops at the first false term.
bool IsBmp24(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(30);
    return header.startsWith("BM") && header.size() == 30 && quint8(header[28]) == 24 && quint8(header[29]) == 0;
}

} // namespace

// The slots run in declaration order against one shared main window. Connection state,
// SnapshotCounter, RecordFrameRate and the save folder carry over from slot to slot. Slots that
// need a live camera therefore call Connect first, and slots that change a global set it back at
// their end.
class TestConnectCommands : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase and finished in cleanupTestCase, so every slot sees the same
    // window and the same Config.ini.
    MainWindowFixture m_window;

private Q_SLOTS:
    void initTestCase() { m_window.Start(); }
    void cleanupTestCase() { m_window.Finish(); }
    // Recorded boxes are cleared before each slot, so each slot's box counts and texts refer to
    // that slot alone.
    void init() { m_window.boxes.clear(); }

    // VideoDevices yields one newline-separated string, so the combo box items are joined the same
    // way before they are compared.
    void settingsListCamerasWithTheCurrentOneSelected()
    {
        QStringList items;
        for (int i = 0; i < SettingForm->cboVideoDevices->count(); ++i)
            items << SettingForm->cboVideoDevices->itemText(i);
        QCOMPARE(items.join(QLatin1Char('\n')), Form1->VideoGrabber1->VideoDevices());
        QVERIFY(items.contains(QStringLiteral("Test Camera")));
    }

    // Timer4 is stopped first, so that finding it active afterwards proves the failed Connect
    // restarted it. The camera selection is restored straight after the click, before any check
    // can return early, so later slots keep their camera.
    void connectWithoutCameraSaysSo()
    {
        const int camera = SettingForm->cboVideoDevices->currentIndex();
        SettingForm->cboVideoDevices->setCurrentIndex(-1);
        Form1->Timer4->stop();
        Form1->ToolButton1->click();
        SettingForm->cboVideoDevices->setCurrentIndex(camera);

        QCOMPARE(m_window.boxes.size(), 1);
        QCOMPARE(m_window.boxes[0].kind, MessageBoxRequest::Kind::Message);
        QCOMPARE(m_window.boxes[0].text, QStringLiteral("Can't connect WebCam"));
        QVERIFY(Form1->Timer4->isActive());
        QCOMPARE(Form1->ToolButton1->text(), QStringLiteral("Connect"));
        QVERIFY(Form1->Image1->isVisible());
        QVERIFY(!Form1->Panel2->isVisible());
        QVERIFY(!Form1->ToolButton4->isEnabled());
    }

    void connectShowsThePictureAndDisconnectTakesItDown()
    {
        // Before any connection, only these two controls are enabled; the check below shows which
        // ones Connect adds.
        QCOMPARE(EnabledControls(), QStringList({"Record1", "SpeedButton16"}));

        Form1->Timer4->stop();
        Form1->Connect1->trigger();
        QVERIFY(Form1->Timer4->isActive());
        QCOMPARE(Form1->ToolButton1->text(), QStringLiteral("Disconnect"));
        QCOMPARE(Form1->Connect1->text(), QStringLiteral("Disconnect"));
        // The button's image index moves from 6 to 7 on connect, and back to 6 on disconnect
        // further down.
        QCOMPARE(ControlImage(Form1->ToolButton1), 7);
        QVERIFY(Form1->Panel2->isVisible());
        QVERIFY(!Form1->Image1->isVisible());
        QCOMPARE(EnabledControls(),
                 QStringList({"ImageSettings1", "Record1", "Recorder1", "SizeSettings1", "Snapshot1", "SpeedButton16",
                              "ToolButton11", "ToolButton14", "ToolButton3", "ToolButton4", "ToolButton8",
                              "VideoSettings1"}));
        // The live picture: the test camera's colour bars, not the black panel.
        QTRY_VERIFY(MeanGreyOf(Form1->VideoGrabber1->grab().toImage()) > 60);
        QCOMPARE(Form1->VideoGrabber1->VideoWidth(), 640);

        // Timer2 is started so that the disconnect can be shown to stop it. Timer4 is stopped
        // again so that its restart can be seen.
        Form1->Timer4->stop();
        Form1->Timer2->start();
        Form1->ToolButton1->click();
        QVERIFY(m_window.boxes.isEmpty());
        QVERIFY(Form1->Timer4->isActive());
        QVERIFY(!Form1->Timer2->isActive());
        QCOMPARE(Form1->ToolButton1->text(), QStringLiteral("Connect"));
        QCOMPARE(Form1->Connect1->text(), QStringLiteral("Connect"));
        QCOMPARE(ControlImage(Form1->ToolButton1), 6);
        QVERIFY(Form1->Image1->isVisible());
        QVERIFY(!Form1->Panel2->isVisible());
        QCOMPARE(EnabledControls(), QStringList{"Record1"});
        // Once disconnected, a synchronous frame capture to a file must fail.
        QVERIFY(!Form1->VideoGrabber1->CaptureFrameSyncTo(fc_BmpFile, m_window.folder.filePath("after.bmp")));
    }

    // The grabber is set to 30 while RecordFrameRate is 15. The 15 read back after the size dialog
    // shows that opening it applies RecordFrameRate. Resetting it to 20 matches FrameRate=20 in
    // the fixture's Config.ini.
    void dialogsOpenModallyAndTheFrameRateStays()
    {
        m_window.Connect();
        RecordFrameRate = 15;
        Form1->VideoGrabber1->SetFrameRate(30);
        QDialog *shown = nullptr;
        // The handler rejects the dialog so that its modal loop returns. `shown` proves the dialog
        // actually opened.
        WithNextDialog(this, [&shown](QDialog *dialog) {
            shown = dialog;
            dialog->reject();
        });
        Form1->SizeSettings1->trigger();
        QVERIFY(shown);
        QCOMPARE(Form1->VideoGrabber1->FrameRate(), 15.0);
        QCOMPARE(Form1->ToolButton1->text(), QStringLiteral("Disconnect"));

        shown = nullptr;
        WithNextDialog(this, [&shown](QDialog *dialog) {
            shown = dialog;
            dialog->reject();
        });
        Form1->Settings1->trigger();
        QCOMPARE(shown, static_cast<QDialog *>(SettingForm));
        RecordFrameRate = 20;
    }

    // `present` lists files written beforehand, `bmp` picks the format, `expected` is the name the
    // snapshot must get, and `counter` is SnapshotCounter afterwards. For example, with Snapshot1,
    // 2 and 4 .bmp present, the free name is Snapshot3.bmp and the counter ends at 4.
    void snapshotNamesAndFiles_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<bool>("bmp");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("counter");
        QTest::newRow("empty folder") << QStringList() << false << "Snapshot1.jpg" << 1;
        QTest::newRow("jpg taken") << QStringList{"Snapshot1.jpg"} << false << "Snapshot2.jpg" << 3;
        QTest::newRow("jpg taken, bmp free") << QStringList{"Snapshot1.jpg"} << true << "Snapshot1.bmp" << 1;
        QTest::newRow("two bmp taken") << QStringList{"Snapshot1.bmp", "Snapshot2.bmp", "Snapshot4.bmp"} << true
                                       << "Snapshot3.bmp" << 4;
    }

    void snapshotNamesAndFiles()
    {
        QFETCH(QStringList, present);
        QFETCH(bool, bmp);
        QFETCH(QString, expected);
        QFETCH(int, counter);
        m_window.Connect();
        // Each data row gets a fresh folder named by its tag, so files from earlier rows never
        // collide.
        const QString folder = m_window.UseSaveFolder(QTest::currentDataTag());
        for (const QString &name : present)
            WriteFile(folder + QLatin1Char('/') + name);
        SnapshotCounter = 1;
        (bmp ? Form1->Ellipse : Form1->Rectangle)->trigger();
        const int rowsBefore = Form1->ListView1->Count();

        Form1->ToolButton3->click();
        Form1->Rectangle->trigger();

        QVERIFY2(m_window.boxes.isEmpty(), qPrintable(m_window.Texts().join(", ")));
        QCOMPARE(SnapshotCounter, counter);
        const QString path = folder + QLatin1Char('/') + expected;
        if (bmp)
            QVERIFY(IsBmp24(path));
        else
            QVERIFY(MediaCheck::Run(QStringLiteral("djpeg"), {QStringLiteral("-outfile"), QStringLiteral("/dev/null"), path}));
        QCOMPARE(QImage(path).size(), QSize(640, 480));
        // The placeholder files hold the 15 bytes of "not a recording", so this size shows that
        // none of them was overwritten.
        for (const QString &name : present)
            QCOMPARE(QFile(folder + QLatin1Char('/') + name).size(), qint64(15));

        QCOMPARE(Form1->ListView1->Count(), rowsBefore + 1);
        const TListItem &row = Form1->ListView1->Item(0);
        QCOMPARE(row.Caption, expected);
        QCOMPARE(row.SubItems.value(2), QStringLiteral("640 x 480 ") + (bmp ? "BMP" : "JPG"));
        // The size column reads below one megabyte with two decimals, using either a point or a
        // comma depending on the locale.
        QVERIFY2(QRegularExpression(QStringLiteral("^0[.,]\\d\\d MB$")).match(row.SubItems.value(1)).hasMatch(),
                 qPrintable(row.SubItems.value(1)));
        QCOMPARE(row.SubItems.value(3), QString());
        // The new row's thumbnail is the last image added, and both image lists grew together.
        QCOMPARE(row.ImageIndex, Form1->ImageList3->Count() - 1);
        QCOMPARE(Form1->ImageList4->Count(), Form1->ImageList3->Count());
        QCOMPARE(Form1->ListView1->Selected(), 0);
    }

    // A row left by a file deleted outside the program gives way to the new file of that name.
    void snapshotReplacesTheRowOfAFileDeletedOutside()
    {
        // The list holds two rows whose files do not exist in the new folder, one of them named
        // Snapshot1.jpg. The shot must reuse that row, so the count stays at 2, with the new file
        // on top and the status bar counting two images.
        m_window.Connect();
        m_window.UseSaveFolder(QStringLiteral("deleted outside"));
        Form1->ListView1->Clear();
        Form1->ListView1->Add(TListItem{QStringLiteral("kept.jpg"), {{}, {}, {}, {}}, -1});
        Form1->ListView1->Add(TListItem{QStringLiteral("Snapshot1.jpg"), {{}, {}, QStringLiteral("1 x 1 JPG"), {}}, -1});
        SnapshotCounter = 1;
        Form1->Rectangle->trigger();

        Form1->ToolButton3->click();

        QCOMPARE(Form1->ListView1->Count(), 2);
        QCOMPARE(Form1->ListView1->Item(0).Caption, QStringLiteral("Snapshot1.jpg"));
        QCOMPARE(Form1->ListView1->Item(0).SubItems.value(2), QStringLiteral("640 x 480 JPG"));
        QCOMPARE(Form1->ListView1->Item(1).Caption, QStringLiteral("kept.jpg"));
        QCOMPARE(Form1->StatusBar1->PanelText(2), QStringLiteral("2 Images, 0 Videos"));
    }

    void snapshotThatCannotBeWrittenAddsNothing()
    {
        m_window.Connect();
        const QString folder = m_window.UseSaveFolder(QStringLiteral("blocked"));
        // A folder with the snapshot's name makes the file impossible to write. The result is one
        // message box, no new row, and a counter that does not move.
        QDir().mkdir(folder + QStringLiteral("/Snapshot1.jpg"));
        SnapshotCounter = 1;
        const int rowsBefore = Form1->ListView1->Count();
        Form1->Snapshot1->trigger();
        QCOMPARE(m_window.Texts(), QStringList{"Can't capture image."});
        QCOMPARE(Form1->ListView1->Count(), rowsBefore);
        QCOMPARE(SnapshotCounter, 1);
    }

    void shutterSoundWhenAsked()
    {
        m_window.Connect();
        m_window.UseSaveFolder(QStringLiteral("sound"));
        const QString sound = TApplication::ProgramFolder() + QStringLiteral("/Camera.wav");
        // The file is checked as absent before copying, so the removal below cannot delete a sound
        // that was already in the program folder.
        QVERIFY(!QFileInfo::exists(sound));
        QVERIFY(QFile::copy(QStringLiteral(PELORIN_PROGRAM_FOLDER "/Camera.wav"), sound));
        QStringList played;
        // Played files are recorded instead of sounded. An empty path stands for the beep used
        // when Camera.wav is missing.
        SetSoundRecorder([&played](const QString &file) { played << file; });

        PlaySoundAfterCapture = false;
        Form1->ToolButton3->click();
        QVERIFY(played.isEmpty());
        PlaySoundAfterCapture = true;
        Form1->ToolButton3->click();
        QCOMPARE(played, QStringList{sound});
        // Without the file: the desktop's beep.
        QFile::remove(sound);
        Form1->ToolButton3->click();
        QCOMPARE(played, QStringList({sound, QString()}));

        SetSoundRecorder({});
        PlaySoundAfterCapture = false;
    }
};

// The test runs on the shared runtime folder, since RunWindowTest defaults to
// RuntimeFolder::Shared.
int main(int argc, char **argv)
{
    return RunWindowTest<TestConnectCommands>(argc, argv);
}

#include "test_connectcommands.moc"
