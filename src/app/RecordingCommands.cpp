/*
 * Starts, pauses, times and stops video recording, keeping the file list and the window in step.
 * Starting picks a free numbered name, saves a first frame for the thumbnail and inserts a row
 * marked Record. The title timer finds that row by this mark to show the growing size. Stop and
 * the component's failure report both end in FinishRecording, which sets the row's size and Done
 * mark, drops the row of a vanished file and reports what happened. CurrentRecordingFile is set
 * before a start is tried, and cleared if the start fails or when FinishRecording ends.
 */
#include "app/Unit1.h"

#include "app/CommandSupport.h"
#include "library/filelist/FileListRow.h"
#include "library/filelist/Thumbnails.h"
#include "library/videofileinfo/VideoFileInfo.h"
#include "platform/capture/TVideoGrabber.h"
#include "platform/tray/TCoolTrayIcon.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/views/ImageList.h"
#include "platform/ui/views/ListView.h"
#include "settings/SettingUnit.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace {

// Sub-items of a file-list row; the caption stands before them.
constexpr int kCaptionColumn = -1;
// Sub-item index of the size text, which reads Recording until the first title tick replaces it.
constexpr int kSizeColumn = 1;
// Sub-item index of the state: set to Record at the start, and to Done or empty at the finish.
constexpr int kStateColumn = 3;

const QString kPauseCaption = QStringLiteral("Pause");
const QString kResumeCaption = QStringLiteral("Resume");

QString FileNamePart(const QString &path)
{
    return QFileInfo(path).fileName();
}

QString ClockText(TDateTime span)
{
    return FormatDateTime(QStringLiteral("hh:mm:ss"), std::max(span, 0.0));
}

// Below a day as the time of day would read; from a day on as whole hours,
// minutes and seconds, so the time goes on counting.
QString ElapsedText(TDateTime elapsed)
{
    elapsed = std::max(elapsed, 0.0);
    if (elapsed < 1)
        return DateTimeText(elapsed);
    // Example: 1.5 days gives 129600000 ms after rounding, then 129600 whole seconds.
    return FormatDuration(int(std::llround(elapsed * 86400000) / 1000));
}

int FindRow(const TListView &list, int column, const QString &text)
{
    for (int row = 0; row < list.Count(); ++row) {
        const TListItem &item = list.Item(row);
        // QStringList::value gives an empty string for a column the row lacks, so such rows match
        // empty text.
        if ((column == kCaptionColumn ? item.Caption : item.SubItems.value(column)) == text)
            return row;
    }
    return -1;
}

} // namespace

void TForm1::ToolButton4Click()
{
    // Clears the Done mark of the first row that has one, before the new recording gets its row.
    ClearDoneMark();
    MakeSaveFolder();
    const QString extension = OutputFormatIndex == 0 ? QStringLiteral(".avi") : QStringLiteral(".wmv");
    // Example: with VideoCounter 1 and Videoclip1.avi present, the file is Videoclip2.avi and the
    // counter becomes 3.
    CurrentRecordingFile = NextFreeName(QStringLiteral("Videoclip"), extension, VideoCounter);

    // The first frame goes to a private folder under the name its thumbnail is
    // cached by, never over a file of the user's beside the recording.
    const QTemporaryDir frameFolder;
    // Without a valid temporary folder the frame path stays empty. The folder itself is removed
    // when frameFolder leaves scope at the end of this handler, after the row has used the frame.
    const QString firstFrameImage = frameFolder.isValid() ? frameFolder.filePath(VideoFrameName(CurrentRecordingFile))
                                                          : QString();
    VideoGrabber1->CaptureFrameToTemporaryFile(fc_BmpFile, firstFrameImage);

    VideoGrabber1->SetRecordingCanPause(true);
    VideoGrabber1->SetCompressionMode(cm_CompressOnTheFly);
    VideoGrabber1->SetCompressionType(ct_AudioVideo);
    VideoGrabber1->SetRecordingFileName(CurrentRecordingFile);
    VideoGrabber1->SetHoldRecording(false);
    VideoGrabber1->SetFrameRate(double(RecordFrameRate));
    // On failure the name is cleared so every other handler sees no recording; a lost sound device
    // gets its own message.
    if (!VideoGrabber1->StartRecording()) {
        ShowMessage(VideoGrabber1->AudioDeviceLost() ? SoundDeviceLostText() : QStringLiteral("Can't Recording Video File"));
        CurrentRecordingFile.clear();
        return;
    }

    RecordingPaused = false;
    SetRecordingControls(true);
    Timer2->start();
    m_recordingStartedAt = Now();
    // Only the fraction of the day is kept, i.e. the time of day: at 18:00, Now ends in .75 and
    // RecordStartTime is 0.75.
    RecordStartTime = m_recordingStartedAt - std::floor(m_recordingStartedAt);

    InsertRecordingRow(firstFrameImage);

    TitleClockStart = Now();
    Application->SetTitle(QStringLiteral("00:00:00"));
    Timer5->start();
    TrayIcon->SetIconIndex(0);
}

void TForm1::ClearDoneMark()
{
    const int row = FindRow(*ListView1, kStateColumn, QStringLiteral("Done"));
    if (row >= 0)
        ListView1->SetSubItem(row, kStateColumn, QString());
}

void TForm1::InsertRecordingRow(const QString &firstFrame)
{
    TListItem row;
    row.Caption = FileNamePart(CurrentRecordingFile);
    AddFileTypeIcon(CurrentRecordingFile, 0);
    AddThumbnail(firstFrame);
    // The frame file is removed once its thumbnail has been added; an empty path is skipped.
    if (!firstFrame.isEmpty())
        QFile::remove(firstFrame);
    // The row's picture is whichever image is last in ImageList3 after the thumbnail was added.
    row.ImageIndex = ImageList3->Count() - 1;
    // Columns: time made, size (Recording until the first tick), dimensions, and the Record mark
    // that Timer5Timer looks for.
    row.SubItems = {DateTimeText(Now()), QStringLiteral("Recording"),
                    QStringLiteral("%1 x %2 Video").arg(VideoGrabber1->VideoWidth()).arg(VideoGrabber1->VideoHeight()),
                    QStringLiteral("Record")};
    InsertNewFileRow(*ListView1, row);

    UpdateFileCounts();
    ListView1->SetSelected(0);
    ListView1->MakeVisible(0);
    ListView1->Arrange();
    ListView1->Repaint();
}

void TForm1::SetRecordingControls(bool recording)
{
    for (QWidget *control : {static_cast<QWidget *>(ToolButton4), static_cast<QWidget *>(ToolButton11),
                             static_cast<QWidget *>(ToolButton14), static_cast<QWidget *>(ToolButton8),
                             static_cast<QWidget *>(SpeedButton16)})
        control->setEnabled(!recording);
    for (QAction *item : {Recorder1, VideoSettings1, ImageSettings1, SizeSettings1, Keybord1, Schedule1, Record1})
        item->setEnabled(!recording);
    ToolButton13->setEnabled(recording);
    ToolButton9->setEnabled(recording);
    for (QAction *item : {Pause1, Stop1, Pause2, Stop2})
        item->setEnabled(recording);
    SetPauseControls(kPauseCaption, 2);
    SetControlImage(ToolButton13, ImageList1, 2);
}

void TForm1::SetPauseControls(const QString &caption, int image)
{
    ToolButton13->setText(caption);
    Pause1->setText(caption);
    Pause2->setText(caption);
    SetControlImage(Pause2, ImageList8, image);
}

void TForm1::ToolButton13Click()
{
    RecordingPaused = !RecordingPaused;
    if (RecordingPaused) {
        SetPauseControls(kResumeCaption, 3);
        PauseStartTime = Now();
        TrayIcon->SetIconIndex(3);
        VideoGrabber1->PauseRecording();
        return;
    }
    // Shifts the title clock by the pause. Started 10:00, paused 10:05 and resumed 10:08 gives
    // 10:03, so the title goes on from 00:05:00.
    TitleClockStart = Now() - (PauseStartTime - TitleClockStart);
    SetPauseControls(kPauseCaption, 2);
    SetControlImage(ToolButton13, ImageList1, 2);
    TrayIcon->SetIconIndex(0);
    VideoGrabber1->ResumeRecording();
}

void TForm1::Timer5Timer()
{
    if (RecordingPaused) {
        // Tag flips on each tick, so the word Paused, the button image and the tray icon blink.
        Timer5->Tag = Timer5->Tag == 1 ? 0 : 1;
        // While paused, the clock stays at the time reached when the pause began.
        const QString clock = ClockText(PauseStartTime - TitleClockStart);
        const bool withWord = Timer5->Tag == 1;
        Application->SetTitle(withWord ? clock + QStringLiteral(" Paused") : clock);
        SetControlImage(ToolButton13, ImageList1, withWord ? 2 : 3);
        TrayIcon->SetIconIndex(withWord ? 3 : 2);
        return;
    }
    const QString clock = ClockText(Now() - TitleClockStart);
    Application->SetTitle(clock + QStringLiteral(" Recording"));
    // The row still marked Record gets size text from the bytes written so far and the clock.
    const int row = FindRow(*ListView1, kStateColumn, QStringLiteral("Record"));
    if (row >= 0)
        ListView1->SetSubItem(row, kSizeColumn, RecordingSizeText(VideoGrabber1->RecordingKBytesWrittenToDisk(), clock));
}

void TForm1::Timer2Timer()
{
    StatusBar1->SetPanelText(0, QStringLiteral("Start Time: ") + DateTimeText(RecordStartTime));
    // Elapsed time counts from the exact start, with pauses included.
    StatusBar1->SetPanelText(1, QStringLiteral("Elapsed Time: ") + ElapsedText(Now() - m_recordingStartedAt));
}

void TForm1::ToolButton9Click()
{
    Timer5->stop();
    RecordingPaused = false;
    // The component's result tells whether the closed file is a whole, playable recording.
    const bool playable = VideoGrabber1->StopRecording();
    // A recording started from the tray while not connected ran the camera on
    // its own; it must not go on running behind the idle picture.
    if (ToolButton1->text() == QStringLiteral("Connect"))
        VideoGrabber1->StopPreview();
    else
        VideoGrabber1->StartPreview();
    FinishRecording(playable, QString());
}

// The component has already ended the recording with what it had written.
void TForm1::VideoGrabber1RecordingFailed(const QString &reason)
{
    // A report that comes when no recording is running, as after a stop, is ignored.
    if (CurrentRecordingFile.isEmpty())
        return;
    Timer5->stop();
    RecordingPaused = false;
    qint64 duration = 0;
    int width = 0;
    int height = 0;
    // Playability is judged by the file being there and its video info being readable.
    const bool playable =
        QFileInfo(CurrentRecordingFile).isFile() && GetVideoFileInfo(CurrentRecordingFile, duration, width, height);
    FinishRecording(playable, QStringLiteral("The recording stopped: %1").arg(reason));
}

// What became of a recording whose file is no longer where it was started
// (it or its folder was deleted, renamed or moved while it ran); empty when it is
// there, or when nothing was recorded at all.
QString TForm1::RecordingWhereabouts(bool playable) const
{
    // Empty both when nothing was recording and when the file is where it started.
    if (CurrentRecordingFile.isEmpty() || QFileInfo(CurrentRecordingFile).isFile())
        return QString();
    const QString place = VideoGrabber1->RecordedFilePlace();
    // Without a place from the component, a playable file counts as deleted; an unplayable one is
    // left to FinishRecording's own note.
    if (place.isEmpty())
        return playable ? QStringLiteral("The recording %1 is lost: it was deleted while recording.")
                              .arg(CurrentRecordingFile)
                        : QString();
    // A place equal to the original name, or one that is no longer a file, gives no note.
    if (place == CurrentRecordingFile || !QFileInfo(place).isFile())
        return QString();
    return QStringLiteral("The recording %1 was moved while recording.\n\nIt is saved as %2.")
        .arg(CurrentRecordingFile, place);
}

// Stop's steps once the component has closed the file. A file that is not a
// whole recording gets no "Done"; one that is gone loses its row; both are said.
void TForm1::FinishRecording(bool playable, const QString &failure)
{
    SetRecordingControls(false);
    Timer2->stop();
    Timer3->stop();

    const QString name = FileNamePart(CurrentRecordingFile);
    int row = name.isEmpty() ? -1 : FindRow(*ListView1, kCaptionColumn, name);
    const bool fileThere = QFileInfo(CurrentRecordingFile).isFile();
    // A vanished file loses its row, and row becomes -1 so nothing is selected below.
    if (row >= 0 && !fileThere) {
        ListView1->Delete(row);
        row = -1;
    } else if (row >= 0) {
        qint64 duration = 0;
        int width = 0;
        int height = 0;
        GetVideoFileInfo(CurrentRecordingFile, duration, width, height);
        ListView1->SetSubItem(row, kSizeColumn,
                              VideoSizeText(FileSizeInBytes(CurrentRecordingFile), DurationSeconds(duration)));
        // Done is set only for a playable file; otherwise the state is emptied, which also drops
        // the Record mark so Timer5Timer finds no row.
        ListView1->SetSubItem(row, kStateColumn, playable ? QStringLiteral("Done") : QString());
    }
    ListView1->Arrange();
    ListView1->Repaint();
    UpdateFileCounts();
    if (row >= 0) {
        ListView1->SetSelected(row);
        ListView1->MakeVisible(row);
    }

    // Read before the clear below, as is the whereabouts note, since both depend on the file name.
    const bool wasRecording = !CurrentRecordingFile.isEmpty();
    const QString whereabouts = RecordingWhereabouts(playable);
    CurrentRecordingFile.clear();
    Timer6->stop();
    TrayIcon->SetIconIndex(1);
    Application->SetTitle(QStringLiteral("Pelorin - Stop"));

    QStringList report;
    if (!failure.isEmpty())
        report << failure;
    if (!whereabouts.isEmpty())
        report << whereabouts;
    else if (wasRecording && !playable)
        report << (fileThere ? QStringLiteral("%1 may not play to its end.").arg(name)
                             : QStringLiteral("Nothing could be recorded into %1.").arg(name));
    if (!report.isEmpty())
        ShowMessage(report.join(QStringLiteral("\n\n")));
}
