/*
 * Tests the thumbnail helpers. MakeThumbnailPicture fits a picture into a 64 x 64 box on the
 * window colour and reports the source size. StoreThumbnail writes the result as a 24-bit BMP,
 * named "Thumb" plus the file name, under the save folder's ThumbImage, and LoadCachedThumbnail
 * reads such a file back only when it is a whole BMP. Further cases cover the cache and
 * video-frame names and pictures that are missing, damaged or too costly to decode. They also
 * cover PictureFileSize, whose second argument lets a cache file newer than the picture vouch for
 * the header's size when decoding fails.
 */
#include "library/filelist/Thumbnails.h"

#include "platform/image/PictureFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// Every thumbnail is drawn into this square, and the pixel checks below walk all 64 x 64 of it.
const QSize Box(64, 64);
const QColor Window(255, 255, 255);
// Far from Window in every channel, so each cached pixel tells whether it lies inside the drawn
// rectangle.
const QColor Red(220, 20, 30);

// Encodes a flat picture as JPEG at quality 95 when the name ends in ".jpg", and as BMP otherwise.
// It returns the path so the call can feed MakeThumbnailPicture directly. A failed write ends the
// whole run through qFatal.
QString WritePicture(const QString &path, const QSize &size, const QColor &colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    const QByteArray bytes = path.endsWith(QLatin1String(".jpg")) ? WriteJpeg(picture, 95) : WriteBmp(picture);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A file that cannot be opened reads as an empty array.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// setFileTime works on an open file, hence the read-write open; used to put a cache file before or
// after its picture in time.
void SetWrittenTime(const QString &path, const QDateTime &time)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(time, QFileDevice::FileModificationTime))
        qFatal("cannot set the time of %s", qPrintable(path));
}

// Compares red, green and blue within the tolerance and ignores alpha, since JPEG rounding moves
// flat colours by a few steps.
bool Near(const QColor &actual, const QColor &expected, int tolerance)
{
    return std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

} // namespace

class TestThumbnails : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cacheFileHoldsScaledPictureInPlace_data();
    void cacheFileHoldsScaledPictureInPlace();
    void cacheNames_data();
    void cacheNames();
    void unreadablePicturesGiveNoThumbnail_data();
    void unreadablePicturesGiveNoThumbnail();
    void cachedThumbnailIsReadOnlyWhenWhole();
    void headerSizeOnlyWhereCacheVouches_data();
    void headerSizeOnlyWhereCacheVouches();
    void storeFailsQuietlyWhereCacheCannotBeWritten();
};

// Each row's rectangle is the picture scaled to fit the box with its shape kept, then centred. For
// example, 640 x 480 scales by 0.1 to 64 x 48, leaving (64 - 48) / 2 = 8 rows above.
void TestThumbnails::cacheFileHoldsScaledPictureInPlace_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("drawn");

    QTest::newRow("640 x 480") << "landscape.bmp" << QSize(640, 480) << QRect(0, 8, 64, 48);
    QTest::newRow("640 x 480 JPEG") << "landscape.jpg" << QSize(640, 480) << QRect(0, 8, 64, 48);
    QTest::newRow("480 x 640") << "portrait.bmp" << QSize(480, 640) << QRect(8, 0, 48, 64);
    QTest::newRow("100 x 100") << "square.bmp" << QSize(100, 100) << QRect(0, 0, 64, 64);
    // 100 x 30 becomes 64 x 19.2, drawn as 19 rows starting at (64 - 19) / 2 = 22.
    QTest::newRow("100 x 30") << "wide.bmp" << QSize(100, 30) << QRect(0, 22, 64, 19);
    // 0.64 of a row still draws one full row, at (64 - 1) / 2 = 31; the 10 x 1000 column mirrors
    // it at x = 31.
    QTest::newRow("1000 x 10") << "line.bmp" << QSize(1000, 10) << QRect(0, 31, 64, 1);
    QTest::newRow("10 x 1000") << "column.jpg" << QSize(10, 1000) << QRect(31, 0, 1, 64);
    // Smaller pictures are enlarged to fill the box, not left at their own size.
    QTest::newRow("32 x 24 enlarged") << "small.bmp" << QSize(32, 24) << QRect(0, 8, 64, 48);
    QTest::newRow("1280 x 720 JPEG") << "hd.jpg" << QSize(1280, 720) << QRect(0, 14, 64, 36);
    // "Thumb" and the name: 249 bytes, and the longest a name can be.
    QTest::newRow("name of 244 bytes") << QString(240, QLatin1Char('l')) + QStringLiteral(".jpg") << QSize(640, 480)
                                       << QRect(0, 8, 64, 48);
    // With "Thumb" in front, this cache name reaches 255 bytes.
    QTest::newRow("name of 250 bytes") << QString(246, QLatin1Char('l')) + QStringLiteral(".bmp") << QSize(640, 480)
                                       << QRect(0, 8, 64, 48);
}

void TestThumbnails::cacheFileHoldsScaledPictureInPlace()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QRect, drawn);
    QTemporaryDir save;
    const QString path = WritePicture(save.filePath(name), size, Red);

    const std::optional<Thumbnail> thumbnail = MakeThumbnailPicture(path, Box, Window);
    QVERIFY(thumbnail);
    QCOMPARE(thumbnail->sourceSize, size);
    // StoreThumbnail derives the cache name from the source path, and the checks below find the
    // file by that name.
    QVERIFY(StoreThumbnail(save.path(), path, thumbnail->picture));

    // Read back by Qt's own BMP reader, pixel by pixel.
    const QString cachePath = save.filePath(QStringLiteral("ThumbImage/Thumb") + name);
    // Hidden files are listed too, so the folder must hold the one cache file and nothing left
    // over beside it.
    QCOMPARE(QDir(save.filePath(QStringLiteral("ThumbImage"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Thumb") + name});
    const QByteArray cacheBytes = ReadAll(cachePath);
    QVERIFY(cacheBytes.startsWith("BM"));
    // Byte 28 of a BMP is the bits-per-pixel field of its info header; 24 means three bytes a
    // pixel and no alpha.
    QCOMPARE(qFromLittleEndian<quint16>(cacheBytes.constData() + 28), quint16(24));
    QImageReader reader(cachePath, "bmp");
    const QImage cached = reader.read();
    QCOMPARE(cached.size(), Box);
    // Decoding a JPEG source already shifts the colour, so only JPEG rows get a tolerance. A BMP
    // row must match exactly, edges included.
    const int tolerance = name.endsWith(QLatin1String(".jpg")) ? 8 : 0;
    for (int y = 0; y < Box.height(); ++y)
        for (int x = 0; x < Box.width(); ++x) {
            const QColor expected = drawn.contains(x, y) ? Red : Window;
            const QColor actual = cached.pixelColor(x, y);
            if (!Near(actual, expected, tolerance))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, expected %4")
                                     .arg(x).arg(y).arg(actual.name(), expected.name())));
        }
}

void TestThumbnails::cacheNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("cacheName");
    QTest::addColumn<QString>("frameName");

    QTest::newRow("picture") << "/save/photo.jpg" << "Thumbphoto.jpg" << "photo.bmp";
    // A BMP's frame name is its own name, so a picture and a video of the same stem share one
    // cache file.
    QTest::newRow("bmp beside it") << "/save/photo.bmp" << "Thumbphoto.bmp" << "photo.bmp";
    QTest::newRow("video") << "/save/Videoclip3.avi" << "ThumbVideoclip3.avi" << "Videoclip3.bmp";
    // Only the text after the last dot is replaced; earlier dots and spaces stay.
    QTest::newRow("dots in the name") << "/save/a.b c.wmv" << "Thumba.b c.wmv" << "a.b c.bmp";
}

void TestThumbnails::cacheNames()
{
    QFETCH(QString, path);
    QFETCH(QString, cacheName);
    QFETCH(QString, frameName);
    QCOMPARE(ThumbnailCachePath(QStringLiteral("/save"), path), QStringLiteral("/save/ThumbImage/") + cacheName);
    QCOMPARE(VideoFrameName(path), frameName);
    // A video's thumbnail is cached under the name of its frame file.
    QCOMPARE(ThumbnailCachePath(QStringLiteral("/save"), VideoFrameName(path)),
             QStringLiteral("/save/ThumbImage/Thumb") + frameName);
}

// Each row is written as broken.jpg whatever its format. The size column is what
// MakeThumbnailPicture and PictureFileSize must both report.
void TestThumbnails::unreadablePicturesGiveNoThumbnail_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");

    QImage picture(200, 150, QImage::Format_RGB32);
    picture.fill(Red);
    const QByteArray jpeg = WriteJpeg(picture, 80);
    const QByteArray bmp = WriteBmp(picture);
    // Refused for its cost, not damaged: its header's size is shown.
    QByteArray claimsMore = jpeg;
    // FF C0 marks a baseline JPEG frame header. After the marker and the two-byte length come one
    // precision byte, then the height at +5 and the width at +7, both big-endian, so this claims
    // 6000 x 4000.
    const int frame = claimsMore.indexOf("\xFF\xC0");
    qToBigEndian(quint16(4000), claimsMore.data() + frame + 5);
    qToBigEndian(quint16(6000), claimsMore.data() + frame + 7);
    // A null array writes no file. The empty literal below is not null, so that row writes a
    // zero-byte file.
    QTest::newRow("missing") << QByteArray() << QSize(0, 0);
    QTest::newRow("empty") << QByteArray("") << QSize(0, 0);
    QTest::newRow("text") << QByteArray("GIF89a, or something else") << QSize(0, 0);
    QTest::newRow("truncated JPEG") << jpeg.left(jpeg.size() * 2 / 3) << QSize(0, 0);
    QTest::newRow("truncated BMP") << bmp.left(bmp.size() - 1000) << QSize(0, 0);
    // 54 bytes are the BMP file header and its 40-byte info header, so the size is there and no
    // pixel is.
    QTest::newRow("BMP header only") << bmp.left(54) << QSize(0, 0);
    QTest::newRow("JPEG claiming 6000 x 4000") << claimsMore << QSize(6000, 4000);
}

void TestThumbnails::unreadablePicturesGiveNoThumbnail()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QTemporaryDir save;
    const QString path = save.filePath(QStringLiteral("broken.jpg"));
    if (!bytes.isNull())
        WriteAll(path, bytes);
    const std::optional<Thumbnail> made = MakeThumbnailPicture(path, Box, Window);
    // No result and a result with a null picture both mean no thumbnail. Only the costly JPEG row
    // expects the header's size back.
    QVERIFY(!made || made->picture.isNull());
    QCOMPARE(made ? made->sourceSize : QSize(0, 0), size);
    // Without a cache path, PictureFileSize must agree with the thumbnailer on every row.
    QCOMPARE(PictureFileSize(path), size);
}

void TestThumbnails::cachedThumbnailIsReadOnlyWhenWhole()
{
    QTemporaryDir save;
    const QString path = WritePicture(save.filePath(QStringLiteral("photo.jpg")), QSize(320, 240), Red);
    QCOMPARE(PictureFileSize(path), QSize(320, 240));
    const std::optional<Thumbnail> thumbnail = MakeThumbnailPicture(path, Box, Window);
    QVERIFY(thumbnail);
    const QString cachePath = ThumbnailCachePath(save.path(), path);
    // Nothing is stored yet, so the load finds nothing.
    QVERIFY(!LoadCachedThumbnail(cachePath));

    QVERIFY(StoreThumbnail(save.path(), path, thumbnail->picture));
    const std::optional<QImage> cached = LoadCachedThumbnail(cachePath);
    QVERIFY(cached);
    // The round trip through the BMP gives back the very same picture.
    QCOMPARE(*cached, thumbnail->picture);

    const QByteArray whole = ReadAll(cachePath);
    // Half a cache file is refused, not shown in part.
    WriteAll(cachePath, whole.left(whole.size() / 2));
    QVERIFY(!LoadCachedThumbnail(cachePath));
    // A JPEG under a cache name is not one of ours either.
    WriteAll(cachePath, ReadAll(path));
    QVERIFY(!LoadCachedThumbnail(cachePath));
}

void TestThumbnails::headerSizeOnlyWhereCacheVouches_data()
{
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<bool>("bytesAfterEnd");
    QTest::addColumn<int>("cacheAge"); // seconds the cache file is older than the picture; 0: none
    QTest::addColumn<QSize>("size");

    // A picture that does not decode yet whose headers all parse shows which
    // of the two answered: the header gives its size, a decode 0 x 0.
    QTest::newRow("undecodable, no cache") << false << false << 0 << QSize(0, 0);
    // A cache file ten seconds older than the picture vouches for nothing, so the failed decode's
    // 0 x 0 stands.
    QTest::newRow("undecodable, cache older") << false << false << 10 << QSize(0, 0);
    // Only a cache file newer than the picture lets the header's 320 x 240 stand in for the failed
    // decode.
    QTest::newRow("undecodable, bytes after its end, cache newer") << false << true << -10 << QSize(320, 240);
    // A picture that decodes gives its size whatever the cache's age, and 5000 trailing bytes do
    // not stop it.
    QTest::newRow("bytes after its end, cache older") << true << true << 10 << QSize(320, 240);
    QTest::newRow("bytes after its end, cache newer") << true << true << -10 << QSize(320, 240);
}

void TestThumbnails::headerSizeOnlyWhereCacheVouches()
{
    QFETCH(bool, decodes);
    QFETCH(bool, bytesAfterEnd);
    QFETCH(int, cacheAge);
    QFETCH(QSize, size);
    QTemporaryDir save;
    const QString path = save.filePath(QStringLiteral("photo.jpg"));
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(Red);
    QByteArray bytes = WriteJpeg(picture, 80);
    if (!decodes)
        bytes[bytes.indexOf("\xFF\xC0") + 12] = char(3); // a quantisation table the file never defines
    if (bytesAfterEnd)
        bytes += QByteArray(5000, 'x');
    WriteAll(path, bytes);
    // A hundred seconds back, so the cache file can be set ten seconds either side of the picture
    // and still lie in the past.
    const QDateTime written = QDateTime::currentDateTime().addSecs(-100);
    SetWrittenTime(path, written);
    const QString cachePath = ThumbnailCachePath(save.path(), path);
    if (cacheAge != 0) {
        // No StoreThumbnail runs here, so the cache folder is made by hand.
        QDir(save.path()).mkdir(QStringLiteral("ThumbImage"));
        WriteAll(cachePath, WriteBmp(picture.scaled(Box)));
        SetWrittenTime(cachePath, written.addSecs(-cacheAge));
    }
    // The two-argument form gives the header's size only where the row expects it.
    QCOMPARE(PictureFileSize(path, cachePath), size);
    // Without a cache path, only a picture that decodes gives a size.
    QCOMPARE(PictureFileSize(path), decodes ? size : QSize(0, 0));
}

void TestThumbnails::storeFailsQuietlyWhereCacheCannotBeWritten()
{
    QTemporaryDir save;
    const QString path = WritePicture(save.filePath(QStringLiteral("photo.bmp")), QSize(64, 64), Red);
    // A plain file where the cache folder should be.
    WriteAll(save.filePath(QStringLiteral("ThumbImage")), "not a folder");
    const std::optional<Thumbnail> thumbnail = MakeThumbnailPicture(path, Box, Window);
    QVERIFY(thumbnail);
    // A plain file in the folder's place makes StoreThumbnail return false.
    QVERIFY(!StoreThumbnail(save.path(), path, thumbnail->picture));
    // A save folder that does not exist fails the same way.
    QVERIFY(!StoreThumbnail(QStringLiteral("/no/such/folder"), path, thumbnail->picture));
}

// A QCoreApplication is enough here, as QImage needs no GUI application.
QTEST_GUILESS_MAIN(TestThumbnails)
#include "test_thumbnails.moc"
