// Times the save-folder scan on a folder of 5,000 JPEG pictures (1280 x 720)
// and 100 short recordings, beside vipsthumbnail run on every core over the
// same pictures. Run it under taskset to time fewer cores.
//
//   bench_filelist [folder]        builds the folder (kept when given), then times
//   bench_filelist --scan folder   one scan of a cached folder in a fresh process
//   bench_filelist --start folder  the program's windows made and shown on that folder
//   bench_filelist --crafted N folder  writes N small JPEGs that claim 8192 x 8192
//   bench_filelist --large-photos folder  writes two large progressive photos:
//                                  6000 x 4000 in 4:4:4 colour, 8192 x 8192 in 4:2:0
//   bench_filelist --photos N [folder]  first scan of N photos of 4000 x 3000
//                                  (kept when a folder is given) beside vipsthumbnail

#include "app/Program.h"
#include "app/Unit1.h"
#include "library/filelist/FolderScan.h"
#include "platform/image/PictureFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/views/ListView.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Together 5,100 files, the sum main prints as the scan size.
constexpr int kPictureCount = 5000;
constexpr int kRecordingCount = 100;

// Each line is flushed because TimeProgramStart reads a child's stdout through a pipe and times
// when each line arrives.
void Say(const QString &text)
{
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

QImage PhotoLikePicture(int seed, QSize size = QSize(1280, 720))
{
    // The same seed always draws the same picture, so rebuilt files come out alike.
    QRandomGenerator random(quint32(seed) + 1);
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor::fromHsv(random.bounded(360), 120, 230));
    sky.setColorAt(1, QColor::fromHsv(random.bounded(360), 180, 90));
    painter.fillRect(picture.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    // Shapes grow with the width: 1280 gives scale 1, 4000 gives 3, 8192 gives 6.
    const int scale = std::max(1, size.width() / 1280);
    for (int shape = 0; shape < 40; ++shape) {
        painter.setBrush(QColor::fromHsv(random.bounded(360), random.bounded(256), random.bounded(256)));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(random.bounded(size.width()), random.bounded(size.height())),
                            random.bounded(10, 200) * scale, random.bounded(10, 150) * scale);
    }
    painter.end();
    // Sensor noise, so that the files have a camera's size.
    for (int y = 0; y < picture.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            // Noise from −8 to 8, the same for all three channels of a pixel, clamped to 0..255.
            const int noise = int(random.bounded(17)) - 8;
            row[x] = qRgb(qBound(0, qRed(row[x]) + noise, 255), qBound(0, qGreen(row[x]) + noise, 255),
                          qBound(0, qBlue(row[x]) + noise, 255));
        }
    }
    return picture;
}

struct Command
{
    QString program;
    QStringList arguments;
};

// Two seconds of picture and sound. AVI as the program records it, by
// GStreamer; WMV by ffmpeg, since GStreamer's libav encoders run from
// gst-launch leave a 1000-hour offset in an ASF file.
Command RecordingCommand(const QString &path, int index)
{
    // 40 frames at 20 fps is 2 s, and 88 audio buffers of 1024 samples at 44100 Hz is about 2.04
    // s. index % 20 varies the pattern between files.
    if (path.endsWith(QLatin1String(".avi"))) {
        const QString line = QStringLiteral("-q videotestsrc num-buffers=40 pattern=%1 ! "
                                            "video/x-raw,width=640,height=480,framerate=20/1 ! videoconvert ! "
                                            "avenc_msmpeg4v2 ! mux. audiotestsrc num-buffers=88 ! "
                                            "audio/x-raw,rate=44100,channels=2 ! audioconvert ! lamemp3enc ! mux. "
                                            "avimux name=mux ! filesink location=")
                                 .arg(index % 20);
        // The line ends in "location=", so appending the path to the last argument keeps a path
        // with blanks whole.
        QStringList arguments = QProcess::splitCommand(line);
        arguments.last() += path;
        return {QStringLiteral("gst-launch-1.0"), arguments};
    }
    // -y overwrites; the lavfi sources give 2 s of 640 x 480 at 20 fps and a 440 Hz tone.
    return {QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
             QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=640x480:rate=20:duration=2"),
             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("sine=frequency=440:duration=2"), QStringLiteral("-c:v"), QStringLiteral("wmv2"),
             QStringLiteral("-c:a"), QStringLiteral("wmav2"), QStringLiteral("-f"), QStringLiteral("asf"), path}};
}

// Runs the commands, a few at a time; false when one failed.
bool RunAll(const QList<Command> &commands, int atOnce)
{
    // At most atOnce processes run at a time. When that limit is reached, the oldest one is waited
    // for rather than the first to finish, and a failure is remembered while the remaining
    // commands still run.
    QList<QProcess *> running;
    bool allGood = true;
    auto finishOne = [&] {
        QProcess *process = running.takeFirst();
        process->waitForFinished(-1);
        // Any crash or nonzero exit code clears allGood.
        allGood = allGood && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        delete process;
    };
    for (const Command &command : commands) {
        if (running.size() == atOnce)
            finishOne();
        auto *process = new QProcess;
        // A child's error output goes to this program's stderr.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(command.program, command.arguments);
        running << process;
    }
    while (!running.isEmpty())
        finishOne();
    return allGood;
}

// Calls work(1)..work(count) once each, using one thread per idealThreadCount. Each thread takes
// the next index from the shared atomic counter until it passes count, so work must tolerate
// concurrent calls. Returns after every thread joins.
void OnEveryCore(int count, const std::function<void(int)> &work)
{
    std::atomic<int> next{1};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < QThread::idealThreadCount(); ++thread)
        threads.emplace_back([&] {
            for (int index = next++; index <= count; index = next++)
                work(index);
        });
    for (std::thread &thread : threads)
        thread.join();
}

// Pictures of a 12-megapixel camera (4000 x 3000).
bool BuildPhotoFolder(const QString &folder, int count)
{
    QDir().mkpath(folder);
    Say(QStringLiteral("building %1 pictures of 4000 x 3000 in %2").arg(count).arg(folder));
    std::atomic<bool> allWritten{true};
    // Existing photos are kept, so a given folder is built once and reused. allWritten is atomic
    // because workers clear it concurrently.
    OnEveryCore(count, [&](int index) {
        const QString path = QStringLiteral("%1/Photo%2.jpg").arg(folder).arg(index);
        if (QFile::exists(path))
            return;
        const QByteArray bytes = WriteJpeg(PhotoLikePicture(index, QSize(4000, 3000)), 90);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            allWritten = false;
    });
    return allWritten;
}

bool BuildFolder(const QString &folder)
{
    QDir().mkpath(folder);
    Say(QStringLiteral("building %1 pictures and %2 recordings in %3").arg(kPictureCount).arg(kRecordingCount).arg(folder));
    std::atomic<bool> allWritten{true};
    OnEveryCore(kPictureCount, [&](int index) {
        const QString path = QStringLiteral("%1/Snapshot%2.jpg").arg(folder).arg(index);
        if (QFile::exists(path))
            return;
        const QByteArray bytes = WriteJpeg(PhotoLikePicture(index), 80);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            allWritten = false;
    });
    QList<Command> recordings;
    // Odd indices become AVI and even ones WMV, 50 of each, and only missing files get a command.
    for (int index = 1; index <= kRecordingCount; ++index) {
        const QString path = QStringLiteral("%1/Videoclip%2.%3")
                                 .arg(folder)
                                 .arg(index)
                                 .arg(index % 2 ? QStringLiteral("avi") : QStringLiteral("wmv"));
        if (!QFile::exists(path))
            recordings << RecordingCommand(path, index);
    }
    // The pictures are already written when RunAll starts, and either failure gives false.
    return RunAll(recordings, QThread::idealThreadCount()) && allWritten;
}

double Seconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

// Finds the line that starts with field, such as "VmRSS:    123456 kB", and returns 123456; a
// missing field or an unreadable file gives 0.
qint64 StatusKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

QString Megabytes(qint64 kilobytes)
{
    // 2560 kB gives "2.5 MB".
    return QString::number(double(kilobytes) / 1024, 'f', 1) + QStringLiteral(" MB");
}

// The resident peak counts from here on.
void ResetPeakMemory()
{
    // If the open fails, this is silently skipped and the peak keeps counting from process start;
    // main reads it as VmHWM after the first scan.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void WriteConfig(const QString &saveFolder)
{
    // Overwrites Config.ini beside the program with FileDir set to saveFolder. main and TimePhotos
    // remove it at the end.
    QFile config(TApplication::ProgramFolder() + QStringLiteral("/Config.ini"));
    if (config.open(QIODevice::WriteOnly | QIODevice::Truncate))
        config.write("[Other]\nFileDir=" + saveFolder.toUtf8() + "\nViewStyle=0\n");
}

double TimeScan(TForm1 &form, const QString &folder)
{
    // The scan reads SaveFolder, so it is set first. Timing lasts until FileListScanRunning turns
    // false, not merely until ReloadFileList returns, with each event wait capped at 10 ms.
    SaveFolder = folder;
    return Seconds([&] {
        form.ReloadFileList();
        while (form.FileListScanRunning())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    });
}

QString ScanLine(const QString &what, double seconds, TForm1 &form)
{
    // `what` is left-aligned in 44 columns, followed by the seconds to three decimals and the text
    // of status panel 2.
    return QStringLiteral("  %1 %2 s (%3)").arg(what, -44).arg(seconds, 0, 'f', 3).arg(form.StatusBar1->PanelText(2));
}

// main runs this as a child after its own two scans of the same folder. Only this one scan is
// timed.
int ScanInFreshProcess(const QString &folder)
{
    QTemporaryDir empty;
    WriteConfig(empty.path());
    TForm1 form;
    form.FormCreate();
    const double seconds = TimeScan(form, folder);
    Say(ScanLine(QStringLiteral("second scan, fresh process:"), seconds, form));
    // VmHWM is the peak resident size, VmRSS the current one, and RssAnon its anonymous part.
    Say(QStringLiteral("  resident memory of that process: %1 at the peak, %2 after (%3 heap and blocks)")
            .arg(Megabytes(StatusKilobytes("VmHWM:")), Megabytes(StatusKilobytes("VmRSS:")),
                 Megabytes(StatusKilobytes("RssAnon:"))));
    return 0;
}

// The program's start as its entry runs it, up to the main window shown.
int StartProgram(int &argc, char **argv)
{
    // Builds its own TApplication, which is why main checks for --start before creating one.
    // application.arguments().value(2) is the folder given after --start.
    TApplication application(argc, argv);
    WriteConfig(application.arguments().value(2));
    CreateForms();
    Form1->PlaceOnFirstShow();
    Form1->show();
    // Waits until the window is actually exposed, not merely shown, before printing the first
    // line.
    while (!Form1->windowHandle() || !Form1->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    Say(QStringLiteral("shown"));
    // The folder's rows join the shown window when the scan ends.
    while (Form1->FileListScanRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    Say(QStringLiteral("listed %1").arg(Form1->StatusBar1->PanelText(2)));
    // Ends at once without destructors or exit handlers; Say has already flushed both lines.
    std::_Exit(0);
}

// Seconds from the start to the window shown, and to its rows listed.
std::pair<double, double> TimeProgramStart(const QString &program, const QString &folder, QString &listedText)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(program, {QStringLiteral("--start"), folder});
    // Waits up to 30 s at a time until a whole line is ready. If the child stops writing, the
    // failed wait ends the loop and an empty line comes back.
    const auto nextLine = [&] {
        while (!process.canReadLine() && process.waitForReadyRead(30000)) {
        }
        return QString::fromUtf8(process.readLine()).trimmed();
    };
    // The "shown" line marks the time; its text is discarded.
    nextLine();
    const double shown = timer.nsecsElapsed() / 1e9;
    listedText = nextLine();
    const double listed = timer.nsecsElapsed() / 1e9;
    process.waitForFinished();
    return {shown, listed};
}

QStringList Pictures(const QString &folder)
{
    QStringList paths;
    // Only *.jpg files, sorted by name, so the recordings are left out.
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        paths << folder + QLatin1Char('/') + name;
    return paths;
}

// vipsthumbnail over the same pictures on every core, 50 pictures a process.
double TimeVipsAnchor(const QString &folder, const QString &output)
{
    QByteArray list;
    for (const QString &path : Pictures(folder))
        list += QFile::encodeName(path) + '\0';
    QProcess xargs;
    xargs.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    return Seconds([&] {
        // xargs starts one vipsthumbnail per 50 paths, up to one per core at once, and %s names
        // each thumbnail after its source. Only the run is timed, not building the list.
        xargs.start(QStringLiteral("xargs"),
                    {QStringLiteral("-0"), QStringLiteral("-P"), QString::number(QThread::idealThreadCount()),
                     QStringLiteral("-n"), QStringLiteral("50"), QStringLiteral("vipsthumbnail"), QStringLiteral("-s"),
                     QStringLiteral("64x64"), QStringLiteral("-o"), output + QStringLiteral("/%s.jpg")});
        xargs.write(list);
        xargs.closeWriteChannel();
        xargs.waitForFinished(-1);
    });
}

void RemoveCache(const QString &folder)
{
    // Without ThumbImage, the next scan counts as a first scan.
    QDir(folder + QStringLiteral("/ThumbImage")).removeRecursively();
}

// Without its cache when built; false, said, when it could not be built.
bool ReadyFolder(bool built, const QString &folder)
{
    if (!built) {
        Say(QStringLiteral("could not build the folder"));
        return false;
    }
    RemoveCache(folder);
    return true;
}

// A main window made as at start over an empty save folder, to scan others with.
std::unique_ptr<TForm1> FormOverEmptyFolder(const QTemporaryDir &empty)
{
    // Config.ini is written before the form is made and FormCreate runs; the caller's
    // QTemporaryDir keeps the empty folder.
    WriteConfig(empty.path());
    auto form = std::make_unique<TForm1>();
    form->FormCreate();
    return form;
}

void SayAnchor(const QString &folder, const QString &output)
{
    const QString anchor =
        QStringLiteral("anchor: vipsthumbnail -s 64x64, xargs -P%1:").arg(QThread::idealThreadCount());
    // findExecutable searches PATH. Without vipsthumbnail only a notice is printed.
    if (QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail")).isEmpty())
        Say(QStringLiteral("  %1 not installed (apt-get install libvips-tools)").arg(anchor, -44));
    else
        Say(QStringLiteral("  %1 %2 s (%3 thumbnails)")
                .arg(anchor, -44)
                .arg(TimeVipsAnchor(folder, output), 0, 'f', 3)
                .arg(QDir(output).entryList(QDir::Files).size()));
}

// Copies of a small progressive JPEG (10 scans) whose frame claims 8192 x 8192,
// padded with zeros after its end marker: to time a start with them under
// /usr/bin/time -v (its peak memory) beside one without.
int WriteCraftedPictures(int count, const QString &folder)
{
    QTemporaryDir scratch;
    const QString source = scratch.filePath(QStringLiteral("source.bmp"));
    QFile bmp(source);
    // A 64 x 48 picture saved as BMP for cjpeg to read.
    if (!bmp.open(QIODevice::WriteOnly) || bmp.write(WriteBmp(PhotoLikePicture(1).scaled(64, 48))) <= 0)
        return 1;
    bmp.close();
    QProcess cjpeg;
    // cjpeg writes the JPEG to stdout, which is read once it ends.
    cjpeg.start(QStringLiteral("cjpeg"), {QStringLiteral("-progressive"), source});
    if (!cjpeg.waitForFinished() || cjpeg.exitCode() != 0)
        return 1;
    QByteArray jpeg = cjpeg.readAllStandardOutput();
    // In the JPEG format, the progressive frame header holds the height 5 bytes after this marker
    // and the width 7 bytes after it, each high byte first, so both become 0x20 0x00.
    const qsizetype frame = jpeg.indexOf("\xFF\xC2");
    for (const qsizetype at : {frame + 5, frame + 7}) {
        jpeg[at] = char(8192 >> 8);
        jpeg[at + 1] = char(8192 & 0xFF);
    }
    // 17,000 zero bytes follow the end marker in each copy.
    jpeg += QByteArray(17000, '\0');
    QDir().mkpath(folder);
    for (int index = 1; index <= count; ++index) {
        QFile file(QStringLiteral("%1/Crafted%2.jpg").arg(folder).arg(index));
        if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
            return 1;
    }
    Say(QStringLiteral("%1 files of %2 bytes claiming 8192 x 8192 in %3").arg(count).arg(jpeg.size()).arg(folder));
    return 0;
}

// A photo as a progressive JPEG by cjpeg, its chroma sampled as given ("1x1"
// for 4:4:4, "2x2" for 4:2:0), quality 75 as cjpeg and vips write by default.
bool WriteProgressivePhoto(const QString &path, QSize size, const QString &sampling)
{
    const QImage picture = PhotoLikePicture(7, size);
    // A binary PPM built in memory: the header, then three bytes per pixel, so 6000 x 4000 takes
    // 72,000,000 bytes.
    QByteArray portable = QStringLiteral("P6\n%1 %2\n255\n").arg(size.width()).arg(size.height()).toLatin1();
    const qsizetype header = portable.size();
    portable.resize(header + qsizetype(size.width()) * size.height() * 3);
    char *pixel = portable.data() + header;
    for (int y = 0; y < size.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            *pixel++ = char(qRed(row[x]));
            *pixel++ = char(qGreen(row[x]));
            *pixel++ = char(qBlue(row[x]));
        }
    }
    QProcess cjpeg;
    cjpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    cjpeg.start(QStringLiteral("cjpeg"), {QStringLiteral("-progressive"), QStringLiteral("-sample"), sampling,
                                          QStringLiteral("-outfile"), path});
    // The picture goes to cjpeg on stdin, and closing the channel ends its input.
    cjpeg.write(portable);
    cjpeg.closeWriteChannel();
    return cjpeg.waitForFinished(-1) && cjpeg.exitStatus() == QProcess::NormalExit && cjpeg.exitCode() == 0;
}

int WriteLargePhotos(const QString &folder)
{
    QDir().mkpath(folder);
    const QString wide = folder + QStringLiteral("/Photo6000x4000.jpg");
    const QString square = folder + QStringLiteral("/Photo8192x8192.jpg");
    if (!WriteProgressivePhoto(wide, QSize(6000, 4000), QStringLiteral("1x1"))
        || !WriteProgressivePhoto(square, QSize(8192, 8192), QStringLiteral("2x2")))
        return 1;
    Say(QStringLiteral("%1: %2 bytes, %3: %4 bytes")
            .arg(wide)
            .arg(QFileInfo(wide).size())
            .arg(square)
            .arg(QFileInfo(square).size()));
    return 0;
}

// The first scan of a folder of 12-megapixel photos beside vipsthumbnail.
int TimePhotos(int count, const QString &given)
{
    QTemporaryDir scratch;
    // Without a given folder, the photos go into scratch and are deleted with it.
    const QString folder = given.isEmpty() ? scratch.filePath(QStringLiteral("Photos")) : given;
    if (!ReadyFolder(BuildPhotoFolder(folder, count), folder))
        return 1;
    QTemporaryDir empty;
    const std::unique_ptr<TForm1> window = FormOverEmptyFolder(empty);
    TForm1 &form = *window;
    Say(QStringLiteral("first scan of %1 photos of 12 megapixels on %2 cores (%3 workers):")
            .arg(count)
            .arg(QThread::idealThreadCount())
            .arg(ScanWorkerCount()));
    Say(ScanLine(QStringLiteral("first scan, no cache:"), TimeScan(form, folder), form));
    const QString thumbnails = scratch.filePath(QStringLiteral("vips"));
    QDir().mkpath(thumbnails);
    SayAnchor(folder, thumbnails);
    RemoveCache(folder);
    // Removes the Config.ini written for the scan.
    QFile::remove(TApplication::ProgramFolder() + QStringLiteral("/Config.ini"));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Checked on argv before any TApplication exists, because StartProgram makes its own.
    if (argc == 3 && qstrcmp(argv[1], "--start") == 0)
        return StartProgram(argc, argv);
    TApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--scan"))
        return ScanInFreshProcess(arguments[2]);
    if (arguments.size() == 4 && arguments[1] == QLatin1String("--crafted"))
        return WriteCraftedPictures(arguments[2].toInt(), arguments[3]);
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--large-photos"))
        return WriteLargePhotos(arguments[2]);
    // The folder is optional, and value(3) is empty when it is absent.
    if (arguments.size() >= 3 && arguments[1] == QLatin1String("--photos"))
        return TimePhotos(arguments[2].toInt(), arguments.value(3));

    QTemporaryDir scratch;
    // A folder given as an argument is kept; otherwise the folder is made in scratch.
    const QString folder = arguments.size() > 1 ? arguments[1] : scratch.filePath(QStringLiteral("Pelorin"));
    if (!ReadyFolder(BuildFolder(folder), folder))
        return 1;

    QTemporaryDir empty;
    const std::unique_ptr<TForm1> window = FormOverEmptyFolder(empty);
    TForm1 &form = *window;
    Say(QStringLiteral("scan of %1 files on %2 cores (%3 workers):")
            .arg(kPictureCount + kRecordingCount)
            .arg(QThread::idealThreadCount())
            .arg(ScanWorkerCount()));
    const qint64 before = StatusKilobytes("VmRSS:");
    const qint64 anonymousBefore = StatusKilobytes("RssAnon:");
    // Sizes are read before the scan and the peak is reset, so VmHWM afterwards reflects this
    // scan's high point.
    ResetPeakMemory();
    const double first = TimeScan(form, folder);
    const qint64 peak = StatusKilobytes("VmHWM:");
    Say(ScanLine(QStringLiteral("first scan, no cache:"), first, form));

    Say(QStringLiteral("  resident memory: %1 before (%2 heap), %3 at the peak of the first scan, %4 after it "
                       "(%5 heap and blocks, %6 code and files)")
            .arg(Megabytes(before), Megabytes(anonymousBefore), Megabytes(peak), Megabytes(StatusKilobytes("VmRSS:")),
                 Megabytes(StatusKilobytes("RssAnon:")), Megabytes(StatusKilobytes("RssFile:"))));
    // A 64 x 64 thumbnail at 4 bytes a pixel is 16,384 bytes, so the estimate is count × 16 kB:
    // 5,100 rows would give 81,600 kB, 79.7 MB.
    Say(QStringLiteral("  (the lists keep %1 thumbnails of 64 x 64: %2)")
            .arg(form.ListView1->Count())
            .arg(Megabytes(qint64(form.ListView1->Count()) * 16)));
    // The same process scans again over the cache the first scan left.
    const double second = TimeScan(form, folder);
    Say(ScanLine(QStringLiteral("second scan, same process:"), second, form));
    // execute waits for the --scan child, which prints its own lines.
    QProcess::execute(application.applicationFilePath(), {QStringLiteral("--scan"), folder});
    QString listed;
    // A child started with --start, timed to its "shown" and "listed" lines.
    const auto [shown, rowsListed] = TimeProgramStart(application.applicationFilePath(), folder, listed);
    Say(QStringLiteral("  %1 %2 s, rows listed after %3 s (%4)")
            .arg(QStringLiteral("program start to window shown, cached:"), -44)
            .arg(shown, 0, 'f', 3)
            .arg(rowsListed, 0, 'f', 3)
            .arg(listed));

    const QString thumbnails = scratch.filePath(QStringLiteral("vips"));
    QDir().mkpath(thumbnails);
    SayAnchor(folder, thumbnails);

    // After the cache is removed, one worker does a first scan and then a second.
    SetScanWorkerCount(1);
    RemoveCache(folder);
    const double firstAlone = TimeScan(form, folder);
    Say(ScanLine(QStringLiteral("first scan, one worker:"), firstAlone, form));
    const double secondAlone = TimeScan(form, folder);
    Say(ScanLine(QStringLiteral("second scan, one worker, same process:"), secondAlone, form));
    QFile::remove(TApplication::ProgramFolder() + QStringLiteral("/Config.ini"));
    return 0;
}
