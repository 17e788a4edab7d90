// The file list as the main window fills it from a save folder: rows, their
// order and texts, the two image lists kept in step, the thumbnail cache.

#include "app/Unit1.h"
#include "library/filelist/BackgroundFolderScan.h"
#include "library/filelist/FileListRow.h"
#include "library/filelist/FileTypes.h"
#include "library/filelist/FolderScan.h"
#include "library/filelist/Thumbnails.h"
#include "library/filelist/VideoFactsCache.h"
#include "library/ScanProgress.h"
#include "library/videofileinfo/VideoFileInfo.h"
#include "platform/image/PictureFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/views/ImageList.h"
#include "platform/ui/views/ListView.h"
#include "ProgressivePhoto.h"
#include "WindowTestMain.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <algorithm>

#include <atomic>
#include <memory>

namespace {

// Red and Blue differ by far more than Near's tolerance, so a thumbnail's centre tells which
// picture it came from.
const QColor Red(220, 20, 30);
const QColor Blue(20, 40, 220);

// Truncates on open, so writing a shorter file over a longer one leaves no old bytes behind; any
// failure ends the run through qFatal.
void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A file that cannot be opened reads as an empty array.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The name only picks the format. Any name ending in "bmp", whatever its case, gives BMP bytes;
// any other gives JPEG at quality 90.
QByteArray Picture(const QString &name, QSize size, const QColor &colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return name.endsWith(QLatin1String("bmp"), Qt::CaseInsensitive) ? WriteBmp(picture) : WriteJpeg(picture, 90);
}

void WritePicture(const QString &folder, const QString &name, QSize size, const QColor &colour = Red)
{
    WriteAll(folder + QLatin1Char('/') + name, Picture(name, size, colour));
}

// Seconds of test picture: AVI (Motion JPEG) by GStreamer; WMV by ffmpeg,
// since GStreamer's libav encoders leave a 1000-hour offset in the file.
void WriteVideo(const QString &path, QSize size, int seconds = 2)
{
    const QString width = QString::number(size.width());
    const QString height = QString::number(size.height());
    int exitCode = -1;
    // At 20 frames a second, 20 x seconds buffers make a clip that long: the default 2 seconds is
    // 40 frames. Any path not ending in ".avi" is recorded by ffmpeg as WMV 2 in an ASF file.
    if (path.endsWith(QLatin1String(".avi")))
        exitCode = QProcess::execute(
            QStringLiteral("gst-launch-1.0"),
            {QStringLiteral("-q"), QStringLiteral("videotestsrc"),
             QStringLiteral("num-buffers=%1").arg(20 * seconds), QStringLiteral("!"),
             QStringLiteral("video/x-raw,width=%1,height=%2,framerate=20/1").arg(width, height), QStringLiteral("!"),
             QStringLiteral("jpegenc"), QStringLiteral("!"), QStringLiteral("avimux"), QStringLiteral("!"),
             QStringLiteral("filesink"), QStringLiteral("location=") + path});
    else
        exitCode = QProcess::execute(
            QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
             QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("testsrc=size=%1x%2:rate=20:duration=%3").arg(width, height).arg(seconds), QStringLiteral("-c:v"),
             QStringLiteral("wmv2"), QStringLiteral("-f"), QStringLiteral("asf"), path});
    // A missing tool or a failed recording ends the run, as the tests below need real video.
    if (exitCode != 0)
        qFatal("cannot record %s", qPrintable(path));
}

// Captions in the list's display order, which the scan tests check.
QStringList Captions()
{
    QStringList captions;
    for (int row = 0; row < Form1->ListView1->Count(); ++row)
        captions << Form1->ListView1->Item(row).Caption;
    return captions;
}

// Returns the first row with that caption, or null. The pointer is into the list and lasts only
// until the list changes.
const TListItem *Row(const QString &caption)
{
    for (int row = 0; row < Form1->ListView1->Count(); ++row)
        if (Form1->ListView1->Item(row).Caption == caption)
            return &Form1->ListView1->Item(row);
    return nullptr;
}

// Pixel 32, 32 is the middle of a 64 x 64 thumbnail and lies inside the drawn picture for every
// shape used here; for example, a 640 x 480 photo covers rows 8 to 55.
QColor ThumbnailCentre(const TListItem &row)
{
    return Form1->ImageList4->GetBitmap(row.ImageIndex).toImage().pixelColor(32, 32);
}

// What a scan leaves: each row's texts, its image index counted from the
// scan's first and its thumbnail, the counts, and every cache file's bytes.
struct ScanResult
{
    // Each row as caption, image index and sub-item texts joined by '|'.
    QStringList rows;
    // Each row's thumbnail, in row order.
    QList<QImage> thumbnails;
    // The status bar's third panel, which holds the image and video counts.
    QString counts;
    // Every cache file's bytes, by file name.
    QMap<QString, QByteArray> cacheFiles;
};

// The start's fill of the list, which joins its rows once the scan is done.
void ReloadAsAtStart()
{
    // ReloadFileList returns while the scan still runs, so the list is read only once
    // FileListScanRunning turns false, within 30 seconds.
    Form1->ReloadFileList();
    if (!QTest::qWaitFor([] { return !Form1->FileListScanRunning(); }, 30000))
        QTest::qFail("the start's scan never ended", __FILE__, __LINE__);
}

ScanResult Scan(bool rebuild)
{
    // Each refresh appends its images to ImageList3 and ImageList4. Indices taken relative to
    // these counts therefore compare between scans: the third new image is 2 in every scan.
    const int firstIcon = Form1->ImageList3->Count();
    const int firstThumbnail = Form1->ImageList4->Count();
    Form1->RefreshFileList(rebuild);
    ScanResult result;
    for (int row = 0; row < Form1->ListView1->Count(); ++row) {
        const TListItem &item = Form1->ListView1->Item(row);
        const int added = item.ImageIndex - firstIcon;
        result.rows << QStringList{item.Caption, QString::number(added)}.join(QLatin1Char('|')) + QLatin1Char('|')
                + item.SubItems.join(QLatin1Char('|'));
        // The two lists are kept in step, so the thumbnail sits at the same offset past
        // firstThumbnail.
        result.thumbnails << Form1->ImageList4->GetBitmap(firstThumbnail + added).toImage();
    }
    result.counts = Form1->StatusBar1->PanelText(2);
    const QDir cache(SaveFolder + QStringLiteral("/ThumbImage"));
    // Hidden files are read too, so a leftover temporary file would show up in the comparisons.
    for (const QString &name : cache.entryList(QDir::Files | QDir::Hidden))
        result.cacheFiles.insert(name, ReadAll(cache.filePath(name)));
    return result;
}

// A scan of folder as the window makes it, keeping the videos' facts in
// factsFile and counting the videos it opens.
struct CountedScan
{
    // One entry per scanned file, in the scan's order: name, date, size and type joined by '|'.
    QStringList rows;
    // How many times the video reader ran, whether for facts or for a frame.
    int videosOpened = 0;
};

// A scan of folder whose videos are "not a video" files, each read by readVideo.
FolderScanRequest RequestWithFakeVideos(const QString &folder, int videos, int workers, VideoReader readVideo)
{
    // Names run from Videoclip1.avi up to Videoclip<videos>.avi. Their contents are no video, so
    // readVideo alone decides what each gives.
    for (int index = 1; index <= videos; ++index)
        WriteAll(folder + QStringLiteral("/Videoclip%1.avi").arg(index), "not a video");
    FolderScanRequest request;
    request.saveFolder = folder;
    request.box = QSize(64, 64);
    request.window = Qt::white;
    // The caller sets both how many workers read at once and which reader reads the videos.
    request.workers = workers;
    request.readVideo = std::move(readVideo);
    return request;
}

CountedScan ScanCountingVideos(const QString &folder, const QString &factsFile, bool rebuild = false)
{
    // The counter is shared through a pointer, so every copy of the reader, possibly called on
    // several workers, adds to one atomic count.
    auto opened = std::make_shared<std::atomic<int>>(0);
    FolderScanRequest request;
    request.saveFolder = folder;
    request.rebuild = rebuild;
    request.box = QSize(64, 64);
    request.window = Qt::white;
    request.videoFactsFile = factsFile;
    // Asked with a frame pointer, the reader probes the first frame as well; otherwise it reads
    // only the facts. Both count as one opening.
    request.readVideo = [opened](const QString &path, QImage *firstFrame, qint64 &duration, int &width, int &height) {
        ++*opened;
        return firstFrame ? ProbeVideoFrame(path, *firstFrame, duration, width, height)
                          : GetVideoFileInfo(path, duration, width, height);
    };
    CountedScan scan;
    for (const ScannedFile &file : ScanSaveFolder(request))
        scan.rows << QStringList{file.name, file.date, file.size, file.type}.join(QLatin1Char('|'));
    // Read after ScanSaveFolder has returned its files.
    scan.videosOpened = *opened;
    return scan;
}

// The name must be followed by '|', so "Clip.avi" cannot match a longer name that starts with it.
// An absent name gives an empty string.
QString RowOf(const CountedScan &scan, const QString &name)
{
    for (const QString &row : scan.rows)
        if (row.startsWith(name + QLatin1Char('|')))
            return row;
    return QString();
}

// A tolerance of 8 per channel absorbs JPEG's colour shifts; alpha is ignored.
bool Near(const QColor &actual, const QColor &expected)
{
    return std::abs(actual.red() - expected.red()) <= 8 && std::abs(actual.green() - expected.green()) <= 8
        && std::abs(actual.blue() - expected.blue()) <= 8;
}

} // namespace

class TestFileListScan : public QObject
{
    Q_OBJECT

private:
    // Every save folder and facts file of the run lives under this folder.
    QTemporaryDir m_root;
    // Text of every message box shown; cleanupTestCase fails if any appeared.
    QStringList m_messages;

    // Creates the folder with its parents if needed. A later call with the same name returns it
    // with its files kept.
    QString Folder(const QString &name)
    {
        const QString path = m_root.filePath(name);
        QDir().mkpath(path);
        return path;
    }

    // ImageList3 holds each row's type icon and ImageList4 its thumbnail at the same index. So the
    // counts must match, and each row's icon must equal the ImageList7 icon its caption's
    // extension picks.
    void CheckListsInStep()
    {
        QCOMPARE(Form1->ImageList3->Count(), Form1->ImageList4->Count());
        for (int row = 0; row < Form1->ListView1->Count(); ++row) {
            const TListItem &item = Form1->ListView1->Item(row);
            const int type = FileTypeIconIndex(item.Caption);
            QCOMPARE(Form1->ImageList3->GetBitmap(item.ImageIndex).toImage(),
                     Form1->ImageList7->GetBitmap(type).toImage());
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The start lists this folder, since Config.ini names it as FileDir.
        const QString three = Folder(QStringLiteral("three"));
        WritePicture(three, QStringLiteral("one.jpg"), QSize(640, 480));
        WritePicture(three, QStringLiteral("two.jpg"), QSize(480, 640));
        WritePicture(three, QStringLiteral("three.bmp"), QSize(100, 30));
        WriteAll(TApplication::ProgramFolder() + QStringLiteral("/Config.ini"),
                 "[Other]\nFileDir=" + three.toUtf8() + "\nViewStyle=0\n");
        // Every message box is answered OK at once and its text kept, so no box blocks the run.
        SetMessageBoxResponder([this](const MessageBoxRequest &request) {
            m_messages << request.text;
            return int(IDOK);
        });
        (new TForm1)->FormCreate();
        // FormCreate starts the folder's scan, and the tests begin only once it has ended.
        QTRY_VERIFY(!Form1->FileListScanRunning());
    }

    void cleanupTestCase()
    {
        delete Form1;
        QFile::remove(TApplication::ProgramFolder() + QStringLiteral("/Config.ini"));
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(QLatin1Char('\n'))));
    }

    void startListsSaveFolderWithFourTypeIcons()
    {
        // ImageList7 holds one icon per file type, 4 in all.
        QCOMPARE(Form1->ImageList7->Count(), 4);
        // The probe names are only used to fetch icons, and no such file may be left in the
        // program folder.
        for (const QString &probe : FileTypeProbeNames())
            QVERIFY(!QFile::exists(TApplication::ProgramFolder() + QLatin1Char('/') + probe));
        // The three pictures written in initTestCase, each with a type icon and a thumbnail.
        QCOMPARE(Form1->ListView1->Count(), 3);
        QCOMPARE(Form1->ImageList3->Count(), 3);
        QCOMPARE(Form1->ImageList4->Count(), 3);
        QCOMPARE(Form1->StatusBar1->PanelText(2), QStringLiteral("3 Images, 0 Videos"));
        CheckListsInStep();
    }

    void refreshAppendsAfterOldEntries()
    {
        // A refresh keeps three rows but appends three new icons and thumbnails, and the rows then
        // point to indices 3 to 5.
        Form1->RefreshFileList(false);
        QCOMPARE(Form1->ListView1->Count(), 3);
        QCOMPARE(Form1->ImageList3->Count(), 6);
        QCOMPARE(Form1->ImageList4->Count(), 6);
        for (int row = 0; row < 3; ++row) {
            const TListItem &item = Form1->ListView1->Item(row);
            QCOMPARE(item.ImageIndex, 3 + row);
            // The thumbnail shown is the one in the cache.
            QImageReader reader(ThumbnailCachePath(SaveFolder, item.Caption), "bmp");
            // Both are converted to RGB32, since the cache is a 24-bit BMP and the list's bitmap
            // may differ in format.
            QCOMPARE(Form1->ImageList4->GetBitmap(item.ImageIndex).toImage().convertToFormat(QImage::Format_RGB32),
                     reader.read().convertToFormat(QImage::Format_RGB32));
        }
        CheckListsInStep();
    }

    void scanOfMixedFolder()
    {
        const QString save = Folder(QStringLiteral("mixed"));
        WritePicture(save, QStringLiteral("a.jpg"), QSize(640, 480));
        WritePicture(save, QStringLiteral("B.JPG"), QSize(320, 240));
        WritePicture(save, QStringLiteral("c.bmp"), QSize(100, 30));
        // Dot-prefixed names are hidden and not listed, and .jpeg is no listed type.
        WritePicture(save, QStringLiteral(".hidden.jpg"), QSize(10, 10));
        WritePicture(save, QStringLiteral("photo.jpeg"), QSize(10, 10));
        // The first 500 bytes of a 50 x 50 BMP.
        WriteAll(save + QStringLiteral("/broken.bmp"), Picture(QStringLiteral("x.bmp"), QSize(50, 50), Red).left(500));
        // The user's picture that shares its name with a video's first frame.
        WritePicture(save, QStringLiteral("Clip.bmp"), QSize(30, 20), Blue);
        const QByteArray usersPicture = ReadAll(save + QStringLiteral("/Clip.bmp"));
        WriteVideo(save + QStringLiteral("/Clip.avi"), QSize(160, 120));
        WriteVideo(save + QStringLiteral("/Videoclip1.wmv"), QSize(176, 144));
        // A thousand bytes that are no video, under a video's extension.
        WriteAll(save + QStringLiteral("/notvideo.avi"), QByteArray(1000, 'x'));
        // A still picture is no video, whatever its name.
        WriteAll(save + QStringLiteral("/picture.avi"), Picture(QStringLiteral("x.jpg"), QSize(640, 480), Red));
        WriteAll(save + QStringLiteral("/.x.avi"), "hidden");

        // SaveFolder picks the folder the next refresh lists.
        SaveFolder = save;
        Form1->RefreshFileList(false);

        const QStringList captions = Captions();
        // Nine rows: of the twelve files written, .hidden.jpg, photo.jpeg and .x.avi are left out.
        QCOMPARE(captions.size(), 9);
        // Rows come grouped by type: JPEG first, then BMP, AVI and WMV. Order within a group is
        // not checked.
        QCOMPARE(QSet<QString>(captions.cbegin(), captions.cbegin() + 2), (QSet<QString>{"a.jpg", "B.JPG"}));
        QCOMPARE(QSet<QString>(captions.cbegin() + 2, captions.cbegin() + 5),
                 (QSet<QString>{"c.bmp", "broken.bmp", "Clip.bmp"}));
        QCOMPARE(QSet<QString>(captions.cbegin() + 5, captions.cbegin() + 8),
                 (QSet<QString>{"Clip.avi", "notvideo.avi", "picture.avi"}));
        QCOMPARE(captions[8], QStringLiteral("Videoclip1.wmv"));
        // Files count by extension: broken.bmp is an image, and notvideo.avi and picture.avi are
        // videos.
        QCOMPARE(Form1->StatusBar1->PanelText(2), QStringLiteral("5 Images, 4 Videos"));
        CheckListsInStep();

        // Sizes are written with the system locale's decimal point.
        const QString point = QLocale::system().decimalPoint();
        const struct
        {
            QString caption;
            QString sizeEnd;
            QString type;
        } expected[] = {
            {"a.jpg", " MB", "640 x 480 JPG"},
            {"B.JPG", " MB", "320 x 240 JPG"},
            {"c.bmp", " MB", "100 x 30 BMP"},
            {"broken.bmp", " MB", "0 x 0 BMP"},
            {"Clip.bmp", " MB", "30 x 20 BMP"},
            {"Clip.avi", " MB - 00:00:02", "160 x 120 AVI"},
            {"notvideo.avi", " MB - 00:00:00", "0 x 0 AVI"},
            {"picture.avi", " MB - 00:00:00", "0 x 0 AVI"},
            {"Videoclip1.wmv", " MB - 00:00:02", "176 x 144 WMV"},
        };
        for (const auto &row : expected) {
            const TListItem *item = Row(row.caption);
            QVERIFY2(item, qPrintable(row.caption));
            const QString path = save + QLatin1Char('/') + row.caption;
            // Four texts: the date, the size in megabytes with a duration for videos, "width x
            // height TYPE", and an empty fourth.
            QCOMPARE(item->SubItems.size(), 4);
            QCOMPARE(item->SubItems[0], FileDateText(path));
            // The first word of the size text is the megabytes.
            QCOMPARE(item->SubItems[1].section(QLatin1Char(' '), 0, 0), MegabytesText(FileSizeInBytes(path)));
            QVERIFY2(item->SubItems[1].endsWith(row.sizeEnd), qPrintable(item->SubItems[1]));
            QCOMPARE(item->SubItems[2], row.type);
            QCOMPARE(item->SubItems[3], QString());
        }
        // 1000 bytes round to 0.00 MB with two decimals, and an unreadable video lasts 00:00:00.
        QCOMPARE(Row(QStringLiteral("notvideo.avi"))->SubItems[1],
                 QStringLiteral("0") + point + QStringLiteral("00 MB - 00:00:00"));

        // Broken files show the placeholder and leave no cache file, so the next start tries again.
        const QImage placeholder = Form1->Unknow->pixmap().toImage();
        QCOMPARE(Form1->ImageList4->GetBitmap(Row(QStringLiteral("broken.bmp"))->ImageIndex).toImage(), placeholder);
        QCOMPARE(Form1->ImageList4->GetBitmap(Row(QStringLiteral("notvideo.avi"))->ImageIndex).toImage(), placeholder);
        QCOMPARE(Form1->ImageList4->GetBitmap(Row(QStringLiteral("picture.avi"))->ImageIndex).toImage(), placeholder);
        // Clip.avi caches under its frame name Clip.bmp, which is also the user's picture's own
        // cache name, so the one file ThumbClip.bmp serves both. Videoclip1.wmv caches as
        // ThumbVideoclip1.bmp.
        const QStringList cached = QDir(save + QStringLiteral("/ThumbImage")).entryList(QDir::Files);
        QCOMPARE(QSet<QString>(cached.cbegin(), cached.cend()),
                 (QSet<QString>{"ThumbB.JPG", "ThumbClip.bmp", "ThumbVideoclip1.bmp", "Thumba.jpg", "Thumbc.bmp"}));
        // The first frame never touched the user's Clip.bmp, and no frame file is left.
        QCOMPARE(ReadAll(save + QStringLiteral("/Clip.bmp")), usersPicture);
        QVERIFY(!QFile::exists(save + QStringLiteral("/Videoclip1.bmp")));

        // A start reuses the cache: the video's facts are read again, its frame is not.
        ReloadAsAtStart();
        QCOMPARE(Captions().size(), 9);
        // The cache kept the thumbnail, yet the video's type and duration are still shown.
        QCOMPARE(Row(QStringLiteral("Videoclip1.wmv"))->SubItems[2], QStringLiteral("176 x 144 WMV"));
        QVERIFY(Row(QStringLiteral("Videoclip1.wmv"))->SubItems[1].endsWith(QLatin1String(" MB - 00:00:02")));
        CheckListsInStep();
    }

    void cacheIsKeptUntilRebuild()
    {
        const QString save = Folder(QStringLiteral("replaced"));
        WritePicture(save, QStringLiteral("photo.jpg"), QSize(640, 480), Red);
        SaveFolder = save;
        ReloadAsAtStart();
        // The start made photo.jpg's cache from the red picture.
        QVERIFY(Near(ThumbnailCentre(*Row(QStringLiteral("photo.jpg"))), Red));

        WritePicture(save, QStringLiteral("photo.jpg"), QSize(200, 100), Blue);
        ReloadAsAtStart();
        const TListItem *row = Row(QStringLiteral("photo.jpg"));
        // A start keeps the cached red thumbnail for the blue replacement, while the type text
        // comes from the file.
        QVERIFY(Near(ThumbnailCentre(*row), Red));
        QCOMPARE(row->SubItems[2], QStringLiteral("200 x 100 JPG"));

        Form1->RefreshFileList(true);
        // Only a rebuild remakes the thumbnail from the file.
        QVERIFY(Near(ThumbnailCentre(*Row(QStringLiteral("photo.jpg"))), Blue));

        // Replaced by one whose headers parse but whose data does not decode:
        // the cached scan shows what an uncached one shows.
        QByteArray undecodable = Picture(QStringLiteral("photo.jpg"), QSize(37, 23), Red);
        undecodable[undecodable.indexOf("\xFF\xC0") + 12] = char(3); // a quantisation table never defined
        WriteAll(save + QStringLiteral("/photo.jpg"), undecodable);
        ReloadAsAtStart();
        // The cache was made before the file was rewritten, so it does not vouch for the header's
        // 37 x 23. The row shows 0 x 0, while the thumbnail stays the cached blue one.
        QCOMPARE(Row(QStringLiteral("photo.jpg"))->SubItems[2], QStringLiteral("0 x 0 JPG"));
        QVERIFY(Near(ThumbnailCentre(*Row(QStringLiteral("photo.jpg"))), Blue));
        // The blue 200 x 100 picture is written again, the same picture the cache was made from.
        WritePicture(save, QStringLiteral("photo.jpg"), QSize(200, 100), Blue);

        // A cache file cut short is made anew instead of ending the scan.
        const QString cache = ThumbnailCachePath(save, QStringLiteral("photo.jpg"));
        const QByteArray whole = ReadAll(cache);
        WriteAll(cache, whole.left(100));
        ReloadAsAtStart();
        QCOMPARE(Form1->ListView1->Count(), 1);
        // The remade cache file matches the old one byte for byte.
        QCOMPARE(ReadAll(cache), whole);
        CheckListsInStep();
    }

    // A photo of more than a hundred megabytes of coefficients is thumbnailed
    // and cached; a small file claiming 8192 x 8192 is refused and shows the
    // size its header declares, with the placeholder and no cache file, so
    // that every start tries it again.
    void largePhotoThumbnailedAndRefusedOneShowsItsDeclaredSize()
    {
        const QString save = Folder(QStringLiteral("large"));
        // 6000 x 4000 is 24 million pixels.
        WriteAll(save + QStringLiteral("/Photo.jpg"), ProgressivePhoto(QSize(6000, 4000), QStringLiteral("1x1")));
        QByteArray crafted = ProgressivePhoto(QSize(64, 48), QStringLiteral("2x2"));
        // FF C2 marks a progressive JPEG frame header, laid out like the baseline one, with the
        // height at +5 and the width at +7.
        const qsizetype frame = crafted.indexOf("\xFF\xC2");
        qToBigEndian(quint16(8192), crafted.data() + frame + 5);
        qToBigEndian(quint16(8192), crafted.data() + frame + 7);
        WriteAll(save + QStringLiteral("/Crafted.jpg"), crafted + QByteArray(17000, '\0'));
        SaveFolder = save;
        const QImage placeholder = Form1->Unknow->pixmap().toImage();
        // The first pass makes Photo.jpg's thumbnail and the second takes it from the cache; both
        // must show the same.
        for (const bool cached : {false, true}) {
            ReloadAsAtStart();
            const TListItem *photo = Row(QStringLiteral("Photo.jpg"));
            const TListItem *refused = Row(QStringLiteral("Crafted.jpg"));
            QVERIFY(photo && refused);
            QCOMPARE(photo->SubItems[2], QStringLiteral("6000 x 4000 JPG"));
            QCOMPARE(refused->SubItems[2], QStringLiteral("8192 x 8192 JPG"));
            QVERIFY2(Form1->ImageList4->GetBitmap(photo->ImageIndex).toImage() != placeholder,
                     cached ? "from the cache" : "made");
            QCOMPARE(Form1->ImageList4->GetBitmap(refused->ImageIndex).toImage(), placeholder);
            // Only the photo gets a cache file, in either pass.
            QCOMPARE(QDir(save + QStringLiteral("/ThumbImage")).entryList(QDir::Files),
                     QStringList{QStringLiteral("ThumbPhoto.jpg")});
        }
        CheckListsInStep();
    }

    void makeThumbnailOfMissingUnreadableAndUncacheable()
    {
        const QString save = Folder(QStringLiteral("thumbnails"));
        SaveFolder = save;
        const QImage placeholder = Form1->Unknow->pixmap().toImage();
        int width = -1;
        int height = -1;

        int before = Form1->ImageList4->Count();
        // A missing file still adds the placeholder to ImageList4, reports 0 x 0 and creates no
        // cache folder.
        Form1->MakeThumbnail(save + QStringLiteral("/missing.jpg"), width, height);
        QCOMPARE(Form1->ImageList4->Count(), before + 1);
        QCOMPARE(Form1->ImageList4->GetBitmap(before).toImage(), placeholder);
        QCOMPARE(QSize(width, height), QSize(0, 0));
        QVERIFY(!QFileInfo::exists(save + QStringLiteral("/ThumbImage")));

        // A folder given as the picture adds a thumbnail too, with size 0 x 0.
        Form1->MakeThumbnail(save, width, height);
        QCOMPARE(Form1->ImageList4->Count(), before + 2);
        QCOMPARE(QSize(width, height), QSize(0, 0));

        WriteAll(save + QStringLiteral("/text.jpg"), "not a picture");
        Form1->MakeThumbnail(save + QStringLiteral("/text.jpg"), width, height);
        QCOMPARE(Form1->ImageList4->Count(), before + 3);
        QCOMPARE(QSize(width, height), QSize(0, 0));
        // An unreadable picture leaves no cache file.
        QVERIFY(!QFileInfo::exists(save + QStringLiteral("/ThumbImage/Thumbtext.jpg")));

        // A file where the cache folder should be: the thumbnail still joins the list.
        WriteAll(save + QStringLiteral("/ThumbImage"), "in the way");
        WritePicture(save, QStringLiteral("fine.bmp"), QSize(32, 24), Blue);
        // The cache cannot be written here, yet the thumbnail is added.
        Form1->AddThumbnail(save + QStringLiteral("/fine.bmp"));
        QCOMPARE(Form1->ImageList4->Count(), before + 4);
        // 32 x 24 is enlarged to 64 x 48, so its colour fills the centre.
        QVERIFY(Near(Form1->ImageList4->GetBitmap(before + 3).toImage().pixelColor(32, 32), Blue));
        // Row 4 lies above the picture's rows 8 to 55, so it shows the window colour.
        QVERIFY(Near(Form1->ImageList4->GetBitmap(before + 3).toImage().pixelColor(32, 4),
                     ThumbnailWindowColour()));
    }

    void scanOnOneWorkerOrSeveralGivesTheSame()
    {
        const QString save = Folder(QStringLiteral("workers"));
        for (int index = 0; index < 24; ++index)
            WritePicture(save, QStringLiteral("Snapshot%1.jpg").arg(index), QSize(160 + 8 * index, 120 + 4 * index),
                         QColor::fromHsv(index * 15, 200, 200));
        // Beside Snapshot3.jpg, a BMP with the same stem.
        WritePicture(save, QStringLiteral("Snapshot3.bmp"), QSize(40, 60), Blue);
        WriteAll(save + QStringLiteral("/broken.jpg"), Picture(QStringLiteral("x.jpg"), QSize(50, 50), Red).left(300));
        // Files sharing one cache file: the order of the scan decides which wins.
        for (const QString &clip : {QStringLiteral("Clip"), QStringLiteral("Take")}) {
            // Clip.bmp, Clip.avi and Clip.wmv all give ThumbClip.bmp, and Take likewise.
            WritePicture(save, clip + QStringLiteral(".bmp"), QSize(30, 20), Blue);
            WriteVideo(save + QLatin1Char('/') + clip + QStringLiteral(".avi"), QSize(160, 120));
            WriteVideo(save + QLatin1Char('/') + clip + QStringLiteral(".wmv"), QSize(176, 144));
        }
        WriteVideo(save + QStringLiteral("/Videoclip1.avi"), QSize(320, 240));
        WriteAll(save + QStringLiteral("/notvideo.wmv"), QByteArray(1000, 'x'));
        SaveFolder = save;

        // Without a cache, with it, and remaking it.
        QList<ScanResult> first;
        QList<ScanResult> cached;
        QList<ScanResult> rebuilt;
        // For each worker count the cache folder is emptied first, so the first scan makes every
        // thumbnail.
        for (const int workers : {1, 6}) {
            QDir(save + QStringLiteral("/ThumbImage")).removeRecursively();
            SetScanWorkerCount(workers);
            first << Scan(false);
            cached << Scan(false);
            rebuilt << Scan(true);
        }
        SetScanWorkerCount(0);

        // 24 snapshots, Snapshot3.bmp, broken.jpg, the BMPs and videos of Clip and Take,
        // Videoclip1.avi and notvideo.wmv make 34 rows: 28 images and 6 videos.
        QCOMPARE(first[0].rows.size(), 34);
        QCOMPARE(first[0].counts, QStringLiteral("28 Images, 6 Videos"));
        QVERIFY(first[0].cacheFiles.contains(QStringLiteral("ThumbClip.bmp")));
        // The broken JPEG leaves no cache file.
        QVERIFY(!first[0].cacheFiles.contains(QStringLiteral("Thumbbroken.jpg")));
        // Every cache file was put in place; none is left half-way.
        for (const QString &name : first[0].cacheFiles.keys())
            QVERIFY2(name.startsWith(QLatin1String("Thumb")), qPrintable(name));
        // Each kind of scan on six workers must match the same scan on one: rows, counts,
        // thumbnails and every cache file's bytes.
        for (const QList<ScanResult> &scans : {first, cached, rebuilt})
            for (const ScanResult &scan : scans.mid(1)) {
                QCOMPARE(scan.rows, scans[0].rows);
                QCOMPARE(scan.counts, scans[0].counts);
                QVERIFY(scan.thumbnails == scans[0].thumbnails);
                QCOMPARE(scan.cacheFiles.keys(), scans[0].cacheFiles.keys());
                QVERIFY(scan.cacheFiles == scans[0].cacheFiles);
            }
    }

    void longScanShowsItsProgress_data()
    {
        QTest::addColumn<bool>("background");
        QTest::newRow("holding the event loop") << false;
        QTest::newRow("beside the event loop") << true;
    }

    // Videos that take 200 ms each on one worker: the window comes up after
    // half a second and follows the count, told on the calling thread, also
    // when the scan runs on a thread of its own.
    void longScanShowsItsProgress()
    {
        QFETCH(bool, background);
        const QString save = Folder(QStringLiteral("slow"));
        for (const QString &name : {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.bmp")})
            WritePicture(save, name, QSize(40, 30));
        // Four unreadable videos on one worker, each read sleeping 200 ms and failing, beside
        // three pictures: seven files and at least 800 ms.
        FolderScanRequest request = RequestWithFakeVideos(save, 4, 1, [](const QString &, QImage *, qint64 &, int &, int &) {
            QThread::msleep(200);
            return false;
        });
        ScanProgressWindow window(nullptr);
        QList<QPair<int, int>> reports;
        const QThread *caller = QThread::currentThread();
        bool elsewhere = false;
        bool shownEarly = false;
        // Notes whether a report came from another thread or found the window already shown before
        // the first report, then passes the count to the window.
        request.progress = [&](int done, int total) {
            elsewhere = elsewhere || QThread::currentThread() != caller;
            shownEarly = shownEarly || (window.isVisible() && reports.isEmpty());
            reports << qMakePair(done, total);
            window.Report(done, total);
        };

        if (background) {
            QObject context;
            qsizetype scanned = 0;
            // The files arrive through the callback on context, and the wait allows ten seconds
            // for all seven.
            const BackgroundFolderScan scan(request, &context, [&](QVector<ScannedFile> files) { scanned = files.size(); });
            QTRY_COMPARE_WITH_TIMEOUT(scanned, 7, 10000);
        } else {
            // Holding the event loop, ScanSaveFolder returns only when all seven are read.
            QCOMPARE(ScanSaveFolder(request).size(), 7);
        }

        // In both modes every report came on the calling thread, and the window stayed hidden
        // until the first report.
        QVERIFY(!elsewhere && !shownEarly);
        // The count is told at least between files, however late a loaded
        // machine wakes the teller.
        const bool toldBetween = std::any_of(reports.cbegin(), reports.cend(),
                                             [](const QPair<int, int> &report) { return report.first > 0 && report.first < 7; });
        QVERIFY2(toldBetween && reports.size() >= 3, qPrintable(QString::number(reports.size())));
        // The done count never falls, and the total is 7 in every report.
        for (qsizetype index = 1; index < reports.size(); ++index)
            QVERIFY(reports[index].first >= reports[index - 1].first && reports[index].second == 7);
        QCOMPARE(reports.last(), qMakePair(7, 7));
        // The window is still shown at the end, with the final count.
        QVERIFY(window.isVisible());
        QCOMPARE(window.Text(), QStringLiteral("Reading the save folder: 7 of 7 files"));
    }

    // However many workers, two videos at most are open at once: each is a
    // whole decoding pipeline.
    void videosOpenTwoAtATime()
    {
        std::atomic<int> open{0};
        std::atomic<int> most{0};
        const FolderScanRequest request = RequestWithFakeVideos(
            Folder(QStringLiteral("pipelines")), 6, 6, [&](const QString &, QImage *, qint64 &, int &, int &) {
                const int now = ++open;
                // Raises most to now unless another thread has recorded as many. A failed exchange
                // reloads seen and tries again.
                for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
                }
                // Each read stays open for 50 ms, long enough for readers on other workers to
                // overlap.
                QThread::msleep(50);
                --open;
                return false;
            });
        QCOMPARE(ScanSaveFolder(request).size(), 6);
        // Exactly two: the limit holds, and six workers do reach it.
        QCOMPARE(most.load(), 2);
    }

    void videoFactsAreReadOnceUntilTheVideoChanges()
    {
        const QString save = Folder(QStringLiteral("facts"));
        const QString facts = m_root.filePath(QStringLiteral("facts.cache"));
        WritePicture(save, QStringLiteral("a.jpg"), QSize(64, 48));
        WriteVideo(save + QStringLiteral("/Clip.avi"), QSize(160, 120));
        WriteVideo(save + QStringLiteral("/Take.wmv"), QSize(176, 144));
        // Never cached: it has no facts to keep and no thumbnail, so every scan tries it again.
        WriteAll(save + QStringLiteral("/notvideo.avi"), QByteArray(1000, 'x'));

        const CountedScan cold = ScanCountingVideos(save, facts);
        // Clip.avi, Take.wmv and notvideo.avi are each opened once.
        QCOMPARE(cold.videosOpened, 3);
        QVERIFY(RowOf(cold, QStringLiteral("Clip.avi")).endsWith(QLatin1String(" - 00:00:02|160 x 120 AVI")));
        const CountedScan warm = ScanCountingVideos(save, facts);
        // Only notvideo.avi is opened again; the other two come from the facts file.
        QCOMPARE(warm.videosOpened, 1);
        QCOMPARE(warm.rows, cold.rows);
        // The kept facts are those the files give when opened.
        const CountedScan opening = ScanCountingVideos(save, QString());
        // An empty facts path keeps nothing, so all three are opened.
        QCOMPARE(opening.videosOpened, 3);
        QCOMPARE(opening.rows, cold.rows);

        // Recorded again, longer and larger: read again, then kept again.
        WriteVideo(save + QStringLiteral("/Clip.avi"), QSize(320, 240), 4);
        const CountedScan changed = ScanCountingVideos(save, facts);
        // The rewritten Clip.avi and notvideo.avi are opened, since the changed file no longer
        // matches its kept stamp.
        QCOMPARE(changed.videosOpened, 2);
        QVERIFY2(RowOf(changed, QStringLiteral("Clip.avi")).endsWith(QLatin1String(" - 00:00:04|320 x 240 AVI")),
                 qPrintable(RowOf(changed, QStringLiteral("Clip.avi"))));
        QCOMPARE(RowOf(changed, QStringLiteral("Take.wmv")), RowOf(cold, QStringLiteral("Take.wmv")));
        QCOMPARE(ScanCountingVideos(save, facts).rows, changed.rows);
        // With the new facts kept, only notvideo.avi is opened again.
        QCOMPARE(ScanCountingVideos(save, facts).videosOpened, 1);

        // A rebuild opens every video whatever is kept.
        QCOMPARE(ScanCountingVideos(save, facts, true).videosOpened, 3);
        // The rebuilt facts give the same rows.
        QCOMPARE(ScanCountingVideos(save, facts).rows, changed.rows);
    }

    void damagedFactsFileIsIgnored_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("empty") << "empty";
        QTest::newRow("cut short") << "cut short";
        QTest::newRow("last byte changed") << "last byte changed";
        QTest::newRow("not ours") << "not ours";
        QTest::newRow("another folder's") << "another folder's";
        QTest::newRow("a folder in its place") << "a folder in its place";
    }

    void damagedFactsFileIsIgnored()
    {
        QFETCH(QString, damage);
        const QString save = Folder(QStringLiteral("damaged"));
        const QString facts = m_root.filePath(QStringLiteral("damaged.cache"));
        // Every data row uses the same folder, so the video is recorded only once.
        if (!QFile::exists(save + QStringLiteral("/Clip.avi")))
            WriteVideo(save + QStringLiteral("/Clip.avi"), QSize(160, 120));
        // The facts are removed whether the last row left a file or a folder there.
        QDir(facts).removeRecursively();
        QFile::remove(facts);
        const CountedScan cold = ScanCountingVideos(save, facts);
        // With only Clip.avi in the folder, a second scan opens nothing.
        QCOMPARE(ScanCountingVideos(save, facts).videosOpened, 0);

        const QByteArray kept = ReadAll(facts);
        QByteArray damaged;
        if (damage == QLatin1String("cut short"))
            damaged = kept.left(kept.size() - 3);
        else if (damage == QLatin1String("last byte changed"))
            damaged = kept.left(kept.size() - 1) + char(kept.back() ^ 0x40);
        else if (damage == QLatin1String("not ours"))
            damaged = QByteArray(kept.size(), 'x');
        else if (damage == QLatin1String("another folder's"))
            QVERIFY(VideoFactsCache::Load(facts, save).Save(facts, m_root.filePath(QStringLiteral("elsewhere"))));
        if (damage == QLatin1String("a folder in its place")) {
            // A folder, with a file inside, where the facts file belongs.
            QFile::remove(facts);
            QVERIFY(QDir().mkpath(facts + QStringLiteral("/x")));
        } else if (damage != QLatin1String("another folder's")) {
            WriteAll(facts, damaged);
        }

        const CountedScan afterDamage = ScanCountingVideos(save, facts);
        // Whatever the damage, the facts are not used: Clip.avi is opened again and the rows
        // match.
        QCOMPARE(afterDamage.videosOpened, 1);
        QCOMPARE(afterDamage.rows, cold.rows);
        if (damage == QLatin1String("a folder in its place")) {
            // What the program did not write is left alone; the video is simply opened each time.
            QVERIFY(QFileInfo::exists(facts + QStringLiteral("/x")));
            return;
        }
        // That scan wrote the facts anew, so the next one opens nothing.
        QCOMPARE(ScanCountingVideos(save, facts).videosOpened, 0);
    }

    void windowKeepsFactsInTheUsersCacheFolder()
    {
        const QString save = Folder(QStringLiteral("window"));
        WriteVideo(save + QStringLiteral("/Videoclip1.avi"), QSize(160, 120));
        SaveFolder = save;
        Form1->RefreshFileList(false);
        // The facts file lies under XDG_CACHE_HOME in a "pelorin" folder.
        const QString facts = VideoFactsCache::FileFor(save);
        QVERIFY2(facts.startsWith(qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/pelorin/")),
                 qPrintable(facts));
        // The kept facts hold the video by its name and the stamp of its file's status.
        QVERIFY(VideoFactsCache::Load(facts, save).Find(QStringLiteral("Videoclip1.avi"),
                                                        FileStamp::Of(*ReadFileStatus(save + QStringLiteral("/Videoclip1.avi")))));
        // A trailing slash names the same folder and the same facts file, while another folder
        // gets its own.
        QCOMPARE(VideoFactsCache::FileFor(save + QStringLiteral("/")), facts);
        QVERIFY(VideoFactsCache::FileFor(Folder(QStringLiteral("other"))) != facts);
    }

    void emptyOrMissingFolderListsNothing()
    {
        // One folder that exists but is empty, and one that was never made.
        for (const QString &save : {Folder(QStringLiteral("empty")), m_root.filePath(QStringLiteral("missing"))}) {
            SaveFolder = save;
            const int icons = Form1->ImageList3->Count();
            const int thumbnails = Form1->ImageList4->Count();
            // A rebuild lists nothing and adds no image to either list.
            Form1->RefreshFileList(true);
            QCOMPARE(Form1->ListView1->Count(), 0);
            QCOMPARE(Form1->StatusBar1->PanelText(2), QStringLiteral("0 Images, 0 Videos"));
            QCOMPARE(Form1->ImageList3->Count(), icons);
            QCOMPARE(Form1->ImageList4->Count(), thumbnails);
        }
        // The scan does not create a missing save folder.
        QVERIFY(!QFileInfo::exists(m_root.filePath(QStringLiteral("missing"))));
    }
};

int main(int argc, char **argv)
{
    return RunWindowTest<TestFileListScan>(argc, argv);
}

#include "test_filelistscan.moc"
