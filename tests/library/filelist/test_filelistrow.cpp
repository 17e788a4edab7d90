/*
 * Checks the file list's row helpers as plain functions: duration, size and type texts, counts of
 * images and videos by caption, file dates cut to two-second steps in local time, and the listing
 * of a save folder. Data-driven slots feed rows to each check. Touch creates the files in
 * temporary folders. The summer-time test sets TZ to Europe/Berlin and puts the old value back
 * before comparing, so a failed compare cannot leave the zone changed for the later tests.
 */
#include "library/filelist/FileListRow.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

namespace {

// Expected texts are written with "."; the program uses the locale's separator.
QString Localised(QString text)
{
    // Every "." is replaced, so an expected text may hold a dot only as the decimal separator.
    return text.replace(QLatin1Char('.'), QLocale::system().decimalPoint());
}

// Creates the file, or truncates it, and then sets its length. A large size only extends the file.
// A failure ends the whole run through qFatal.
void Touch(const QString &path, qint64 size = 0)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        qFatal("cannot create %s", qPrintable(path));
}

} // namespace

class TestFileListRow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatDuration_data();
    void formatDuration();
    void sizeTexts_data();
    void sizeTexts();
    void sizeOfHugeFileIsTrue();
    void typeText_data();
    void typeText();
    void countsByCaption_data();
    void countsByCaption();
    void fileDateInTwoSecondSteps();
    void fileDateIsLocalTimeAcrossSummerTime_data();
    void fileDateIsLocalTimeAcrossSummerTime();
    void listingFollowsPatternsAndSkipsTheRest();
    void listingOfMissingFolderIsEmpty();
};

void TestFileListRow::formatDuration_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");

    QTest::newRow("0") << 0 << "00:00:00";
    QTest::newRow("59") << 59 << "00:00:59";
    QTest::newRow("75") << 75 << "00:01:15";
    QTest::newRow("3599") << 3599 << "00:59:59";
    // Hours are not wrapped at 24: 86399 gives 23:59:59, and 360000 gives 100:00:00.
    QTest::newRow("3600") << 3600 << "01:00:00";
    QTest::newRow("86399") << 86399 << "23:59:59";
    QTest::newRow("360000") << 360000 << "100:00:00";
}

void TestFileListRow::formatDuration()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(FormatDuration(seconds), text);
    // The capture component counts in 100 ns units; the remainder is dropped.
    QCOMPARE(DurationSeconds(qint64(seconds) * 10000000 + 9999999), seconds);
}

void TestFileListRow::sizeTexts_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("video");

    // The size is shown in units of 1048576 bytes with two decimals. 1000 bytes is about 0.00095
    // and shows 0.00. A video adds " - " and FormatDuration(75).
    QTest::newRow("1 MiB") << qint64(1048576) << "1.00 MB" << "1.00 MB - 00:01:15";
    QTest::newRow("1.5 MiB") << qint64(1572864) << "1.50 MB" << "1.50 MB - 00:01:15";
    QTest::newRow("1000 bytes") << qint64(1000) << "0.00 MB" << "0.00 MB - 00:01:15";
    // 5243 / 1048576 is about 0.0050001, so 1.0050001 rounds to 1.01.
    QTest::newRow("rounds up") << qint64(1048576 + 5243) << "1.01 MB" << "1.01 MB - 00:01:15";
    QTest::newRow("2 GiB") << (qint64(2) << 30) << "2048.00 MB" << "2048.00 MB - 00:01:15";
    // 5 GiB is beyond 32 bits, so the size must travel as qint64 the whole way.
    QTest::newRow("5 GiB") << (qint64(5) << 30) << "5120.00 MB" << "5120.00 MB - 00:01:15";
}

void TestFileListRow::sizeTexts()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, image);
    QFETCH(QString, video);
    QCOMPARE(ImageSizeText(bytes), Localised(image));
    QCOMPARE(VideoSizeText(bytes, 75), Localised(video));
}

void TestFileListRow::sizeOfHugeFileIsTrue()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Videoclip1.avi"));
    Touch(path, qint64(3) << 30); // sparse: takes no room
    QCOMPARE(FileSizeInBytes(path), qint64(3) << 30);
    QCOMPARE(VideoSizeText(FileSizeInBytes(path), 0), Localised(QStringLiteral("3072.00 MB - 00:00:00")));
    // A file that is missing counts as 0 bytes, with no error.
    QCOMPARE(FileSizeInBytes(folder.filePath(QStringLiteral("missing.avi"))), 0);
    // 2560 gives 2.50 MB, so this argument counts 1024-byte units. The duration text is appended
    // as given.
    QCOMPARE(RecordingSizeText(2560, QStringLiteral("00:00:05")), Localised(QStringLiteral("2.50 MB - 00:00:05")));
}

void TestFileListRow::typeText_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");

    QTest::newRow("jpg") << 640 << 480 << "/save/Snapshot1.jpg" << "640 x 480 JPG";
    // The extension is upper-cased from the path whatever its case. A 0 x 0 video is still
    // formatted.
    QTest::newRow("upper-case name") << 320 << 240 << "/save/A.JPG" << "320 x 240 JPG";
    QTest::newRow("mixed-case bmp") << 1 << 2 << "/save/x.bMp" << "1 x 2 BMP";
    QTest::newRow("broken video") << 0 << 0 << "/save/Clip.avi" << "0 x 0 AVI";
    QTest::newRow("wmv") << 1280 << 720 << "/save/Videoclip2.wmv" << "1280 x 720 WMV";
}

void TestFileListRow::typeText()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, path);
    QFETCH(QString, text);
    QCOMPARE(PictureTypeText(width, height, path), text);
}

void TestFileListRow::countsByCaption_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QStringList() << "0 Images, 0 Videos";
    QTest::newRow("three and one") << QStringList{"a.jpg", "b.bmp", "C.JPG", "Videoclip1.avi"}
                                   << "3 Images, 1 Videos";
    // jpg and bmp count as images, avi and wmv as videos, all case-insensitively. jpeg and avi2
    // match neither. "Videos" stays plural for 1.
    QTest::newRow("one of each kind") << QStringList{"x.wmv", "y.AVI", "z.Bmp"} << "1 Images, 2 Videos";
    QTest::newRow("others count as neither") << QStringList{"photo.jpeg", "clip.avi2", "readme"}
                                             << "0 Images, 0 Videos";
}

void TestFileListRow::countsByCaption()
{
    QFETCH(QStringList, captions);
    QFETCH(QString, text);
    QCOMPARE(FileCountsText(CountFileKinds(captions)), text);
}

void TestFileListRow::fileDateInTwoSecondSteps()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("a.jpg"));
    Touch(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QDate day(2026, 3, 14);
    // Written at 57.600 seconds, the date is expected at 56: milliseconds are dropped and an odd
    // second goes down to the even one below.
    QVERIFY(file.setFileTime(QDateTime(day, QTime(12, 34, 57, 600)), QFileDevice::FileModificationTime));
    file.close();

    const TDateTime expected = ToDateTime(QDateTime(day, QTime(12, 34, 56)));
    QCOMPARE(FileDate(path), expected);
    QCOMPARE(FileDateText(path), DateTimeText(expected));
}

void TestFileListRow::fileDateIsLocalTimeAcrossSummerTime_data()
{
    QTest::addColumn<QDateTime>("written");
    const auto utc = [](int month, int day, int hour, int minute, int second, int millisecond) {
        // The rows are given in UTC; the test converts them to Berlin time.
        return QDateTime(QDate(2026, month, day), QTime(hour, minute, second, millisecond), Qt::UTC);
    };
    QTest::newRow("winter") << utc(1, 15, 11, 34, 57, 600);
    QTest::newRow("summer") << utc(7, 1, 10, 0, 1, 0);
    // The October rows are an hour apart in UTC but fall in the same local hour, once in summer
    // time and once in winter time.
    QTest::newRow("first second of summer time") << utc(3, 29, 1, 0, 1, 999);
    QTest::newRow("hour before the clocks go back") << utc(10, 25, 0, 30, 0, 0);
    QTest::newRow("the same hour again") << utc(10, 25, 1, 30, 3, 0);
    // A time before 1970 has a negative offset from the epoch.
    QTest::newRow("before 1970") << utc(1, 1, 0, 0, 0, 0).addYears(-80);
}

// Against Qt's own conversion of the file's time to local time.
void TestFileListRow::fileDateIsLocalTimeAcrossSummerTime()
{
    QFETCH(QDateTime, written);
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // tzset makes the C runtime read TZ again. Without it the new zone would not take effect.
    tzset();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("a.avi"));
    Touch(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
    file.close();

    QDateTime local = written.toLocalTime();
    // The same two-second rounding, applied to Qt's local time: 57 seconds becomes 56.
    local.setTime(QTime(local.time().hour(), local.time().minute(), local.time().second() / 2 * 2));
    const TDateTime date = FileDate(path);
    const TDateTime expected = ToDateTime(local);
    // TZ is put back before QCOMPARE, because a failing compare returns from the function at once.
    zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
    tzset();
    QCOMPARE(date, expected);
}

void TestFileListRow::listingFollowsPatternsAndSkipsTheRest()
{
    QTemporaryDir folder;
    const QDir save(folder.path());
    for (const char *name : {"b.bmp", "a.jpg", "Z.WMV", "d.avi", "A.JPG", "c.Bmp", "read only.jpg", ".hidden.jpg",
                             ".x.avi", "photo.jpeg", "x.avi2", "notes.txt", "jpg", "Thumbc.jpg.part"})
        Touch(save.filePath(QString::fromUtf8(name)));
    // Even a file that is only readable is listed.
    QFile::setPermissions(save.filePath(QStringLiteral("read only.jpg")), QFileDevice::ReadOwner);
    QVERIFY(save.mkdir(QStringLiteral("ThumbImage")));
    Touch(save.filePath(QStringLiteral("ThumbImage/Thumba.jpg")));
    QVERIFY(save.mkdir(QStringLiteral("folder.jpg")));
    // The subfolder's file, the folder named like a picture and the broken link must all be left
    // out, as must the hidden, .jpeg, .avi2 and .part names.
    QVERIFY(QFile::link(save.filePath(QStringLiteral("gone.bmp")), save.filePath(QStringLiteral("broken.bmp"))));

    const SaveFolderListing listing = ListSaveFolder(folder.path());
    // Only a.jpg, A.JPG, read only.jpg, b.bmp and c.Bmp remain.
    QCOMPARE(listing.images.size(), 5);
    // All "*.jpg" first, then all "*.bmp"; within a pattern the file system's order.
    QCOMPARE(QSet<QString>(listing.images.cbegin(), listing.images.cbegin() + 3),
             (QSet<QString>{"a.jpg", "A.JPG", "read only.jpg"}));
    QCOMPARE(QSet<QString>(listing.images.cbegin() + 3, listing.images.cend()), (QSet<QString>{"b.bmp", "c.Bmp"}));
    // The avi pattern comes before the wmv one. With one file each, this order is fixed.
    QCOMPARE(listing.videos, (QStringList{"d.avi", "Z.WMV"}));
}

void TestFileListRow::listingOfMissingFolderIsEmpty()
{
    // A folder that does not exist gives empty lists rather than an error.
    const SaveFolderListing listing = ListSaveFolder(QStringLiteral("/no/such/folder"));
    QVERIFY(listing.images.isEmpty());
    QVERIFY(listing.videos.isEmpty());
}

// No widgets are needed, so the application is made without a GUI.
QTEST_GUILESS_MAIN(TestFileListRow)
#include "test_filelistrow.moc"
