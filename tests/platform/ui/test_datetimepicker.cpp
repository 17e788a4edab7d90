// The date-time pickers: one whole value, each kind editing only its part,
// from code and from the keyboard.

#include "PickerSections.h"

#include "platform/ui/DateTimePicker.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QTest>

namespace {

// Builds a day count from calendar fields through a local QDateTime; milliseconds default to 0.
TDateTime At(int year, int month, int day, int hour, int minute, int second, int millisecond = 0)
{
    return ToDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second, millisecond)));
}

// Reads back the combined date and time, so a test sees whether a setter touched the part it
// should leave alone.
QDateTime Whole(const TDateTimePicker &picker)
{
    return FromDateTime(picker.DateTime());
}

} // namespace

class TestDateTimePicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void settersReplaceOnlyTheirPart_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("date kind") << int(TDateTimeKind::dtkDate);
        QTest::newRow("time kind") << int(TDateTimeKind::dtkTime);
    }

    void settersReplaceOnlyTheirPart()
    {
        QFETCH(int, kind);
        TDateTimePicker picker(TDateTimeKind(kind), nullptr);
        // SetDate keeps only the date of its argument, so this 23:59:59 is dropped; SetTime keeps
        // only the time, including the 250 ms.
        picker.SetDate(At(2026, 12, 12, 23, 59, 59));
        picker.SetTime(At(2025, 1, 1, 10, 0, 0, 250));
        QCOMPARE(Whole(picker), QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0, 250)));
        picker.SetDate(At(2027, 2, 28, 6, 30, 0));
        QCOMPARE(Whole(picker), QDateTime(QDate(2027, 2, 28), QTime(10, 0, 0, 250)));
        // The value read back is exactly the one set, to the millisecond.
        const TDateTime exact = At(2026, 12, 12, 10, 0, 0, 1);
        picker.SetDate(exact);
        picker.SetTime(exact);
        QCOMPARE(picker.DateTime(), exact);
    }

    void dateKindShowsAndEditsTheDate()
    {
        TDateTimePicker picker(TDateTimeKind::dtkDate, nullptr);
        picker.SetDate(At(2026, 12, 12, 0, 0, 0));
        picker.SetTime(At(2026, 1, 1, 14, 15, 16, 500));
        QVERIFY(picker.calendarPopup());
        QCOMPARE(picker.displayFormat(), QStringLiteral("dd.MM.yyyy"));
        QCOMPARE(picker.text(), QStringLiteral("12.12.2026"));

        picker.show();
        picker.setFocus();
        // Up in the day section moves the date by one day, and the time set earlier stays.
        picker.setCurrentSection(QDateTimeEdit::DaySection);
        QTest::keyClick(&picker, Qt::Key_Up);
        QCOMPARE(Whole(picker), QDateTime(QDate(2026, 12, 13), QTime(14, 15, 16, 500)));

        picker.calendarWidget()->setSelectedDate(QDate(2027, 1, 5));
        // The calendar is selected and its clicked signal emitted, as a user's click in the popup
        // would do.
        Q_EMIT picker.calendarWidget()->clicked(QDate(2027, 1, 5));
        QCOMPARE(Whole(picker), QDateTime(QDate(2027, 1, 5), QTime(14, 15, 16, 500)));
    }

    void timeKindShowsAndEditsTheTime()
    {
        TDateTimePicker picker(TDateTimeKind::dtkTime, nullptr);
        picker.SetDate(At(2026, 12, 31, 0, 0, 0));
        picker.SetTime(At(2026, 1, 1, 23, 30, 5));
        // The time kind shows no calendar popup.
        QVERIFY(!picker.calendarPopup());
        QCOMPARE(picker.text(), QStringLiteral("23:30:05"));

        picker.show();
        picker.setFocus();
        picker.setCurrentSection(QDateTimeEdit::MinuteSection);
        QTest::keyClick(&picker, Qt::Key_Up);
        QCOMPARE(Whole(picker), QDateTime(QDate(2026, 12, 31), QTime(23, 31, 5)));
        picker.setCurrentSection(QDateTimeEdit::SecondSection);
        QTest::keyClick(&picker, Qt::Key_Down);
        QCOMPARE(Whole(picker), QDateTime(QDate(2026, 12, 31), QTime(23, 31, 4)));

        // Typing over the hours keeps the date.
        picker.setSelectedSection(QDateTimeEdit::HourSection);
        QTest::keyClicks(&picker, QStringLiteral("07"));
        QCOMPARE(Whole(picker), QDateTime(QDate(2026, 12, 31), QTime(7, 31, 4)));
    }

    // A single click puts the section under the pointer up for typing, as
    // Tab or a double click does.
    void clickedSectionTakesTypedDigits_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDateTime>("whole");
        const QDate date(2026, 12, 31);
        const QTime time(23, 30, 5);
        QTest::newRow("seconds") << int(TDateTimeKind::dtkTime) << int(QDateTimeEdit::SecondSection)
                                 << QStringLiteral("42") << QDateTime(date, QTime(23, 30, 42));
        QTest::newRow("minutes") << int(TDateTimeKind::dtkTime) << int(QDateTimeEdit::MinuteSection)
                                 << QStringLiteral("07") << QDateTime(date, QTime(23, 7, 5));
        QTest::newRow("hours") << int(TDateTimeKind::dtkTime) << int(QDateTimeEdit::HourSection)
                               << QStringLiteral("09") << QDateTime(date, QTime(9, 30, 5));
        QTest::newRow("month") << int(TDateTimeKind::dtkDate) << int(QDateTimeEdit::MonthSection)
                               << QStringLiteral("03") << QDateTime(QDate(2026, 3, 31), time);
    }

    void clickedSectionTakesTypedDigits()
    {
        QFETCH(int, kind);
        QFETCH(int, section);
        QFETCH(QString, typed);
        QFETCH(QDateTime, whole);
        // The line edit holds focus first, so the click itself must move focus to the picker; the
        // picker is moved down so the two do not overlap.
        QWidget window;
        QLineEdit elsewhere(&window);
        TDateTimePicker picker(TDateTimeKind(kind), &window);
        picker.move(0, 40);
        picker.SetDate(At(2026, 12, 31, 0, 0, 0));
        picker.SetTime(At(2026, 1, 1, 23, 30, 5));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        elsewhere.setFocus();

        // A click that misses the section fails here instead of typing into the wrong place.
        QVERIFY(ClickIntoSection(&picker, QDateTimeEdit::Section(section)));
        QVERIFY(picker.hasFocus());
        QTest::keyClicks(&picker, typed);
        QCOMPARE(Whole(picker), whole);
    }

    // On a 12-hour clock too, a section emptied and left keeps its value when
    // the focus goes, and what was typed into the others stays.
    void emptiedSectionKeepsItsValue_data()
    {
        QTest::addColumn<int>("emptied");
        QTest::addColumn<int>("retyped");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QTime>("kept");
        const int hours = QDateTimeEdit::HourSection;
        QTest::newRow("hours") << hours << int(QDateTimeEdit::NoSection) << QString() << QTime(15, 6, 24);
        QTest::newRow("minutes, then the hour typed")
            << int(QDateTimeEdit::MinuteSection) << hours << QStringLiteral("9") << QTime(21, 6, 24);
    }

    void emptiedSectionKeepsItsValue()
    {
        QFETCH(int, emptied);
        QFETCH(int, retyped);
        QFETCH(QString, typed);
        QFETCH(QTime, kept);
        QWidget window;
        QLineEdit elsewhere(&window);
        TDateTimePicker picker(TDateTimeKind::dtkTime, &window);
        picker.move(0, 40);
        // A US English locale with "h:mm:ss AP" gives a 12-hour display, so 15:06:24 shows as
        // 3:06:24 PM.
        picker.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        picker.setDisplayFormat(QStringLiteral("h:mm:ss AP"));
        picker.SetDate(At(2026, 12, 31, 0, 0, 0));
        picker.SetTime(At(2026, 1, 1, 15, 6, 24));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // On failure the picker's text is printed to show what the section looked like.
        QVERIFY2(EmptySection(&picker, QDateTimeEdit::Section(emptied), QDateTimeEdit::Section(retyped), typed),
                 qPrintable(picker.text()));
        // Taking the focus away is what makes the picker settle the emptied section.
        elsewhere.setFocus();
        QCOMPARE(Whole(picker), QDateTime(QDate(2026, 12, 31), kept));
        // The shown text must match the locale's own formatting of the kept time, so the display
        // and the value agree.
        QCOMPARE(picker.text(), picker.locale().toString(kept, picker.displayFormat()));
    }

    // Each section turns round within itself; the others and the date stay.
    void timeSectionsWrapOnTheirOwn_data()
    {
        QTest::addColumn<QTime>("start");
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("key");
        QTest::addColumn<QTime>("shown");
        const int hours = QDateTimeEdit::HourSection;
        const int minutes = QDateTimeEdit::MinuteSection;
        const int seconds = QDateTimeEdit::SecondSection;
        // Wrapping stays in the section: minutes going down from 00 become 59 while the hour stays
        // 10.
        QTest::newRow("minutes down from 00") << QTime(10, 0, 30) << minutes << int(Qt::Key_Down) << QTime(10, 59, 30);
        QTest::newRow("minutes up from 59") << QTime(10, 59, 30) << minutes << int(Qt::Key_Up) << QTime(10, 0, 30);
        QTest::newRow("seconds up from 59") << QTime(23, 59, 59) << seconds << int(Qt::Key_Up) << QTime(23, 59, 0);
        QTest::newRow("seconds down from 00") << QTime(0, 0, 0) << seconds << int(Qt::Key_Down) << QTime(0, 0, 59);
        // The hour wraps from 23 to 0 without moving the date to the next day.
        QTest::newRow("hours up from 23") << QTime(23, 59, 59) << hours << int(Qt::Key_Up) << QTime(0, 59, 59);
        QTest::newRow("hours down from 00") << QTime(0, 0, 0) << hours << int(Qt::Key_Down) << QTime(23, 0, 0);
        QTest::newRow("inside a section") << QTime(12, 30, 0) << minutes << int(Qt::Key_Down) << QTime(12, 29, 0);
    }

    void timeSectionsWrapOnTheirOwn()
    {
        QFETCH(QTime, start);
        QFETCH(int, section);
        QFETCH(int, key);
        QFETCH(QTime, shown);
        TDateTimePicker picker(TDateTimeKind::dtkTime, nullptr);
        picker.SetDate(At(2026, 12, 31, 0, 0, 0));
        picker.SetTime(ToDateTime(QDateTime(QDate(2026, 1, 1), start)));
        picker.show();
        picker.setFocus();
        picker.setCurrentSection(QDateTimeEdit::Section(section));
        QTest::keyClick(&picker, Qt::Key(key));
        // The date set before must survive every wrap.
        QCOMPARE(Whole(picker), QDateTime(QDate(2026, 12, 31), shown));
    }
};

int main(int argc, char **argv)
{
    // The German locale gives the default formats the tests expect, such as "23:30:05".
    qputenv("LC_ALL", "de_DE.UTF-8");
    QApplication application(argc, argv);
    TestDateTimePicker test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_datetimepicker.moc"
