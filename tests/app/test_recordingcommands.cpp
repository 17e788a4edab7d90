// Record, Pause/Resume and Stop on the real main window with the test camera and
// microphone: the files they leave (decoded frame by frame), the rows, the two
// clocks on a clock the test sets, the tray icon, and every way a recording ends.

#include "MainWindowFixture.h"
#include "RecordedSpan.h"
#include "TestSlowdown.h"
#include "WindowTestMain.h"

#include "app/CommandSupport.h"
#include "library/filelist/FileListRow.h"
#include "library/filelist/Thumbnails.h"
#include "platform/capture/TestDevices.h"
#include "platform/tray/TCoolTrayIcon.h"
#include "platform/ui/views/ImageList.h"
#include "platform/ui/views/ListView.h"

#include <QAction>
#include <QRegularExpression>

using MediaCheck::Report;

namespace {

// One second as a fraction of a day, the unit of TDateTime here. For example, start -
// std::floor(start) keeps only the time of day, and 5 * kSecond shows as five seconds elapsed.
constexpr double kSecond = 1.0 / 86400;

int RowNamed(const QString &caption)
{
    // Linear search by caption. The first row with that caption wins, and -1 means no row has it,
    // which callers check with row >= 0.
    for (int row = 0; row < Form1->ListView1->Count(); ++row)
        if (Form1->ListView1->Item(row).Caption == caption)
            return row;
    return -1;
}

QString SubItem(int row, int column)
{
    // value() yields an empty string for a missing column, so checks on a short row fail by
    // comparison and do not crash.
    return Form1->ListView1->Item(row).SubItems.value(column);
}

bool Matches(const QString &text, const QString &pattern)
{
    // anchoredPattern makes the whole text match, not just a part of it.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch();
}

// A check helper's QVERIFY leaves only the helper: this leaves the test too, so
// that a fault is reported once and not again by every check after it.
#define STOP_IF_FAILED(check)              \
    do {                                   \
        check;                             \
        if (QTest::currentTestFailed())    \
            return;                        \
    } while (false)

// Every frame and every sample decodes, by two readers, and the picture lasts
// as long as the span the test measured, with the sound beside it.
void CheckPlays(const QString &path, const RecordedSpan &span, double tolerance)
{
    // Both the length tolerance and the 0.3 s sound bound go through Slowed, so they follow the
    // same slowdown setting.
    tolerance = Slowed(tolerance);
    // Discover must find a sound stream. A file with pictures only fails here, before the
    // frame-by-frame passes.
    const Report header = MediaCheck::Discover(path);
    QVERIFY2(header.readable, qPrintable(header.log));
    QVERIFY2(!header.audioCodec.isEmpty(), qPrintable(header.log));
    const Report probed = MediaCheck::ProbeEveryFrame(path);
    QVERIFY2(probed.readable, qPrintable(probed.log));
    // The test camera is taken as 20 frames per second. For example, 40 probed frames make 2.0 s
    // of picture, which must fit the measured span within the tolerance.
    const double pictureSeconds = probed.videoFrames / 20.0;
    QVERIFY2(span.Fits(pictureSeconds, tolerance), qPrintable(span.Text(pictureSeconds)));
    const Report decoded = MediaCheck::DecodeEveryFrame(path);
    QVERIFY2(decoded.readable, qPrintable(decoded.log));
    // The decoded sound must last within Slowed(0.3) s of the picture length, so one stream may
    // not stop early or run on.
    QVERIFY2(qAbs(decoded.audioSeconds - pictureSeconds) <= Slowed(0.3), qPrintable(QString::number(decoded.audioSeconds)));
}

// Stop's row: the file's size on disk, its duration, and "Done".
void CheckDoneRow(const QString &path)
{
    const int row = RowNamed(QFileInfo(path).fileName());
    QVERIFY(row >= 0);
    // Column 1 reads like "0.41 MB - 00:00:02": the size text from MegabytesText, then the
    // duration. The fixed "00:00:0" prefix allows only durations under ten seconds.
    QVERIFY2(SubItem(row, 1).startsWith(MegabytesText(QFileInfo(path).size()) + QStringLiteral(" MB - 00:00:0")),
             qPrintable(SubItem(row, 1)));
    QCOMPARE(SubItem(row, 3), QStringLiteral("Done"));
    // Stop leaves the finished row selected.
    QCOMPARE(Form1->ListView1->Selected(), row);
}

void CheckIdle()
{
    // No file open and not paused. Record is enabled again, while Stop and Pause are disabled in
    // all three places they appear.
    QVERIFY(CurrentRecordingFile.isEmpty());
    QVERIFY(!RecordingPaused);
    QVERIFY(Form1->ToolButton4->isEnabled() && Form1->Recorder1->isEnabled() && Form1->Record1->isEnabled());
    QVERIFY(!Form1->ToolButton9->isEnabled() && !Form1->Stop1->isEnabled() && !Form1->Stop2->isEnabled());
    QVERIFY(!Form1->ToolButton13->isEnabled() && !Form1->Pause1->isEnabled() && !Form1->Pause2->isEnabled());
    // The pause button returns to its "Pause" caption and image 2, even when the recording was
    // stopped while paused.
    QCOMPARE(Form1->ToolButton13->text(), QStringLiteral("Pause"));
    QCOMPARE(ControlImage(Form1->ToolButton13), 2);
    QCOMPARE(ControlImage(Form1->Pause2), 2);
    // Timer6 is included, so Stop must also end a Timer6 that recordPauseResumeStop starts on
    // purpose.
    QVERIFY(!Form1->Timer2->isActive() && !Form1->Timer5->isActive() && !Form1->Timer6->isActive());
    // Tray icon 1 and a title ending in " - Stop" are the idle state. Icons 0, 2 and 3 are used
    // while recording or paused.
    QCOMPARE(TrayIcon->IconIndex(), 1);
    QCOMPARE(Application->Title(), QStringLiteral("Pelorin - Stop"));
}

} // namespace

class TestRecordingCommands : public QObject
{
    Q_OBJECT

private:
    MainWindowFixture m_window;

    // Record into a fresh save folder; the file the window chose.
    QString Record(const QString &folderName, RecordedSpan &span)
    {
        m_window.Connect();
        m_window.UseSaveFolder(folderName);
        // The click runs inside span.Start, so the measured span begins with the command. The file
        // name is read from CurrentRecordingFile right after the click.
        span.Start([] { Form1->ToolButton4->click(); });
        return CurrentRecordingFile;
    }

private Q_SLOTS:
    void initTestCase() { m_window.Start(); }
    void cleanupTestCase() { m_window.Finish(); }

    void init()
    {
        m_window.boxes.clear();
        m_window.answer = IDOK;
        VideoCounter = 1;
        OutputFormatIndex = 0;
    }

    // A failed check must not leave the next test a running recording.
    void cleanup()
    {
        // Stops through the handler directly, so a test that failed halfway does not leave a
        // recording for the next test.
        if (!CurrentRecordingFile.isEmpty())
            Form1->ToolButton9Click();
    }

    void recordPauseResumeStop()
    {
        m_window.Connect();
        const QString folder = m_window.UseSaveFolder(QStringLiteral("main"));
        Form1->ListView1->Insert(0, TListItem{QStringLiteral("old.avi"), {{}, {}, {}, QStringLiteral("Done")}, -1});
        const TDateTime start = m_window.now;
        WriteFile(folder + QStringLiteral("/Videoclip1.bmp"));

        RecordedSpan span;
        span.Start([] { Form1->ToolButton4->click(); });
        QVERIFY2(m_window.boxes.isEmpty(), qPrintable(m_window.Texts().join(", ")));
        const QString path = folder + QStringLiteral("/Videoclip1.avi");
        QCOMPARE(CurrentRecordingFile, path);
        QCOMPARE(VideoCounter, 1);
        QCOMPARE(SubItem(RowNamed(QStringLiteral("old.avi")), 3), QString());
        const TListItem row = Form1->ListView1->Item(0);
        QCOMPARE(row.Caption, QStringLiteral("Videoclip1.avi"));
        QCOMPARE(row.SubItems.mid(1), QStringList({"Recording", "640 x 480 Video", "Record"}));
        QCOMPARE(row.SubItems.value(0), DateTimeText(start));
        QCOMPARE(Form1->ListView1CustomDrawItem(row), QColor(255, 0, 0));
        QCOMPARE(Form1->ListView1->Selected(), 0);
        // The first frame became the thumbnail, in the cache and nowhere else.
        QCOMPARE(Form1->ImageList4->Count(), Form1->ImageList3->Count());
        QCOMPARE(row.ImageIndex, Form1->ImageList3->Count() - 1);
        QVERIFY(QFileInfo(ThumbnailCacheFolder(folder) + QStringLiteral("/ThumbVideoclip1.bmp")).isFile());
        QCOMPARE(QFileInfo(folder + QStringLiteral("/Videoclip1.bmp")).size(), qint64(15));
        QCOMPARE(Application->Title(), QStringLiteral("00:00:00"));
        QCOMPARE(TrayIcon->IconIndex(), 0);
        // While recording, Record, the schedule and keyboard commands are disabled, and Pause and
        // Stop are enabled.
        QVERIFY(!Form1->ToolButton4->isEnabled() && !Form1->Record1->isEnabled() && !Form1->ToolButton11->isEnabled());
        QVERIFY(!Form1->Keybord1->isEnabled() && !Form1->Schedule1->isEnabled() && !Form1->SpeedButton16->isEnabled());
        QVERIFY(Form1->ToolButton13->isEnabled() && Form1->Pause2->isEnabled() && Form1->Stop2->isEnabled());
        QVERIFY(Form1->ToolButton3->isEnabled() && Form1->ToolButton1->isEnabled());
        QVERIFY(Form1->Timer2->isActive() && Form1->Timer5->isActive());

        // RunFor lets real frames be written, while Advance moves only the test's clock. Calling
        // Timer5Timer directly makes the title read that clock: 2 s after the start gives
        // 00:00:02.
        RunFor(1000);
        m_window.Advance(2);
        Form1->Timer5Timer();
        QCOMPARE(Application->Title(), QStringLiteral("00:00:02 Recording"));
        QVERIFY2(Matches(SubItem(0, 1), QStringLiteral("0[.,]\\d\\d MB - 00:00:02")), qPrintable(SubItem(0, 1)));
        QVERIFY(Form1->VideoGrabber1->RecordingKBytesWrittenToDisk() > 0);
        Form1->Timer2Timer();
        // The start time shows the time of day only, with the whole days cut off.
        QCOMPARE(Form1->StatusBar1->PanelText(0), QStringLiteral("Start Time: ") + DateTimeText(start - std::floor(start)));
        QCOMPARE(Form1->StatusBar1->PanelText(1), QStringLiteral("Elapsed Time: ") + DateTimeText(2 * kSecond));

        // Pausing ends the measured span, so the paused time is not counted in the picture length
        // that CheckPlays expects.
        span.Stop([] { Form1->Pause2->trigger(); });
        QVERIFY(RecordingPaused);
        for (QString caption : {Form1->ToolButton13->text(), Form1->Pause1->text(), Form1->Pause2->text()})
            QCOMPARE(caption, QStringLiteral("Resume"));
        QCOMPARE(ControlImage(Form1->Pause2), 3);
        QCOMPARE(TrayIcon->IconIndex(), 3);
        RunFor(1000);
        m_window.Advance(1);
        const QString sizeWhenPaused = SubItem(0, 1);
        // Each Timer5 tick while paused flips Tag between 0 and 1. With Tag 1 the title adds
        // "Paused" and uses button image 2 and tray icon 3. Otherwise the word is dropped, with
        // image 3 and tray icon 2, so the indicators blink.
        for (int tick = 0; tick < 2; ++tick) {
            const int phase = Form1->Timer5->Tag;
            Form1->Timer5Timer();
            QCOMPARE(Form1->Timer5->Tag, phase == 1 ? 0 : 1);
            const bool withWord = Form1->Timer5->Tag == 1;
            // The title stays at 00:00:02 although the clock moved on by 1 s: the title counts
            // recorded time only.
            QCOMPARE(Application->Title(), withWord ? QStringLiteral("00:00:02 Paused") : QStringLiteral("00:00:02"));
            QCOMPARE(ControlImage(Form1->ToolButton13), withWord ? 2 : 3);
            QCOMPARE(TrayIcon->IconIndex(), withWord ? 3 : 2);
        }
        // The size text in the row does not change over the paused ticks.
        QCOMPARE(SubItem(0, 1), sizeWhenPaused);
        Form1->Timer2Timer();
        // The elapsed time in the status bar does count the pause: 2 s recorded plus 1 s paused
        // gives 3 s.
        QCOMPARE(Form1->StatusBar1->PanelText(1), QStringLiteral("Elapsed Time: ") + DateTimeText(3 * kSecond));

        // Resume is a click on the same button, and it starts a new measured span.
        span.Start([] { Form1->ToolButton13->click(); });
        QVERIFY(!RecordingPaused);
        QCOMPARE(Form1->Pause1->text(), QStringLiteral("Pause"));
        QCOMPARE(ControlImage(Form1->ToolButton13), 2);
        QCOMPARE(ControlImage(Form1->Pause2), 2);
        QCOMPARE(TrayIcon->IconIndex(), 0);
        RunFor(1000);
        m_window.Advance(2);
        Form1->Timer5Timer();
        // The title shows 2 + 2 = 4 recorded seconds, while the elapsed time below shows 2 + 1 + 2
        // = 5.
        QCOMPARE(Application->Title(), QStringLiteral("00:00:04 Recording"));
        Form1->Timer2Timer();
        const QStringList statusTexts = {Form1->StatusBar1->PanelText(0), Form1->StatusBar1->PanelText(1)};
        QCOMPARE(statusTexts[1], QStringLiteral("Elapsed Time: ") + DateTimeText(5 * kSecond));

        // Timer6 is started on purpose so that CheckIdle proves Stop turns it off too.
        Form1->Timer6->start();
        span.Stop([] { Form1->Stop1->trigger(); });
        QVERIFY2(m_window.boxes.isEmpty(), qPrintable(m_window.Texts().join(", ")));
        STOP_IF_FAILED(CheckIdle());
        STOP_IF_FAILED(CheckDoneRow(path));
        // Stop leaves the status bar texts as the last Timer2 tick set them.
        QCOMPARE(QStringList({Form1->StatusBar1->PanelText(0), Form1->StatusBar1->PanelText(1)}), statusTexts);
        QVERIFY(!Form1->ListView1CustomDrawItem(Form1->ListView1->Item(0)).isValid());
        // Two seconds of pictures; with the paused one it would be three.
        STOP_IF_FAILED(CheckPlays(path, span, 0.6));
    }

    void wmvPastMidnightAndBeyondADay()
    {
        // Two seconds before midnight at the end of day 46000. The recording crosses into the next
        // day after 2 s.
        m_window.now = 46000 + 1 - 2 * kSecond;
        const TDateTime start = m_window.now;
        const QString folder = m_window.folder.filePath(QStringLiteral("wmv"));
        QDir().mkpath(folder);
        WriteFile(folder + QStringLiteral("/Videoclip1.avi"));
        OutputFormatIndex = 1;
        RecordedSpan span;
        const QString path = Record(QStringLiteral("wmv"), span);
        QCOMPARE(path, folder + QStringLiteral("/Videoclip1.wmv"));

        m_window.Advance(5);
        Form1->Timer2Timer();
        // The start time keeps the time of day before midnight, found by cutting off the 46000
        // whole days.
        QCOMPARE(Form1->StatusBar1->PanelText(0), QStringLiteral("Start Time: ") + DateTimeText(start - 46000));
        QCOMPARE(Form1->StatusBar1->PanelText(1), QStringLiteral("Elapsed Time: ") + DateTimeText(5 * kSecond));
        // One more day on the clock: the elapsed time keeps counting hours past 24 instead of
        // wrapping, giving 24:00:05.
        m_window.Advance(86400);
        Form1->Timer2Timer();
        QCOMPARE(Form1->StatusBar1->PanelText(1), QStringLiteral("Elapsed Time: 24:00:05"));
        Form1->Timer5Timer();
        // The title still reads 00:00:05 after the added day, unlike the elapsed time in the
        // status bar.
        QCOMPARE(Application->Title(), QStringLiteral("00:00:05 Recording"));

        RunFor(1000);
        span.Stop([] { Form1->ToolButton9->click(); });
        STOP_IF_FAILED(CheckIdle());
        STOP_IF_FAILED(CheckDoneRow(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(8), QByteArray::fromHex("3026b2758e66cf11")); // the ASF header object
        STOP_IF_FAILED(CheckPlays(path, span, 0.6));
        QCOMPARE(QFileInfo(folder + QStringLiteral("/Videoclip1.avi")).size(), qint64(15));
    }

    void counterSkipsClipsThatAreThere()
    {
        const QString folder = m_window.folder.filePath(QStringLiteral("counter"));
        QDir().mkpath(folder);
        // Clips 1 to 3 exist, so the new recording skips them to Videoclip4 and VideoCounter then
        // reads 5.
        for (int i = 1; i <= 3; ++i)
            WriteFile(folder + QStringLiteral("/Videoclip%1.avi").arg(i));
        RecordedSpan span;
        const QString path = Record(QStringLiteral("counter"), span);
        QCOMPARE(path, folder + QStringLiteral("/Videoclip4.avi"));
        QCOMPARE(VideoCounter, 5);
        RunFor(1000);
        span.Stop([] { Form1->ToolButton9->click(); });
        STOP_IF_FAILED(CheckDoneRow(path));
        STOP_IF_FAILED(CheckPlays(path, span, 0.6));
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(QFileInfo(folder + QStringLiteral("/Videoclip%1.avi").arg(i)).size(), qint64(15));
        // A later recording of the run goes on from the counter.
        QFile::remove(folder + QStringLiteral("/Videoclip2.avi"));
        // Videoclip2 is free again, but the next recording uses 5 because the number comes from
        // the counter.
        Form1->ToolButton4->click();
        QCOMPARE(CurrentRecordingFile, folder + QStringLiteral("/Videoclip5.avi"));
        RunFor(500);
        Form1->ToolButton9->click();
    }

    // The case: Videoclip1.avi was listed, then deleted outside the program.
    void recordingReplacesTheRowOfAFileDeletedOutside()
    {
        m_window.Connect();
        m_window.UseSaveFolder(QStringLiteral("deleted outside"));
        Form1->ListView1->Clear();
        // An old row for the same name, holding a size and duration from the earlier file.
        // Starting the recording reuses this row instead of adding a second one.
        Form1->ListView1->Add(TListItem{QStringLiteral("Videoclip1.avi"), {{}, QStringLiteral("1.00 MB - 00:00:05"), {}, {}}, -1});
        Form1->ToolButton4->click();
        QCOMPARE(Form1->ListView1->Count(), 1);
        QCOMPARE(SubItem(0, 1), QStringLiteral("Recording"));
        RunFor(500);
        Form1->ToolButton9->click();
        QCOMPARE(Form1->ListView1->Count(), 1);
        STOP_IF_FAILED(CheckDoneRow(m_window.folder.filePath(QStringLiteral("deleted outside/Videoclip1.avi"))));
        // The clip is counted once in the status bar.
        QCOMPARE(Form1->StatusBar1->PanelText(2), QStringLiteral("0 Images, 1 Videos"));
    }

    // The start's scan runs while the window is up and joins later: a Record
    // meanwhile takes a free number and keeps its one row on top; the folder's
    // rows join beneath it in the order the show's sort gave.
    void recordWhileTheStartScanRuns()
    {
        m_window.Connect();
        const QString folder = m_window.UseSaveFolder(QStringLiteral("start scan"));
        const QDateTime noon(QDate(2025, 12, 10), QTime(12, 0));
        const QStringList byDate{"Snapshot2.jpg", "Videoclip2.avi", "Snapshot1.jpg", "Videoclip1.avi"};
        // Each file is 60 s older than the one before it, so byDate is already newest first.
        for (qsizetype index = 0; index < byDate.size(); ++index) {
            QFile file(folder + QLatin1Char('/') + byDate[index]);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a recording");
            // The buffered bytes are written out before the time is set, so no later write can
            // change the modification time again.
            QVERIFY(file.flush());
            QVERIFY(file.setFileTime(noon.addSecs(-60 * index), QFileDevice::FileModificationTime));
        }
        SortAscending[1] = false;

        Form1->ReloadFileList();
        Form1->ListView1ColumnClick(1); // the show's sort, by date, newest first
        Form1->ToolButton4->click();
        const QString path = CurrentRecordingFile;
        // Clips 1 and 2 exist, so the recording takes number 3 even while the scan is running.
        QCOMPARE(path, folder + QStringLiteral("/Videoclip3.avi"));
        // Waits until the background scan has merged its rows.
        QTRY_VERIFY(!Form1->FileListScanRunning());

        QStringList captions;
        for (int row = 0; row < Form1->ListView1->Count(); ++row)
            captions << Form1->ListView1->Item(row).Caption;
        // The recording row stays on top once, with the scanned rows beneath it in date order.
        QCOMPARE(captions, QStringList{"Videoclip3.avi"} + byDate);
        QCOMPARE(Form1->StatusBar1->PanelText(2), QStringLiteral("2 Images, 3 Videos"));
        RunFor(500);
        Form1->ToolButton9->click();
        STOP_IF_FAILED(CheckDoneRow(path));
        for (const QString &name : {QStringLiteral("Videoclip1.avi"), QStringLiteral("Videoclip2.avi")})
            QCOMPARE(QFileInfo(folder + QLatin1Char('/') + name).size(), qint64(15));
    }

    void disconnectWhileRecording_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("No keeps recording") << int(IDNO);
        QTest::newRow("Yes stops, then disconnects") << int(IDYES);
    }

    void disconnectWhileRecording()
    {
        QFETCH(int, answer);
        RecordedSpan span;
        // The answer goes into the folder name, so each data row records into its own folder.
        const QString path = Record(QStringLiteral("disconnect%1").arg(answer), span);
        RunFor(1000);
        m_window.answer = answer;
        // The span ends when the Disconnect click begins. With Yes, the recording is over once the
        // click returns. With No, the span is reopened by span.Stop around the later Stop.
        span.StopBegins();
        Form1->ToolButton1->click();
        if (answer == IDYES)
            span.StopEnds();
        QCOMPARE(m_window.boxes.size(), 1);
        QCOMPARE(m_window.boxes[0].text, QStringLiteral("The webcam is recording video now.\n\nDo you want to Stop it?"));
        QCOMPARE(m_window.boxes[0].caption, QStringLiteral("Note"));
        // The box offers only Yes and No, and the fixture's answer picks between them.
        QCOMPARE(m_window.boxes[0].flags, unsigned(MB_YESNO));
        if (answer == IDNO) {
            QCOMPARE(CurrentRecordingFile, path);
            QCOMPARE(Form1->ToolButton1->text(), QStringLiteral("Disconnect"));
            QVERIFY(Form1->ToolButton9->isEnabled());
            span.Stop([] { Form1->ToolButton9->click(); });
        } else {
            // With Yes, the window is disconnected: the idle picture shows and Record is disabled.
            QCOMPARE(Form1->ToolButton1->text(), QStringLiteral("Connect"));
            QVERIFY(Form1->Image1->isVisible());
            QVERIFY(!Form1->ToolButton4->isEnabled());
        }
        QVERIFY(CurrentRecordingFile.isEmpty());
        STOP_IF_FAILED(CheckDoneRow(path));
        STOP_IF_FAILED(CheckPlays(path, span, 0.6));
    }

    void cameraLostWhileRecording()
    {
        RecordedSpan span;
        const QString path = Record(QStringLiteral("lost"), span);
        RunFor(1500);
        // The user reads the box for a while; the file is already whole meanwhile.
        Report atTheBox;
        qint64 sizeAtTheBox = -1;
        // Runs while the lost-device box is up. It measures the file at that moment, then waits a
        // further second as if the user were still reading.
        m_window.onBox = [&] {
            span.StopEnds();
            atTheBox = MediaCheck::Discover(path);
            sizeAtTheBox = QFileInfo(path).size();
            RunFor(1000);
        };
        span.StopBegins();
        // Makes every running test camera fail, and the window reacts by disconnecting.
        TestDevices::FailRunningTestCameras();
        QTRY_COMPARE(Form1->ToolButton1->text(), QStringLiteral("Connect"));
        m_window.onBox = nullptr;
        // After 1.5 s of recording, the file can already be read with more than 1 s of length
        // while the box is still up.
        QVERIFY2(atTheBox.readable && atTheBox.duration > 1, qPrintable(atTheBox.log));
        // The size is the same as while the box was shown, so nothing more was written after it.
        QCOMPARE(QFileInfo(path).size(), sizeAtTheBox);
        const Report decoded = MediaCheck::DecodeEveryFrame(path);
        // Sound and picture end together within 0.1 s, with the picture at 20 frames per second.
        QVERIFY2(qAbs(decoded.audioSeconds - decoded.videoFrames / 20.0) <= 0.1,
                 qPrintable(QStringLiteral("sound %1 s, picture %2 frames").arg(decoded.audioSeconds).arg(decoded.videoFrames)));
        QCOMPARE(m_window.boxes.size(), 1);
        QCOMPARE(m_window.boxes[0].text, QStringLiteral("Device is lost.\n\nPlease Check your Webcam."));
        QCOMPARE(m_window.boxes[0].caption, QStringLiteral("Note"));
        QVERIFY(CurrentRecordingFile.isEmpty());
        QVERIFY(!Form1->ToolButton4->isEnabled());
        QVERIFY(Form1->Image1->isVisible());
        STOP_IF_FAILED(CheckDoneRow(path));
        STOP_IF_FAILED(CheckPlays(path, span, 0.6));
    }

    void saveFolderGoneWhileRecording_data()
    {
        QTest::addColumn<bool>("renamed");
        QTest::newRow("deleted") << false;
        QTest::newRow("renamed") << true;
    }

    // The row goes with the folder; the user learns where the recording went.
    void saveFolderGoneWhileRecording()
    {
        QFETCH(bool, renamed);
        const QString folder = m_window.folder.filePath(renamed ? QStringLiteral("renamed") : QStringLiteral("deleted"));
        RecordedSpan span;
        // Record takes a folder name, not a path, so only the last part of the chosen folder is
        // passed.
        const QString path = Record(QFileInfo(folder).fileName(), span);
        RunFor(1000);
        const QString moved = folder + QStringLiteral(" (old)");
        // The folder is moved to the " (old)" name or removed with everything in it while the
        // recording is still writing.
        QVERIFY(renamed ? QDir().rename(folder, moved) : QDir(folder).removeRecursively());
        RunFor(500);
        const int rows = Form1->ListView1->Count();
        span.Stop([] { Form1->ToolButton9->click(); });
        const QString expected =
            renamed ? QStringLiteral("The recording %1 was moved while recording.\n\nIt is saved as %2.")
                          .arg(path, moved + QStringLiteral("/Videoclip1.avi"))
                    : QStringLiteral("The recording %1 is lost: it was deleted while recording.").arg(path);
        QCOMPARE(m_window.Texts(), QStringList{expected});
        QCOMPARE(m_window.boxes[0].kind, MessageBoxRequest::Kind::Message);
        QCOMPARE(m_window.boxes[0].caption, QStringLiteral("Pelorin"));
        // The recording's row is removed from the list along with its folder.
        QCOMPARE(Form1->ListView1->Count(), rows - 1);
        STOP_IF_FAILED(CheckIdle());
        if (renamed)
            STOP_IF_FAILED(CheckPlays(moved + QStringLiteral("/Videoclip1.avi"), span, 0.6));
    }

    void recordFromTheTrayWhileNotConnected()
    {
        m_window.Connect();
        // Disconnects again before recording, so the tray Record has to start the camera itself.
        Form1->ToolButton1->click();
        const QString folder = m_window.UseSaveFolder(QStringLiteral("tray"));
        RecordedSpan span;
        // The span is opened before the command and closed only once data reaches the disk, so the
        // camera's start-up time is not counted.
        span.StartBegins();
        Form1->Record1->trigger();
        QCOMPARE(CurrentRecordingFile, folder + QStringLiteral("/Videoclip1.avi"));
        // The camera was only just started: the recording counts from its first frames.
        QTRY_VERIFY_WITH_TIMEOUT(Form1->VideoGrabber1->RecordingKBytesWrittenToDisk() > 0, 10000);
        span.StartEnds();
        RunFor(1000);
        span.Stop([] { Form1->Stop2->trigger(); });
        QVERIFY2(m_window.boxes.isEmpty(), qPrintable(m_window.Texts().join(", ")));
        STOP_IF_FAILED(CheckDoneRow(CurrentRecordingFile.isEmpty() ? folder + QStringLiteral("/Videoclip1.avi") : QString()));
        STOP_IF_FAILED(CheckPlays(folder + QStringLiteral("/Videoclip1.avi"), span, 0.6));
        // After Stop, the window goes back to not connected, as it was before the tray Record, and
        // Record stays enabled.
        QCOMPARE(Form1->ToolButton1->text(), QStringLiteral("Connect"));
        QVERIFY(Form1->Record1->isEnabled());
        // The camera is not left running behind the idle picture.
        QVERIFY(!Form1->VideoGrabber1->CaptureFrameSyncTo(fc_BmpFile, m_window.folder.filePath("after.bmp")));
    }

    void recordIntoUnwritableFolderSaysSoAndAddsNothing()
    {
        m_window.Connect();
        m_window.UseSaveFolder(QStringLiteral("unwritable"));
        WriteFile(SaveFolder + QStringLiteral("/plain file"));
        // Below a plain file nothing can be made, not even by root.
        SaveFolder += QStringLiteral("/plain file/Pelorin");
        Form1->ListView1->Insert(0, TListItem{QStringLiteral("old.avi"), {{}, {}, {}, QStringLiteral("Done")}, -1});
        const int rows = Form1->ListView1->Count();
        // The title and a tray icon that recording never uses are saved before the click, to prove
        // the failed Record changes neither.
        const QString title = Application->Title();
        TrayIcon->SetIconIndex(4);

        Form1->ToolButton4->click();
        QCOMPARE(m_window.Texts(), QStringList{"Can't Recording Video File"});
        QCOMPARE(m_window.boxes[0].kind, MessageBoxRequest::Kind::Message);
        QCOMPARE(Form1->ListView1->Count(), rows);
        // The old row loses its "Done" even here, though no row is added and no file is chosen.
        QCOMPARE(SubItem(0, 3), QString());
        QVERIFY(CurrentRecordingFile.isEmpty());
        // The counter does not move when nothing could be recorded.
        QCOMPARE(VideoCounter, 1);
        QVERIFY(Form1->ToolButton4->isEnabled() && !Form1->ToolButton9->isEnabled() && !Form1->ToolButton13->isEnabled());
        QVERIFY(!Form1->Timer2->isActive() && !Form1->Timer5->isActive());
        QCOMPARE(Application->Title(), title);
        QCOMPARE(TrayIcon->IconIndex(), 4);
    }

    void recordingThatFailsOrLeavesNothing()
    {
        // The component reports a write that failed after it has ended the recording.
        RecordedSpan span;
        const QString kept = Record(QStringLiteral("failed"), span);
        RunFor(1500);
        bool stopped = false;
        // The recording is ended on the component first, and only then is the failure signal
        // emitted, in that order.
        span.Stop([&stopped] { stopped = Form1->VideoGrabber1->StopRecording(); });
        QVERIFY(stopped);
        Q_EMIT Form1->VideoGrabber1->RecordingFailed(QStringLiteral("No space left on device"));
        QCOMPARE(m_window.boxes.size(), 1);
        // The box text includes the reason given by the component.
        QVERIFY2(m_window.boxes[0].text.contains(QStringLiteral("No space left on device")), qPrintable(m_window.boxes[0].text));
        STOP_IF_FAILED(CheckIdle());
        STOP_IF_FAILED(CheckDoneRow(kept));
        STOP_IF_FAILED(CheckPlays(kept, span, 0.6));

        // A Stop that finds no file keeps no row for it and says so.
        m_window.boxes.clear();
        // A second clip in the same folder: Videoclip2.avi, because clip 1 is kept.
        Form1->ToolButton4->click();
        const QString gone = CurrentRecordingFile;
        RunFor(500);
        Form1->VideoGrabber1->StopRecording();
        // The file is deleted after the component has stopped, so the Stop command finds no file.
        QVERIFY(QFile::remove(gone));
        Form1->ToolButton9->click();
        QCOMPARE(m_window.Texts(), QStringList{"Nothing could be recorded into Videoclip2.avi."});
        QCOMPARE(RowNamed(QStringLiteral("Videoclip2.avi")), -1);
        STOP_IF_FAILED(CheckIdle());

        // A file left unfinished keeps its row, with its true size, but no "Done".
        m_window.boxes.clear();
        Form1->ToolButton4->click();
        const QString unfinished = CurrentRecordingFile;
        RunFor(500);
        Form1->VideoGrabber1->StopRecording();
        QVERIFY(QFile::resize(unfinished, qint64(3) << 30));
        Form1->ToolButton9->click();
        QCOMPARE(m_window.Texts(), QStringList{"Videoclip3.avi may not play to its end."});
        const int row = RowNamed(QStringLiteral("Videoclip3.avi"));
        QVERIFY(row >= 0);
        QVERIFY2(SubItem(row, 1).startsWith(QStringLiteral("3072")), qPrintable(SubItem(row, 1)));
        // The row keeps its true size but gets no "Done".
        QCOMPARE(SubItem(row, 3), QString());
        STOP_IF_FAILED(CheckIdle());
    }
};

int main(int argc, char **argv)
{
    return RunWindowTest<TestRecordingCommands>(argc, argv);
}

#include "test_recordingcommands.moc"
