// Times the save-folder scan and thumbnail making on a folder of 500 JPEG
// pictures (1280 x 720) and 20 recordings, beside vipsthumbnail and
// ImageMagick's convert on the same pictures.
//
//   bench_filelist [folder]      builds the folder (kept when given), then times
//   bench_filelist --scan folder times one scan of a folder in a fresh process

#include "app/Unit1.h"
#include "library/filelist/Thumbnails.h"
#include "platform/image/PictureFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListView.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>

namespace {

constexpr int PictureCount = 500;
constexpr int RecordingCount = 20;

void Say(const QString &text)
{
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

QImage PhotoLikePicture(int seed)
{
    QRandomGenerator random(quint32(seed) + 1);
    QImage picture(1280, 720, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 1280, 720);
    sky.setColorAt(0, QColor::fromHsv(random.bounded(360), 120, 230));
    sky.setColorAt(1, QColor::fromHsv(random.bounded(360), 180, 90));
    painter.fillRect(picture.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int shape = 0; shape < 40; ++shape) {
        painter.setBrush(QColor::fromHsv(random.bounded(360), random.bounded(256), random.bounded(256)));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(random.bounded(1280), random.bounded(720)), random.bounded(10, 200),
                            random.bounded(10, 150));
    }
    painter.end();
    // Sensor noise, so that the files have a camera's size.
    for (int y = 0; y < picture.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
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

// Five seconds of picture and sound. AVI as the program records it, by
// GStreamer; WMV by ffmpeg, since GStreamer's libav encoders run from
// gst-launch leave a 1000-hour offset in an ASF file.
Command RecordingCommand(const QString &path, int index)
{
    if (path.endsWith(QLatin1String(".avi"))) {
        const QString line = QStringLiteral("-q videotestsrc num-buffers=100 pattern=%1 ! "
                                            "video/x-raw,width=640,height=480,framerate=20/1 ! videoconvert ! "
                                            "avenc_msmpeg4v2 ! mux. audiotestsrc num-buffers=220 ! "
                                            "audio/x-raw,rate=44100,channels=2 ! audioconvert ! lamemp3enc ! mux. "
                                            "avimux name=mux ! filesink location=")
                                 .arg(index % 20);
        QStringList arguments = QProcess::splitCommand(line);
        arguments.last() += path;
        return {QStringLiteral("gst-launch-1.0"), arguments};
    }
    return {QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
             QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=640x480:rate=20:duration=5"),
             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("sine=frequency=440:duration=5"), QStringLiteral("-c:v"), QStringLiteral("wmv2"),
             QStringLiteral("-c:a"), QStringLiteral("wmav2"), QStringLiteral("-f"), QStringLiteral("asf"), path}};
}

// Runs the commands, a few at a time; false when one failed.
bool RunAll(const QList<Command> &commands, int atOnce)
{
    QList<QProcess *> running;
    bool allGood = true;
    auto finishOne = [&] {
        QProcess *process = running.takeFirst();
        process->waitForFinished(-1);
        allGood = allGood && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        delete process;
    };
    for (const Command &command : commands) {
        if (running.size() == atOnce)
            finishOne();
        auto *process = new QProcess;
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(command.program, command.arguments);
        running << process;
    }
    while (!running.isEmpty())
        finishOne();
    return allGood;
}

bool BuildFolder(const QString &folder)
{
    QDir().mkpath(folder);
    Say(QStringLiteral("building %1 pictures and %2 recordings in %3").arg(PictureCount).arg(RecordingCount).arg(folder));
    for (int index = 1; index <= PictureCount; ++index) {
        const QString path = QStringLiteral("%1/Snapshot%2.jpg").arg(folder).arg(index);
        if (QFile::exists(path))
            continue;
        const QByteArray bytes = WriteJpeg(PhotoLikePicture(index), 80);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
    }
    QList<Command> recordings;
    for (int index = 1; index <= RecordingCount; ++index) {
        const QString path = QStringLiteral("%1/Videoclip%2.%3")
                                 .arg(folder)
                                 .arg(index)
                                 .arg(index % 2 ? QStringLiteral("avi") : QStringLiteral("wmv"));
        if (!QFile::exists(path))
            recordings << RecordingCommand(path, index);
    }
    return RunAll(recordings, QThread::idealThreadCount());
}

double Seconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

QStringList Pictures(const QString &folder)
{
    QStringList paths;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        paths << folder + QLatin1Char('/') + name;
    return paths;
}

// The real ImageMagick, not a wrapper in front of it.
QString ConvertProgram()
{
    const QString system = QStandardPaths::findExecutable(QStringLiteral("convert"), {QStringLiteral("/usr/bin")});
    return system.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("convert")) : system;
}

void PerPicture(const QString &what, double seconds, int pictures)
{
    Say(QStringLiteral("  %1 %2 ms a picture (%3 s for %4)")
            .arg(what, -44)
            .arg(seconds * 1000 / pictures, 0, 'f', 2)
            .arg(seconds, 0, 'f', 2)
            .arg(pictures));
}

void TimeThumbnails(TForm1 &form, const QString &folder, const QString &scratch)
{
    const QStringList pictures = Pictures(folder);
    Say(QStringLiteral("thumbnails, 64 x 64, of %1 pictures of 1280 x 720:").arg(pictures.size()));
    // As during a scan: no rows yet for the views to redraw at each new image.
    form.ListView1->Clear();
    PerPicture(QStringLiteral("Pelorin MakeThumbnail (decode, scale, cache)"),
               Seconds([&] {
                   for (const QString &path : pictures)
                       form.AddThumbnail(path);
               }),
               int(pictures.size()));

    const QString vipsOut = scratch + QStringLiteral("/vips");
    QDir().mkpath(vipsOut);
    QStringList batch = {QStringLiteral("-s"), QStringLiteral("64x64"), QStringLiteral("-o"),
                         vipsOut + QStringLiteral("/%s.jpg")};
    batch += pictures;
    PerPicture(QStringLiteral("vipsthumbnail, one process for all"),
               Seconds([&] { RunAll({{QStringLiteral("vipsthumbnail"), batch}}, 1); }), int(pictures.size()));
    QList<Command> vipsEach;
    QList<Command> convertEach;
    for (const QString &path : pictures) {
        const QString name = QFileInfo(path).completeBaseName();
        vipsEach << Command{QStringLiteral("vipsthumbnail"),
                            {QStringLiteral("-s"), QStringLiteral("64x64"), QStringLiteral("-o"),
                             vipsOut + QStringLiteral("/%s.jpg"), path}};
        convertEach << Command{ConvertProgram(),
                               {path, QStringLiteral("-thumbnail"), QStringLiteral("64x64"),
                                scratch + QStringLiteral("/") + name + QStringLiteral(".bmp")}};
    }
    PerPicture(QStringLiteral("vipsthumbnail, one process a picture"),
               Seconds([&] { RunAll(vipsEach, 1); }), int(pictures.size()));
    PerPicture(QStringLiteral("convert -thumbnail 64x64, one process a picture"),
               Seconds([&] { RunAll(convertEach, 1); }), int(pictures.size()));
}

void WriteConfig(const QString &saveFolder)
{
    QFile config(TApplication::ProgramFolder() + QStringLiteral("/Config.ini"));
    if (config.open(QIODevice::WriteOnly | QIODevice::Truncate))
        config.write("[Other]\nFileDir=" + saveFolder.toUtf8() + "\nViewStyle=0\n");
}

double TimeScan(TForm1 &form, const QString &folder)
{
    SaveFolder = folder;
    return Seconds([&] { form.ReloadFileList(); });
}

int ScanInFreshProcess(const QString &folder)
{
    QTemporaryDir empty;
    WriteConfig(empty.path());
    TForm1 form;
    form.FormCreate();
    const double seconds = TimeScan(form, folder);
    Say(QStringLiteral("  second scan, fresh process: %1 s for %2 rows (%3)")
            .arg(seconds, 0, 'f', 3)
            .arg(form.ListView1->Count())
            .arg(form.StatusBar1->PanelText(2)));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--scan"))
        return ScanInFreshProcess(arguments[2]);

    QTemporaryDir scratch;
    const QString folder = arguments.size() > 1 ? arguments[1] : scratch.filePath(QStringLiteral("Pelorin"));
    if (!BuildFolder(folder)) {
        Say(QStringLiteral("could not build the folder"));
        return 1;
    }
    QDir(folder + QStringLiteral("/ThumbImage")).removeRecursively();

    QTemporaryDir empty;
    WriteConfig(empty.path());
    TForm1 form;
    form.FormCreate();
    Say(QStringLiteral("scan of %1 files:").arg(PictureCount + RecordingCount));
    const double first = TimeScan(form, folder);
    Say(QStringLiteral("  first scan, no cache:       %1 s (%2)").arg(first, 0, 'f', 3).arg(form.StatusBar1->PanelText(2)));
    const double second = TimeScan(form, folder);
    Say(QStringLiteral("  second scan, cache present: %1 s (%2)").arg(second, 0, 'f', 3).arg(form.StatusBar1->PanelText(2)));
    QProcess::execute(application.applicationFilePath(), {QStringLiteral("--scan"), folder});

    const QString thumbnails = scratch.filePath(QStringLiteral("thumbnails"));
    QDir().mkpath(thumbnails);
    TimeThumbnails(form, folder, thumbnails);
    QFile::remove(TApplication::ProgramFolder() + QStringLiteral("/Config.ini"));
    return 0;
}
