// The schedule runner on a clock the test runs, with the Record and Stop
// buttons' commands replaced by stand-ins that log each press: when the runner
// presses, in which order, what it unchecks and when the schedule ends; the
// Schedule command, the panel toggles and the close question they lead to.

#include "ScheduleTestSupport.h"
#include "WindowTestMain.h"

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

// The runner is driven by calling Form1->Timer6Timer() by hand against the clock m_now. Only
// timerTicksPressRecordOnTheirOwn lets Timer6 fire by itself. ToolButton4 (Record) and ToolButton9
// (Stop) call the logging handlers below instead of Form1's own.
class TestScheduleRunner : public QObject
{
    Q_OBJECT

private:
    // The clock the program reads, through the source set in initTestCase. It is a TDateTime
    // counted in days, so one millisecond is 1/86400000 and one minute is 1/1440.
    TDateTime m_now = 0;
    // Every Record and Stop press, in order. init clears it, so each test sees only its own
    // presses.
    QStringList m_presses;
    // When false, a Record press leaves Stop disabled, and the tests read that as a start that
    // failed.
    bool m_recordSucceeds = true;
    // Runs once, inside the next Record press, so a test can make a timer tick arrive while the
    // command is still running.
    std::function<void()> m_duringRecord;

    // Record: a start that succeeds leaves Stop enabled; a failing one changes nothing.
    void StandInRecord()
    {
        m_presses << QStringLiteral("Record");
        // std::exchange empties the hook before calling it, so a nested tick that presses Record
        // again cannot run the hook a second time.
        if (const auto during = std::exchange(m_duringRecord, nullptr))
            during();
        // The tests read an enabled ToolButton9 as "recording", the same convention SetState uses.
        if (m_recordSucceeds)
            Form1->ToolButton9->setEnabled(true);
    }

    // Stop: the recording ends and the schedule with it.
    void StandInStop()
    {
        m_presses << QStringLiteral("Stop");
        // Stop re-enables Record, disables Stop and stops Timer6. Tests read an inactive Timer6 as
        // a schedule that has ended.
        Form1->ToolButton4->setEnabled(true);
        Form1->ToolButton9->setEnabled(false);
        Form1->Timer6->stop();
    }

    void SetNow(const QTime &time, int extraMs = 0)
    {
        // extraMs is turned into days: 750 ms is 750 / 86400000, about 0.0000087 of a day, added
        // to the day and time from At.
        m_now = At(kToday, time) + extraMs / 86400000.0;
    }

    // Each time goes into two pickers, so both pickers of a pair agree. Starting Timer6 makes the
    // schedule live, the same state the runner's ticks check.
    void Schedule(bool startChecked, TDateTime start, bool stopChecked, TDateTime stop)
    {
        ScheduleForm->CheckBox1->setChecked(startChecked);
        ScheduleForm->CheckBox2->setChecked(stopChecked);
        SetPicker(ScheduleForm->DateTimePicker1, start);
        SetPicker(ScheduleForm->DateTimePicker2, start);
        SetPicker(ScheduleForm->DateTimePicker3, stop);
        SetPicker(ScheduleForm->DateTimePicker4, stop);
        Form1->Timer6->start();
    }

    // "idle" (connected, not recording), "recording" or "disconnected".
    void SetState(const QString &state)
    {
        // Record is enabled only for "idle" and Stop only for "recording"; "disconnected" leaves
        // both disabled.
        Form1->ToolButton4->setEnabled(state == u"idle");
        Form1->ToolButton9->setEnabled(state == u"recording");
    }

private Q_SLOTS:
    void initTestCase()
    {
        SetNowSource([this] { return m_now; });
        CreateScheduleWindows();
        // disconnect returns false if the real handler was not attached. The test then stops here
        // instead of letting a click reach the program's own Record or Stop.
        QVERIFY(QObject::disconnect(Form1->ToolButton4, &QAbstractButton::clicked, Form1, &TForm1::ToolButton4Click));
        QVERIFY(QObject::disconnect(Form1->ToolButton9, &QAbstractButton::clicked, Form1, &TForm1::ToolButton9Click));
        // The logging handlers hang on the same clicked signals, so every press the runner makes
        // through these buttons is recorded.
        connect(Form1->ToolButton4, &QAbstractButton::clicked, this, &TestScheduleRunner::StandInRecord);
        connect(Form1->ToolButton9, &QAbstractButton::clicked, this, &TestScheduleRunner::StandInStop);
    }

    // Every test starts idle at 10:00 with an empty log, a Record that succeeds and no hook.
    void init()
    {
        m_presses.clear();
        m_recordSucceeds = true;
        m_duringRecord = nullptr;
        SetState(QStringLiteral("idle"));
        SetNow(QTime(10, 0));
    }

    void cleanup()
    {
        // Stopping Timer6 keeps a schedule from one test from ticking into the next.
        Form1->Timer6->stop();
    }

    void startEqualToNowWaitsForTheNextTick()
    {
        // Start is 10:00:00.250; the tick at exactly that instant must not press Record.
        const TDateTime start = At(kToday, QTime(10, 0, 0, 250));
        Schedule(true, start, false, At(kToday, QTime(11, 0)));
        m_now = start;
        Form1->Timer6Timer();
        QVERIFY(m_presses.isEmpty());
        QVERIFY(ScheduleForm->CheckBox1->isChecked());
        // Before the start, Label16 is expected to show the start time.
        QCOMPARE(Form1->Label16->text(), DateTimeText(start));

        // 10:00:00 plus 750 ms is 500 ms past the start, so this tick presses Record.
        SetNow(QTime(10, 0, 0), 750);
        Form1->Timer6Timer();
        QCOMPARE(m_presses, QStringList({"Record"}));
        QVERIFY(!ScheduleForm->CheckBox1->isChecked());
        QVERIFY(!ScheduleForm->DateTimePicker1->isEnabled());
        // The Record handler never disables ToolButton4, so this checks a step of the runner
        // itself.
        QVERIFY(!Form1->ToolButton4->isEnabled());
        QVERIFY(Form1->Timer6->isActive());

        // Only a start was set: the schedule ends once the idle stop picker has
        // passed too, and the recording goes on.
        SetNow(QTime(11, 0));
        // At exactly 11:00 the stop picker has not yet passed, so Timer6 keeps running. One
        // millisecond later it ends without a Stop press, even though the stop box was never
        // checked.
        Form1->Timer6Timer();
        QVERIFY(Form1->Timer6->isActive());
        SetNow(QTime(11, 0), 1);
        Form1->Timer6Timer();
        QVERIFY(!Form1->Timer6->isActive());
        QCOMPARE(m_presses, QStringList({"Record"}));
        QVERIFY(Form1->ToolButton9->isEnabled());
    }

    // The columns give the two boxes, their times in minutes from m_now, the connection state, the
    // presses expected from one tick, whether Timer6 still runs and which boxes stay checked.
    void oneTick_data()
    {
        QTest::addColumn<bool>("startChecked");
        QTest::addColumn<int>("startMinutes");
        QTest::addColumn<bool>("stopChecked");
        QTest::addColumn<int>("stopMinutes");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("presses");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("startLeftChecked");
        QTest::addColumn<bool>("stopLeftChecked");

        // Minutes from Now; negative ones have passed.
        QTest::newRow("both passed: Record, then Stop, schedule ends")
            << true << -2 << true << -1 << "idle" << QStringList({"Record", "Stop"}) << false << false << false;
        // Stop is already due when Record is pressed, so both presses land in the same tick.
        QTest::newRow("stop before start: the recording ends at once")
            << true << -1 << true << -2 << "idle" << QStringList({"Record", "Stop"}) << false << false << false;
        QTest::newRow("both passed while not connected: nothing pressed, schedule ends")
            << true << -2 << true << -1 << "disconnected" << QStringList() << false << false << false;
        // Recording by hand disables Record, so a start that is due waits and leaves both boxes
        // checked.
        QTest::newRow("start passed while recording by hand: it waits")
            << true << -1 << true << 5 << "recording" << QStringList() << true << true << true;
        QTest::newRow("only a stop, recording by hand: Stop ends it")
            << false << 3 << true << -1 << "recording" << QStringList({"Stop"}) << false << false << false;
        // The start picker, 3 minutes ahead, has not passed, so the schedule waits. The start box,
        // unchecked by the row, stays unchecked.
        QTest::newRow("only a stop, not recording: it waits for the start picker")
            << false << 3 << true << -1 << "idle" << QStringList() << true << false << true;
        QTest::newRow("nothing due yet") << true << 1 << true << 2 << "idle" << QStringList() << true << true << true;
    }

    void oneTick()
    {
        QFETCH(bool, startChecked);
        QFETCH(int, startMinutes);
        QFETCH(bool, stopChecked);
        QFETCH(int, stopMinutes);
        QFETCH(QString, state);
        QFETCH(QStringList, presses);
        QFETCH(bool, running);
        QFETCH(bool, startLeftChecked);
        QFETCH(bool, stopLeftChecked);

        SetState(state);
        // Minutes become days: -2 gives m_now - 2/1440, about 0.00139 of a day earlier.
        Schedule(startChecked, m_now + startMinutes / 1440.0, stopChecked, m_now + stopMinutes / 1440.0);
        Form1->Timer6Timer();
        QCOMPARE(m_presses, presses);
        QCOMPARE(Form1->Timer6->isActive(), running);
        QCOMPARE(ScheduleForm->CheckBox1->isChecked(), startLeftChecked);
        QCOMPARE(ScheduleForm->CheckBox2->isChecked(), stopLeftChecked);
    }

    void failingRecordIsNotTriedAgain()
    {
        // Record fails and Stop stays disabled, yet ToolButton4 is expected disabled afterwards.
        m_recordSucceeds = false;
        // A tick that comes while the command still runs (its message box is up).
        m_duringRecord = [] { Form1->Timer6Timer(); };
        // Start passed a minute ago, stop due in 10 minutes.
        Schedule(true, m_now - 1 / 1440.0, true, m_now + 10 / 1440.0);
        Form1->Timer6Timer();
        Form1->Timer6Timer();
        // Three ticks reach the runner: the nested one inside the press and the two outer ones.
        // Only one Record press is expected.
        QCOMPARE(m_presses, QStringList({"Record"}));
        QVERIFY(!ScheduleForm->CheckBox1->isChecked());
        QVERIFY(!Form1->ToolButton4->isEnabled());
        QVERIFY(ScheduleForm->CheckBox2->isChecked());
        QVERIFY(Form1->Timer6->isActive());
    }

    void timerTicksPressRecordOnTheirOwn()
    {
        // Start one second (1/86400 day) ago and stop a whole day later. QTRY_COMPARE waits for
        // Timer6's own ticks.
        Schedule(true, m_now - 1 / 86400.0, false, m_now + 1);
        QTRY_COMPARE(m_presses, QStringList({"Record"}));
        // After the press, Label16 is expected to show the clock's current time, not the start.
        QCOMPARE(Form1->Label16->text(), DateTimeText(m_now));
    }

    void scheduleCommandSwapsThePanels_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("runningBefore");
        QTest::addColumn<bool>("checkStart");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("panelShown");

        // The columns are the control to use, Timer6's state beforehand, the start box as the
        // dialog leaves it, OK or Cancel, and the panel expected afterwards. Cancel keeps the
        // earlier state; OK starts or ends the schedule by the start box.
        QTest::newRow("Schedule button, OK with a start") << "ToolButton8" << false << true << true << true;
        QTest::newRow("menu item, Cancel while idle") << "Schedule1" << false << true << false << false;
        QTest::newRow("panel's button, OK with none ends it") << "SpeedButton16" << true << false << true << false;
        QTest::newRow("Schedule button, Cancel while running") << "ToolButton8" << true << false << false << true;
        QTest::newRow("menu item, OK with none while idle") << "Schedule1" << false << false << true << false;
    }

    void scheduleCommandSwapsThePanels()
    {
        QFETCH(QString, command);
        QFETCH(bool, runningBefore);
        QFETCH(bool, checkStart);
        QFETCH(bool, ok);
        QFETCH(bool, panelShown);

        // Both boxes are cleared so only checkStart decides whether anything is scheduled.
        ScheduleForm->CheckBox1->setChecked(false);
        ScheduleForm->CheckBox2->setChecked(false);
        if (runningBefore)
            Form1->Timer6->start();
        else
            Form1->Timer6->stop();
        Form1->Panel4->show();
        Form1->Panel11->hide();
        bool shownModal = false;
        // The handler runs while the Schedule dialog is up: it records whether the dialog is
        // modal, then answers it.
        WhenScheduleShown([&] {
            shownModal = ScheduleForm->isVisible() && ScheduleForm->isModal();
            ScheduleForm->CheckBox1->setChecked(checkStart);
            (ok ? ScheduleForm->Button1 : ScheduleForm->Button2)->click();
        });
        if (command == u"Schedule1") {
            // Each control is enabled first, so a disabled action or button cannot swallow the
            // trigger or click.
            Form1->Schedule1->setEnabled(true);
            Form1->Schedule1->trigger();
        } else {
            // The two button types differ, so the conditional needs a common QAbstractButton type.
            QAbstractButton *button = command == u"ToolButton8" ? static_cast<QAbstractButton *>(Form1->ToolButton8)
                                                                : Form1->SpeedButton16;
            button->setEnabled(true);
            button->click();
        }
        QVERIFY(shownModal);
        // Timer6 running, Panel11 shown and Panel4 hidden are expected to go together.
        QCOMPARE(Form1->Timer6->isActive(), panelShown);
        QCOMPARE(Form1->Panel11->isHidden(), !panelShown);
        QCOMPARE(Form1->Panel4->isHidden(), panelShown);
        // The Schedule command itself presses neither Record nor Stop.
        QVERIFY(m_presses.isEmpty());
    }

    // Last: a close that is not cancelled ends the program.
    void panelTogglesDecideTheCloseQuestion()
    {
        QStringList boxes;
        // Every box is answered with Cancel and its text kept.
        SetMessageBoxResponder([&boxes](const MessageBoxRequest &request) {
            boxes << request.text;
            return int(IDCANCEL);
        });
        ExitRequested = true;
        // Counts the application's Terminating signal, that is, the program's end.
        QSignalSpy terminating(Application, &TApplication::Terminating);
        Form1->Panel11->hide();
        Form1->Panel4->show();

        // SpeedButton14 shows Panel11 while Timer6 is stopped. The close still asks its question,
        // so the panel decides whether it asks, not the timer.
        Form1->SpeedButton14->click();
        QVERIFY(Form1->Panel4->isHidden());
        QVERIFY(!Form1->Panel11->isHidden());
        QVERIFY(!Form1->Timer6->isActive());
        Form1->close();
        QCOMPARE(boxes, QStringList({"Schedule is running.\n\nDo you want to stop it and Exit now?"}));
        // Cancel keeps the program alive.
        QCOMPARE(terminating.count(), 0);

        Form1->Timer6->start();
        // With Timer6 running but Panel4 shown, the close asks nothing and ends the program, which
        // is why this test runs last.
        Form1->SpeedButton15->click();
        QVERIFY(!Form1->Panel4->isHidden());
        QVERIFY(Form1->Panel11->isHidden());
        QVERIFY(Form1->Timer6->isActive());
        Form1->close();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(terminating.count(), 1);
        // The responder is removed once the test is done.
        SetMessageBoxResponder({});
    }
};

int main(int argc, char **argv)
{
    return RunWindowTest<TestScheduleRunner>(argc, argv, RuntimeFolder::OwnFolder);
}

#include "test_schedulerunner.moc"
