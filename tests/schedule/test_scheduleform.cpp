// The schedule dialog on a clock the test runs: creation and group switching,
// the pickers set at each showing, "Set Stop Time", "OK" with what it writes
// into the main window, and Escape or "Cancel" keeping the edits.

#include "OwnProgramFolder.h"
#include "PickerSections.h"
#include "ScheduleTestSupport.h"

#include "platform/ui/Application.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// One dialog and one main window are made once and shared by every test. Now() returns `m_now`,
// and `init` puts the boxes, the duration and the runner back before each test, so each starts
// from unchecked groups with "2 Minutes" chosen.
class TestScheduleForm : public QObject
{
    Q_OBJECT

private:
    // The test clock; only ShowAt moves it.
    TDateTime m_now = 0;
    TScheduleForm *m_form = nullptr;

    // The clock is set before showing because the dialog fills its pickers from Now() when shown.
    // Waiting for exposure makes sure that filling has run.
    void ShowAt(const QTime &time)
    {
        m_now = At(kToday, time);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The clock source is set before the windows are made, so creation already reads the test
        // clock.
        SetNowSource([this] { return m_now; });
        CreateScheduleWindows();
        m_form = ScheduleForm;
    }

    void init()
    {
        m_form->CheckBox1->setChecked(false);
        m_form->CheckBox2->setChecked(false);
        // Index 1 is "2 Minutes", the choice the dialog is created with.
        m_form->ComboBox1->setCurrentIndex(1);
        // Stops any runner an earlier OK started, so `Timer6` checks start from an idle runner.
        Form1->Timer6->stop();
    }

    void cleanup()
    {
        // Hiding makes the next ShowAt a fresh showing, which refills the unchecked groups.
        m_form->hide();
    }

    void createdWithOnlyTheCheckBoxesUsable()
    {
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Schedule"));
        QCOMPARE(m_form->size(), QSize(520, 275));
        QCOMPARE(m_form->ComboBox1->count(), 12);
        QCOMPARE(m_form->ComboBox1->currentText(), QStringLiteral("2 Minutes"));
        const QList<QWidget *> startGroup = {m_form->Label1, m_form->Label2, m_form->DateTimePicker1,
                                             m_form->DateTimePicker2};
        const QList<QWidget *> stopGroup = {m_form->Label3, m_form->Label4, m_form->DateTimePicker3,
                                            m_form->DateTimePicker4, m_form->ComboBox1, m_form->Button3};
        for (QWidget *control : startGroup + stopGroup)
            QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
        QVERIFY(m_form->CheckBox1->isEnabled() && m_form->CheckBox2->isEnabled());
        QVERIFY(m_form->Button1->isEnabled() && m_form->Button2->isEnabled());

        // Checking a box opens its group only; unchecking it in code closes it again.
        m_form->CheckBox2->click();
        for (QWidget *control : stopGroup)
            QVERIFY(control->isEnabled());
        for (QWidget *control : startGroup)
            QVERIFY(!control->isEnabled());
        m_form->CheckBox1->setChecked(true);
        for (QWidget *control : startGroup)
            QVERIFY(control->isEnabled());
        m_form->CheckBox2->setChecked(false);
        for (QWidget *control : stopGroup)
            QVERIFY(!control->isEnabled());
        // Closing its group never disables the box itself, so it can always be checked again.
        QVERIFY(m_form->CheckBox2->isEnabled());
    }

    void showingPutsTheGroupsAhead_data()
    {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("stop");
        // The start is set 3 minutes ahead and the stop 5 minutes ahead. At 23:58 both cross
        // midnight, so the dates move to the next day as well.
        QTest::newRow("10:00:00") << QTime(10, 0) << QDateTime(kToday, QTime(10, 3)) << QDateTime(kToday, QTime(10, 5));
        QTest::newRow("23:58:00") << QTime(23, 58) << QDateTime(kToday.addDays(1), QTime(0, 1))
                                  << QDateTime(kToday.addDays(1), QTime(0, 3));
    }

    void showingPutsTheGroupsAhead()
    {
        QFETCH(QTime, now);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, stop);
        // Each group's date picker and time picker hold the same whole date-time, not just their
        // own part.
        ShowAt(now);
        QCOMPARE(Whole(m_form->DateTimePicker1), start);
        QCOMPARE(Whole(m_form->DateTimePicker2), start);
        QCOMPARE(Whole(m_form->DateTimePicker3), stop);
        QCOMPARE(Whole(m_form->DateTimePicker4), stop);
    }

    void showingKeepsACheckedGroup()
    {
        ShowAt(QTime(10, 0));
        m_form->hide();
        m_form->CheckBox1->setChecked(true);
        // Only the time picker of the start group is set here, so the start group's two pickers
        // now hold different values.
        SetPicker(m_form->DateTimePicker2, At(kToday, QTime(18, 0)));
        // Only unchecked groups are refilled. The checked start keeps 10:03 and 18:00 from before,
        // while the stop moves to 12:05 from the new clock.
        ShowAt(QTime(12, 0));
        QCOMPARE(Whole(m_form->DateTimePicker1), QDateTime(kToday, QTime(10, 3)));
        QCOMPARE(Whole(m_form->DateTimePicker2), QDateTime(kToday, QTime(18, 0)));
        QCOMPARE(Whole(m_form->DateTimePicker3), QDateTime(kToday, QTime(12, 5)));
        QCOMPARE(Whole(m_form->DateTimePicker4), QDateTime(kToday, QTime(12, 5)));
    }

    void setStopTimeCountsFromTheStartTimePicker_data()
    {
        QTest::addColumn<bool>("startChecked");
        QTest::addColumn<QTime>("start");
        QTest::addColumn<int>("duration");
        QTest::addColumn<QDateTime>("stop");
        const QStringList captions = {"1 Minute", "2 Minutes", "5 Minutes", "10 Minutes", "15 Minutes", "20 Minutes",
                                      "30 Minutes", "45 Minutes", "1 Hour", "2 Hours", "3 Hours", "4 Hours"};
        // Each row's index is the combo box index for its caption. For example, index 8, "1 Hour",
        // adds 60 minutes: 8:00 becomes 9:00.
        const QList<int> minutes = {1, 2, 5, 10, 15, 20, 30, 45, 60, 120, 180, 240};
        for (int i = 0; i < captions.size(); ++i) {
            QTest::newRow(qPrintable(captions[i])) << false << QTime(8, 0) << i
                                                   << QDateTime(kToday, QTime(8, 0).addSecs(minutes[i] * 60));
        }
        QTest::newRow("14:00 + 1 Hour, start checked") << true << QTime(14, 0) << 8 << QDateTime(kToday, QTime(15, 0));
        // 23:30 plus 60 minutes passes midnight, so the stop date is the next day at 00:30.
        QTest::newRow("23:30 + 1 Hour: next day") << false << QTime(23, 30) << 8
                                                  << QDateTime(kToday.addDays(1), QTime(0, 30));
    }

    void setStopTimeCountsFromTheStartTimePicker()
    {
        QFETCH(bool, startChecked);
        QFETCH(QTime, start);
        QFETCH(int, duration);
        QFETCH(QDateTime, stop);
        // Showing at 7:00 puts the start picker's date on kToday; SetTime then changes only its
        // time.
        ShowAt(QTime(7, 0));
        m_form->CheckBox1->setChecked(startChecked);
        m_form->CheckBox2->setChecked(true);
        m_form->DateTimePicker2->SetTime(At(kToday, start));
        m_form->ComboBox1->setCurrentIndex(duration);
        // "Set Stop Time" counts from DateTimePicker2 whether or not the start is checked, and
        // leaves both boxes as they were.
        m_form->Button3->click();
        QCOMPARE(Whole(m_form->DateTimePicker3), stop);
        QCOMPARE(Whole(m_form->DateTimePicker4), stop);
        QVERIFY(m_form->CheckBox2->isChecked());
        QCOMPARE(m_form->CheckBox1->isChecked(), startChecked);
    }

    void okWithOnlyTheStopMergesBothAndStartsTheRunner()
    {
        // The panels are put the other way round first, so the checks below prove that OK switched
        // them.
        Form1->Panel4->show();
        Form1->Panel11->hide();
        ShowAt(QTime(10, 0));
        m_form->CheckBox2->setChecked(true);
        m_form->DateTimePicker1->SetDate(At(kToday.addDays(2), QTime()));
        m_form->DateTimePicker2->SetTime(At(kToday, QTime(11, 0)));
        m_form->DateTimePicker3->SetDate(At(kToday.addDays(1), QTime()));
        m_form->DateTimePicker4->SetTime(At(kToday, QTime(9, 30)));
        // OK merges each date picker's date with its time picker's time into both pickers. It does
        // this even for the unchecked start, and even though the stop falls before the start here.
        m_form->Button1->click();

        QVERIFY(!m_form->isVisible());
        QCOMPARE(m_form->result(), int(QDialog::Accepted));
        const QDateTime start(kToday.addDays(2), QTime(11, 0));
        const QDateTime stop(kToday.addDays(1), QTime(9, 30));
        QCOMPARE(Whole(m_form->DateTimePicker1), start);
        QCOMPARE(Whole(m_form->DateTimePicker2), start);
        QCOMPARE(Whole(m_form->DateTimePicker3), stop);
        QCOMPARE(Whole(m_form->DateTimePicker4), stop);

        QVERIFY(Form1->Timer6->isActive());
        QCOMPARE(Form1->Timer6->interval(), 500);
        QVERIFY(HasGlyph(Form1->SpeedButton14, 2));
        QVERIFY(Form1->Panel4->isHidden());
        QVERIFY(!Form1->Panel11->isHidden());
        // The start row shows "-" and is disabled because only the stop is checked.
        QCOMPARE(Form1->Label17->text(), QStringLiteral("-"));
        QVERIFY(!Form1->Label17->isEnabled() && !Form1->Label20->isEnabled());
        QCOMPARE(Form1->Label18->text(), DateTimeText(ToDateTime(stop)));
        QVERIFY(Form1->Label18->isEnabled() && Form1->Label21->isEnabled());
    }

    void okWithNeitherStopsTheRunnerAndLeavesThePanels()
    {
        ShowAt(QTime(10, 0));
        m_form->CheckBox1->setChecked(true);
        m_form->Button1->click();
        QCOMPARE(Form1->Label17->text(), DateTimeText(At(kToday, QTime(10, 3))));
        QVERIFY(Form1->Label17->isEnabled() && Form1->Label20->isEnabled());
        QVERIFY(Form1->Timer6->isActive());

        // The start box is still checked from the first OK, so this showing keeps 10:03 until it
        // is unchecked by hand.
        ShowAt(QTime(10, 1));
        m_form->CheckBox1->setChecked(false);
        m_form->Button1->click();
        QVERIFY(!Form1->Timer6->isActive());
        QVERIFY(HasGlyph(Form1->SpeedButton14, 3));
        for (QLabel *label : {Form1->Label17, Form1->Label18})
            QCOMPARE(label->text(), QStringLiteral("-"));
        for (QLabel *label : {Form1->Label17, Form1->Label18, Form1->Label20, Form1->Label21})
            QVERIFY(!label->isEnabled());
        // Turning both groups off stops the runner but does not switch the panels back.
        QVERIFY(Form1->Panel4->isHidden());
        QVERIFY(!Form1->Panel11->isHidden());
    }

    // A time section emptied with BackSpace and left so keeps its value: the
    // start stays ahead instead of falling to a past hour or minute.
    void emptiedTimeSectionKeepsItsValue_data()
    {
        QTest::addColumn<int>("emptied");
        QTest::addColumn<int>("retyped");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QTime>("start");
        const int none = QDateTimeEdit::NoSection;
        // The clock is 15:03:24, so the start is 15:06:24: three minutes ahead with the seconds
        // kept. In the last row the minutes are retyped as 45, which gives 15:45:24.
        QTest::newRow("hours") << int(QDateTimeEdit::HourSection) << none << QString() << QTime(15, 6, 24);
        QTest::newRow("minutes") << int(QDateTimeEdit::MinuteSection) << none << QString() << QTime(15, 6, 24);
        QTest::newRow("seconds") << int(QDateTimeEdit::SecondSection) << none << QString() << QTime(15, 6, 24);
        QTest::newRow("hours, then minutes typed") << int(QDateTimeEdit::HourSection)
                                                   << int(QDateTimeEdit::MinuteSection) << QStringLiteral("45")
                                                   << QTime(15, 45, 24);
    }

    void emptiedTimeSectionKeepsItsValue()
    {
        QFETCH(int, emptied);
        QFETCH(int, retyped);
        QFETCH(QString, digits);
        QFETCH(QTime, start);
        ShowAt(QTime(15, 3, 24));
        m_form->activateWindow();
        // Real mouse clicks and key presses reach the picker only once the dialog is the active
        // window.
        QVERIFY(QTest::qWaitForWindowActive(m_form));
        QTest::mouseClick(m_form->CheckBox1, Qt::LeftButton);
        TDateTimePicker *time = m_form->DateTimePicker2;
        // On failure the picker's shown text is printed with the message.
        QVERIFY2(EmptySection(time, QDateTimeEdit::Section(emptied), QDateTimeEdit::Section(retyped), digits),
                 qPrintable(time->text()));
        QTest::mouseClick(m_form->Button1, Qt::LeftButton);

        QCOMPARE(m_form->result(), int(QDialog::Accepted));
        QCOMPARE(Whole(m_form->DateTimePicker1), QDateTime(kToday, start));
        QCOMPARE(Form1->Label17->text(), DateTimeText(At(kToday, start)));
        // The picker shows again what it holds.
        QCOMPARE(Whole(time), QDateTime(kToday, start));
        QCOMPARE(time->text(), time->locale().toString(start, time->displayFormat()));
    }

    void escapeAndCancelKeepTheEditsAndRunNothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape in the time picker") << true;
        QTest::newRow("Cancel") << false;
    }

    void escapeAndCancelKeepTheEditsAndRunNothing()
    {
        QFETCH(bool, escape);
        // Label17 is set to "-" beforehand, so any write from the dialog would be seen.
        Form1->Label17->setText(QStringLiteral("-"));
        ShowAt(QTime(10, 0));
        m_form->CheckBox1->click();
        m_form->DateTimePicker1->SetDate(At(kToday.addDays(1), QTime()));
        m_form->DateTimePicker2->SetTime(At(kToday, QTime(12, 0)));
        if (escape) {
            m_form->activateWindow();
            m_form->DateTimePicker2->setFocus();
            QTest::keyClick(m_form->DateTimePicker2, Qt::Key_Escape);
        } else {
            m_form->Button2->click();
        }
        QVERIFY(!m_form->isVisible());
        QCOMPARE(m_form->result(), int(QDialog::Rejected));
        QVERIFY(m_form->CheckBox1->isChecked());
        // The start picker still holds the next day at 10:03, not 12:00. That shows no merge ran:
        // only OK merges the date and time pickers.
        QCOMPARE(Whole(m_form->DateTimePicker1), QDateTime(kToday.addDays(1), QTime(10, 3)));
        QCOMPARE(Whole(m_form->DateTimePicker2), QDateTime(kToday, QTime(12, 0)));
        QVERIFY(!Form1->Timer6->isActive());
        QCOMPARE(Form1->Label17->text(), QStringLiteral("-"));
    }
};

int main(int argc, char **argv)
{
    const OwnProgramFolder programFolder;
    TApplication application(argc, argv);
    QTemporaryDir runtime;
    // Gives Qt a runtime directory of its own for this run; QTemporaryDir removes it when main
    // returns.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    TestScheduleForm test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_scheduleform.moc"
