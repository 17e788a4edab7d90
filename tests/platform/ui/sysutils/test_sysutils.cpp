/*
 * Tests the text, number and time helpers. Integers parse in decimal or '$' hexadecimal.
 * Case-blind text comparison folds letters up. Float and time formatting follows the locale. Day
 * counts convert to and from QDateTime, and file names keep raw bytes that are not UTF-8. Bad
 * input must throw EConvertError with a fixed message, and the Def variant must return its default
 * instead. main sets a German locale before anything starts, and the expected texts depend on it.
 */
#include "platform/ui/sysutils/SysUtils.h"

#include <QCoreApplication>
#include <QTest>

class SysUtilsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void strToInt_data()
    {
        // Rows with valid false keep expected at 0, because the test only reads expected when
        // valid is true.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("valid");

        QTest::newRow("zero") << "0" << 0 << true;
        QTest::newRow("blanks around a negative") << " \t-17 " << -17 << true;
        QTest::newRow("plus sign") << "+5" << 5 << true;
        QTest::newRow("largest") << "2147483647" << 2147483647 << true;
        // The smallest int is written as an expression because the literal 2147483648 does not fit
        // in an int.
        QTest::newRow("smallest") << "-2147483648" << int(-2147483647 - 1) << true;
        QTest::newRow("hexadecimal") << "$1f" << 31 << true;
        // Eight hex digits are taken as a 32-bit pattern and wrap to -1, not rejected as above the
        // largest value; nine digits are rejected below.
        QTest::newRow("hexadecimal fills 32 bits") << "$FFFFFFFF" << -1 << true;
        // The minus sign comes before the dollar: $10 parses as 16 and is then negated to -16.
        QTest::newRow("negative hexadecimal") << "-$10" << -16 << true;
        QTest::newRow("empty") << "" << 0 << false;
        QTest::newRow("blanks only") << "  " << 0 << false;
        QTest::newRow("letters") << "abc" << 0 << false;
        QTest::newRow("trailing letter") << "12a" << 0 << false;
        QTest::newRow("fraction") << "1.5" << 0 << false;
        QTest::newRow("one above the largest") << "2147483648" << 0 << false;
        QTest::newRow("one below the smallest") << "-2147483649" << 0 << false;
        QTest::newRow("blank after the sign") << "- 5" << 0 << false;
        QTest::newRow("dollar alone") << "$" << 0 << false;
        QTest::newRow("hexadecimal beyond 32 bits") << "$100000000" << 0 << false;
        QTest::newRow("digits of another script") << QStringLiteral("١٢") << 0 << false;
    }

    void strToInt()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QFETCH(bool, valid);
        if (valid) {
            QCOMPARE(StrToInt(text), expected);
            return;
        }
        // If StrToInt returns instead of throwing, QFAIL ends the row; otherwise the message must
        // quote the input exactly as given, blanks included.
        try {
            StrToInt(text);
            QFAIL("no error");
        } catch (const EConvertError &error) {
            QCOMPARE(error.Message(), u'\'' + text + QStringLiteral("' is not a valid integer value"));
        }
        // Every invalid text must also make StrToIntDef fall back to its default; 99 is used
        // because 0 could be mistaken for a parsed value.
        QCOMPARE(StrToIntDef(text, 99), 99);
    }

    void compareText_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("sign");

        QTest::newRow("a before B") << "a" << "B" << -1;
        QTest::newRow("B after a") << "B" << "a" << 1;
        QTest::newRow("case does not count") << "Videoclip1.avi" << "VIDEOCLIP1.AVI" << 0;
        QTest::newRow("shorter prefix first") << "Video" << "videoclip" << -1;
        QTest::newRow("empty texts") << "" << "" << 0;
        // Folding goes to upper case, so 'a' compares as 'A', which sits below '_' in character
        // order; folding down would put 'a' above '_'.
        QTest::newRow("letters fold up: underscore after A") << "a" << "_" << -1;
        QTest::newRow("digits before letters") << "9" << "a" << -1;
        // Only plain letters are folded: the accented pair stays unequal, and the accented letter
        // sorts after 'z' by code.
        QTest::newRow("accented letters differ") << QStringLiteral("é") << QStringLiteral("É") << 1;
        QTest::newRow("accented after plain") << QStringLiteral("é") << "z" << 1;
    }

    void compareText()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, sign);
        const int result = CompareText(first, second);
        // The sign expression turns any result into -1, 0 or 1, so CompareText may return any
        // magnitude.
        QCOMPARE((result > 0) - (result < 0), sign);
    }

    // The test runs in a German locale (see main): decimal comma, dot for
    // thousands, 24-hour time with a time zone in Qt's long format.
    void texts_data()
    {
        // One table drives three functions; the function column picks which one the row runs.
        QTest::addColumn<QString>("function");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");

        const QString formatFloat = QStringLiteral("FormatFloat");
        QTest::newRow("one megabyte") << formatFloat << 1048576 / 1048576.0 << "1,00";
        // A thousand bytes is about 0.00095 MB, so two decimals show zero.
        QTest::newRow("a thousand bytes") << formatFloat << 1000 / 1048576.0 << "0,00";
        // Exactly 0.125 is a tie; half up gives 0,13 where rounding half to even would give 0,12.
        QTest::newRow("rounded half up") << formatFloat << 0.125 << "0,13";
        // The "0.00" format has no grouping, so no dot for thousands appears even in the German
        // locale.
        QTest::newRow("no thousands separator") << formatFloat << 1234567.891 << "1234567,89";

        const QString formatDateTime = QStringLiteral("FormatDateTime");
        QTest::newRow("zero") << formatDateTime << 0.0 << "00:00:00";
        // 3661 seconds is one hour, one minute and one second, as a fraction of a day.
        QTest::newRow("one hour, one minute, one second") << formatDateTime << 3661 / 86400.0 << "01:01:01";
        // The whole-day part is ignored by "hh:mm:ss"; 0.75 of a day is 18 hours.
        QTest::newRow("days do not count") << formatDateTime << 36526.75 << "18:00:00";
        // The 0.4 second fraction must not round up into the next midnight.
        QTest::newRow("last second of the day") << formatDateTime << 86399.4 / 86400.0 << "23:59:59";

        const QString dateTimeText = QStringLiteral("DateTimeText");
        // A zero whole-day part makes DateTimeText leave out the date, and a zero fraction leaves
        // out the time; the third row has both parts.
        QTest::newRow("time alone") << dateTimeText << 0.5 + 1 / 86400.0 << "12:00:01";
        QTest::newRow("date alone") << dateTimeText << 36526.0 << "01.01.00";
        QTest::newRow("date and time") << dateTimeText << 36526.75 << "01.01.00 18:00:00";
    }

    void texts()
    {
        QFETCH(QString, function);
        QFETCH(double, value);
        QFETCH(QString, expected);
        if (function == u"FormatFloat")
            QCOMPARE(FormatFloat(QStringLiteral("0.00"), value), expected);
        else if (function == u"FormatDateTime")
            QCOMPARE(FormatDateTime(QStringLiteral("hh:mm:ss"), value), expected);
        else
            QCOMPARE(DateTimeText(value), expected);
    }

    void strToTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("valid");

        QTest::newRow("three minutes") << "00:03:00" << 180 << true;
        QTest::newRow("four hours") << "04:00:00" << 14400 << true;
        QTest::newRow("hours and minutes only") << "1:30" << 5400 << true;
        QTest::newRow("last second of the day") << "23:59:59" << 86399 << true;
        QTest::newRow("hour 24") << "24:00:00" << 0 << false;
        QTest::newRow("minute 60") << "00:60:00" << 0 << false;
        QTest::newRow("hours alone") << "5" << 0 << false;
        QTest::newRow("four fields") << "1:2:3:4" << 0 << false;
        QTest::newRow("letters") << "ab:cd:ef" << 0 << false;
        QTest::newRow("empty field") << "10::00" << 0 << false;
    }

    void strToTime()
    {
        QFETCH(QString, text);
        QFETCH(int, seconds);
        QFETCH(bool, valid);
        try {
            const TDateTime time = StrToTime(text);
            QVERIFY(valid);
            // QCOMPARE on doubles allows a tiny relative error, so seconds divided by 86400 need
            // not match the parse bit for bit.
            QCOMPARE(time, seconds / 86400.0);
        } catch (const EConvertError &error) {
            QVERIFY(!valid);
            // Invalid rows reach this only if StrToTime throws; an invalid text that parses fails
            // at QVERIFY(valid) above.
            QCOMPARE(error.Message(), u'\'' + text + QStringLiteral("' is not a valid time"));
        }
    }

    void nowSourceReplacesTheClock()
    {
        // The installed source replaces the clock for Now until an empty function is set again.
        SetNowSource([] { return 46368.25; });
        QCOMPARE(Now(), 46368.25);
        SetNowSource({});
        // After the reset Now reads the real clock, which is far from the fixed day count.
        QVERIFY(Now() != 46368.25);
    }

    void fileNamesKeepTheirBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");

        QTest::newRow("UTF-8") << QByteArray("caf\xC3\xA9 \xF0\x9F\x93\xB7.jpg") << QStringLiteral("café 📷.jpg");
        QTest::newRow("Latin-1") << QByteArray("caf\xE9.jpg") << QStringLiteral("caf\xFFFD.jpg");
        QTest::newRow("sequence cut at the end") << QByteArray("a\xC3") << QStringLiteral("a\xFFFD");
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAFx") << QStringLiteral("\xFFFD\xFFFDx");
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << QStringLiteral("\xFFFD\xFFFD\xFFFD");
        QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << QStringLiteral("\xFFFD\xFFFD\xFFFD\xFFFD");
    }

    // Each byte that is no UTF-8 is kept apart and shows as one replacement mark.
    void fileNamesKeepTheirBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        const QString name = FileNameFromBytes(bytes);
        // The round trip must give back every original byte, even those that are not UTF-8.
        QCOMPARE(FileNameBytes(name), bytes);
        QString marked = name;
        // A low surrogate with no high surrogate before it can only come from a byte kept apart,
        // so the loop turns each one into a replacement mark for comparison with the shown column.
        for (QChar &character : marked)
            if (character.isLowSurrogate() && (&character == marked.data() || !(&character - 1)->isHighSurrogate()))
                character = QChar(QChar::ReplacementCharacter);
        QCOMPARE(marked, shown);
        // Plain text is written out as UTF-8.
        QCOMPARE(FileNameBytes(QStringLiteral("plain ü.jpg")), QByteArray("plain \xC3\xBC.jpg"));
    }

    void dayCount_data()
    {
        QTest::addColumn<QDateTime>("dateTime");
        QTest::addColumn<double>("days");

        QTest::newRow("day zero") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << 0.0;
        QTest::newRow("noon, 1 January 2000") << QDateTime(QDate(2000, 1, 1), QTime(12, 0)) << 36526.5;
        // 6:15 is 6.25 of 24 hours, 0.2604166… of a day, added to the whole day count.
        QTest::newRow("quarter past six") << QDateTime(QDate(2026, 12, 1), QTime(6, 15)) << 46357.260416666664;
    }

    void dayCount()
    {
        QFETCH(QDateTime, dateTime);
        QFETCH(double, days);
        // The comparison runs both ways, so the conversion must round-trip exactly in QDateTime.
        QCOMPARE(ToDateTime(dateTime), days);
        QCOMPARE(FromDateTime(days), dateTime);
    }

    void now()
    {
        // The reference time is taken first, so Now must not be earlier and must be within one
        // second of it.
        const TDateTime before = ToDateTime(QDateTime::currentDateTime());
        const TDateTime now = Now();
        QVERIFY(now >= before);
        QVERIFY(now - before < 1.0 / 86400);
    }
};

int main(int argc, char **argv)
{
    // LC_ALL is set before the application object exists, so the locale the formatting sees is
    // German.
    qputenv("LC_ALL", "de_DE.UTF-8");
    QCoreApplication application(argc, argv);
    SysUtilsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_sysutils.moc"
