// A schedule run by the real clock against the real capture commands and the
// test camera: the recording it makes, a Stop by hand that ends it, and a start
// whose Record fails.

#include "ScheduleTestSupport.h"
#include "WindowTestMain.h"

#include "app/MainWindowFixture.h"
#include "platform/capture/MediaCheck.h"
#include "RecordedSpan.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// The moments the runner presses a button: it greys the button out, then
// clicks it; the test hears of the click once the button's command has run.
class PressMoments : public QObject
{
public:
    // The runner's two moments are caught in two different ways. Greying out is seen through an
    // event filter on the button, which calls `began`. The click is seen through a connection that
    // calls `ended`. That connection uses this object as its context, so `ended` is not called
    // once the object is gone.
    PressMoments(QAbstractButton *button, std::function<void()> began, std::function<void()> ended)
        : m_button(button), m_began(std::move(began))
    {
        m_button->installEventFilter(this);
        m_clicked = connect(m_button, &QAbstractButton::clicked, this, std::move(ended));
    }
    // Takes the filter off again when a test's PressMoments goes out of scope, so the button no
    // longer routes events here.
    ~PressMoments() override { m_button->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Only the change to disabled counts. Re-enabling the button later also sends
        // EnabledChange, and that must not restart the span.
        if (event->type() == QEvent::EnabledChange && !m_button->isEnabled())
            m_began();
        // Returning false lets the button handle the event as usual; the filter only watches.
        return false;
    }

private:
    // Not owned: the button belongs to the main window, which outlives each test.
    QAbstractButton *m_button;
    std::function<void()> m_began;
    QMetaObject::Connection m_clicked;
};

} // namespace

// All tests share one main window, run on the real clock and write into the same save folder.
// Recordings therefore pile up from test to test, so after the first test each one counts against
// what was there before it began.
class TestScheduleRecording : public QObject
{
    Q_OBJECT

private:
    MainWindowFixture m_window;

    QStringList Recordings() const
    {
        // Sorted by name, so `first()` and `last()` depend on how the clips are named.
        return QDir(SaveFolder).entryList({QStringLiteral("Videoclip*")}, QDir::Files, QDir::Name);
    }

    // Sets start and stop through the dialog, seconds from now, and presses OK.
    void ScheduleIn(double startSeconds, double stopSeconds)
    {
        // Clicking ToolButton8 shows the dialog modally and does not return until it closes. The
        // dialog is therefore filled from a zero-delay timer that runs inside that modal loop.
        WhenScheduleShown([startSeconds, stopSeconds] {
            ScheduleForm->CheckBox1->setChecked(true);
            ScheduleForm->CheckBox2->setChecked(true);
            // Seconds become TDateTime days by dividing by 86400; for example 1 s adds 1/86400,
            // about 0.0000116 of a day. Now() is read again for each picker, so the date and time
            // pickers of a group can differ by the few microseconds between calls.
            SetPicker(ScheduleForm->DateTimePicker1, Now() + startSeconds / 86400);
            SetPicker(ScheduleForm->DateTimePicker2, Now() + startSeconds / 86400);
            SetPicker(ScheduleForm->DateTimePicker3, Now() + stopSeconds / 86400);
            SetPicker(ScheduleForm->DateTimePicker4, Now() + stopSeconds / 86400);
            ScheduleForm->Button1->click();
            // Set at once: on a busy machine the schedule may have run its
            // course before the dialog is gone.
            QVERIFY(Form1->Timer6->isActive());
            QVERIFY(!Form1->Panel11->isHidden());
        });
        // The schedule dialog opens from here; the call returns only after the lambda has pressed
        // OK.
        Form1->ToolButton8->click();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_window.Start();
        // An empty source leaves Now() to the real clock, which these tests run on.
        SetNowSource({});
        m_window.Connect();
        // Both buttons must be usable after connecting, or no schedule could record.
        QVERIFY(Form1->ToolButton4->isEnabled());
        QVERIFY(Form1->ToolButton8->isEnabled());
    }

    void cleanupTestCase()
    {
        m_window.Finish();
    }

    void scheduledRecordingLastsFromStartToStop()
    {
        // The span is bounded by both press moments. The start runs from greying out ToolButton4
        // to the end of its command, and the stop likewise for ToolButton9. The clip length is
        // then judged against that window rather than a fixed 3 s.
        RecordedSpan span;
        TDateTime recordPressed = 0;
        TDateTime stopPressed = 0;
        bool recordingRan = false;
        const PressMoments record(
            Form1->ToolButton4,
            [&] {
                recordPressed = Now();
                span.StartBegins();
            },
            [&] {
                span.StartEnds();
                // A non-empty recording file name right after Record's command shows that the
                // recording really began.
                recordingRan = !CurrentRecordingFile.isEmpty();
            });
        const PressMoments stop(
            Form1->ToolButton9,
            [&] {
                stopPressed = Now();
                span.StopBegins();
            },
            [&] { span.StopEnds(); });
        ScheduleIn(1, 4);
        // The schedule ends 4 s ahead; 15 s leaves room for a slow machine before the timer must
        // have stopped.
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->Timer6->isActive(), 15000);
        QVERIFY(recordingRan);
        // The file name clears only once the stop has finished, so the count and probe below see a
        // closed file.
        QTRY_VERIFY_WITH_TIMEOUT(CurrentRecordingFile.isEmpty(), 5000);
        QVERIFY(!ScheduleForm->CheckBox1->isChecked());
        QVERIFY(!ScheduleForm->CheckBox2->isChecked());
        QVERIFY(Form1->ToolButton4->isEnabled());
        QCOMPARE(Recordings().size(), 1);
        // Neither was pressed before its time; how late the ticks came depends on the machine.
        QVERIFY(recordPressed > ScheduleForm->DateTimePicker1->DateTime());
        QVERIFY(stopPressed > ScheduleForm->DateTimePicker3->DateTime());

        const QString file = QDir(SaveFolder).filePath(Recordings().first());
        const MediaCheck::Report facts = MediaCheck::Discover(file);
        QVERIFY2(facts.readable, qPrintable(facts.log));
        QVERIFY2(span.Fits(facts.duration, 0.1), qPrintable(span.Text(facts.duration)));
        const MediaCheck::Report frames = MediaCheck::ProbeEveryFrame(file);
        QVERIFY2(frames.readable, qPrintable(frames.log));
        // The decoded frame count is turned into seconds at 20 frames per second and checked
        // against the same span as the container's duration. For example, 60 frames give 3.0 s.
        QVERIFY2(span.Fits(frames.videoFrames / 20.0, 0.1), qPrintable(span.Text(frames.videoFrames / 20.0)));
        qInfo("%s: %.2f s, %d frames decoded", qPrintable(Recordings().first()), facts.duration, frames.videoFrames);
        // No message box may have been raised during a normal scheduled run.
        QVERIFY(m_window.boxes.isEmpty());
    }

    void stopByHandEndsTheScheduleAndLeavesTheBoxes()
    {
        const qsizetype before = Recordings().size();
        // The stop is put 60 s off so that only the hand press can end this recording.
        ScheduleIn(0.5, 60);
        QTRY_VERIFY_WITH_TIMEOUT(!CurrentRecordingFile.isEmpty(), 5000);
        RunFor(1000);
        Form1->ToolButton9->click();
        QVERIFY(!Form1->Timer6->isActive());
        // A stop by hand ends the runner but keeps the stop box checked; only the start, already
        // used, is unchecked.
        QVERIFY(ScheduleForm->CheckBox2->isChecked());
        QVERIFY(!ScheduleForm->CheckBox1->isChecked());
        QVERIFY(!Form1->Panel11->isHidden());
        QCOMPARE(Recordings().size(), before + 1);
        // Clears the leftover stop so no stop time stays checked in the shared dialog.
        ScheduleForm->CheckBox2->setChecked(false);
    }

    void bothPassedRecordsAndStopsInOneTick()
    {
        const qsizetype before = Recordings().size();
        // Both times already past: the first tick has to record and then stop, yet still leave one
        // readable clip.
        ScheduleIn(-2, -1);
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->Timer6->isActive(), 5000);
        QVERIFY(CurrentRecordingFile.isEmpty());
        QVERIFY(!ScheduleForm->CheckBox1->isChecked());
        QVERIFY(!ScheduleForm->CheckBox2->isChecked());
        QVERIFY(Form1->ToolButton4->isEnabled());
        QCOMPARE(Recordings().size(), before + 1);
        const MediaCheck::Report facts = MediaCheck::Discover(QDir(SaveFolder).filePath(Recordings().last()));
        QVERIFY2(facts.readable, qPrintable(facts.log));
        QVERIFY(m_window.boxes.isEmpty());
    }

    void failingRecordUnchecksTheStartAndLeavesRecordDisabled()
    {
        // A file where the save folder should be: the recording cannot start.
        const QString folder = SaveFolder;
        const QString blocker = m_window.folder.filePath(QStringLiteral("file"));
        // A plain file named "file" sits where the save folder's parent directory should be, so
        // the folder below it cannot be made.
        WriteFile(blocker);
        SaveFolder = blocker + QStringLiteral("/Pelorin");
        ScheduleIn(0.5, 60);
        // The runner unchecks the start even though Record failed, so it does not retry on every
        // tick.
        QTRY_VERIFY_WITH_TIMEOUT(!ScheduleForm->CheckBox1->isChecked(), 5000);
        QCOMPARE(m_window.Texts(), QStringList({"Can't Recording Video File"}));
        QVERIFY(!Form1->ToolButton4->isEnabled());
        QVERIFY(CurrentRecordingFile.isEmpty());
        QSignalSpy ticks(Form1->Timer6, &QTimer::timeout);
        // Waits two more ticks to show that they raise no second box: the count stays at one.
        QTRY_VERIFY(ticks.count() >= 2);
        QCOMPARE(m_window.boxes.size(), 1);
        QVERIFY(Form1->Timer6->isActive());
        // Restores the shared save folder for anything run after this test.
        SaveFolder = folder;
    }
};

int main(int argc, char **argv)
{
    return RunWindowTest<TestScheduleRecording>(argc, argv);
}

#include "test_schedule_recording.moc"
