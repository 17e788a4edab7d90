/*
 * Supplies the measuring tools that both capture benchmarks share. getrusage gives this process's
 * CPU time, /proc gives each thread's, and wait4 gives a spawned child's. ReferencePipeline builds
 * the argument list for the gst-launch-1.0 reference encode, RunEvents waits while the event loop
 * keeps running, and helpers pick the test devices on a TVideoGrabber by their listed names.
 * UseBenchEnvironment has to run before any QApplication is built, or its platform variable has no
 * effect.
 */
#include "BenchSupport.h"

#include "platform/capture/TVideoGrabber.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <cmath>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawnp, so the child inherits this process's environment, including anything
// UseBenchEnvironment set.
extern char **environ;

namespace {

double Seconds(const timeval &time)
{
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

} // namespace

double ProcessCpuSeconds()
{
    rusage usage{};
    // RUSAGE_SELF sums user and system time over every thread of the process; if the call fails,
    // the struct stays zeroed and the result is 0.
    getrusage(RUSAGE_SELF, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

std::map<QString, double> ThreadCpuSeconds()
{
    std::map<QString, double> seconds;
    // Per-thread times in /proc are clock ticks, and dividing by this rate gives seconds: 250
    // ticks at 100 per second is 2.5 s.
    const double ticksPerSecond = double(sysconf(_SC_CLK_TCK));
    // Each entry is one live thread id. A thread that ends between the listing and the open fails
    // the open and is skipped.
    for (const QString &thread : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(QStringLiteral("/proc/self/task/%1/stat").arg(thread));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = file.readAll();
        // The name stands in parentheses and may hold blanks; the times follow it.
        const qsizetype nameStart = stat.indexOf('(');
        // The last ')' is taken because a thread name can itself contain ')'.
        const qsizetype nameEnd = stat.lastIndexOf(')');
        // Skipping ") " leaves the fields from the state onward, so index 0 is the stat file's
        // third field. Indices 11 and 12 are its 14th and 15th fields, utime and stime, which is
        // why at least 13 are required.
        const QList<QByteArray> fields = stat.mid(nameEnd + 2).split(' ');
        if (nameStart < 0 || nameEnd < nameStart || fields.size() < 13)
            continue;
        const QString name = QString::fromUtf8(stat.mid(nameStart + 1, nameEnd - nameStart - 1));
        // The key joins the id and the name, so two threads sharing a name stay separate, as in
        // "1234 worker".
        seconds[thread + QLatin1Char(' ') + name] = (fields[11].toDouble() + fields[12].toDouble()) / ticksPerSecond;
    }
    return seconds;
}

double ChildCpuSeconds(const QStringList &arguments)
{
    // argv holds only pointers into these byte arrays, taken after storage stops growing; both
    // must outlive the spawn, and the final nullptr ends the list.
    std::vector<QByteArray> storage;
    std::vector<char *> argv;
    for (const QString &argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    for (QByteArray &argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    // posix_spawnp searches PATH for argv[0], so a bare program name works; a failed spawn gives
    // -1.
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    rusage usage{};
    // Blocks until this child ends and fills usage with that child's time alone. A signal death or
    // a nonzero exit also gives -1, so callers treat any negative value as failure.
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

QStringList ReferencePipeline(int seconds, const QString &file, bool withPreview)
{
    // Buffers of 1024 samples at 44100 Hz: 11 s is 485100 samples, or 473.7 buffers, rounded up to
    // 474.
    const int audioBuffers = int(std::ceil(seconds * 44100.0 / 1024));
    // Each arg fills the lowest placeholder left: %1 takes the frames (seconds × 30), %2 the audio
    // buffers, %3 the file and %4 the preview branch. The branch begins with its own "!", so the
    // chain still reads correctly when it is empty.
    const QString description =
        QStringLiteral(
            "videotestsrc is-live=true horizontal-speed=2 num-buffers=%1 "
            "! video/x-raw,format=I420,width=640,height=480,framerate=30/1 ! videobalance %4"
            "! queue max-size-buffers=0 max-size-bytes=0 max-size-time=3000000000 ! videorate "
            "! video/x-raw,framerate=30/1 ! videoconvert ! avenc_msmpeg4v2 qmax=9 ! avimux name=mux "
            "! filesink location=%3 "
            "audiotestsrc is-live=true freq=440 volume=0.5 num-buffers=%2 ! audioconvert ! audioresample ! volume "
            "! audiopanorama ! audioconvert ! audio/x-raw,format=S16LE,layout=interleaved,rate=44100,channels=2 "
            "! queue max-size-buffers=0 max-size-bytes=0 max-size-time=3000000000 ! audioconvert ! audioresample "
            "! lamemp3enc target=bitrate cbr=true bitrate=128 ! mux.")
            .arg(seconds * 30)
            .arg(audioBuffers)
            .arg(file)
            .arg(withPreview ? QStringLiteral("! tee name=split ! queue leaky=downstream max-size-buffers=1 "
                                              "! videoconvert ! video/x-raw,format=BGRx ! fakesink sync=false split. ")
                             : QString());
    // Splitting on blanks turns each pipeline token into one argument.
    return QStringList{QStringLiteral("gst-launch-1.0"), QStringLiteral("-q")}
         + description.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}


void RunEvents(int milliseconds)
{
    // A nested loop keeps timers, paints and signals running through the wait, and the precise
    // timer keeps the wait close to the requested milliseconds.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}


void UseBenchEnvironment()
{
    // A platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("PELORIN_TEST_DEVICES", "1");
}

int IndexOfLine(const QString &lines, const QString &line)
{
    // Matches a whole line exactly; a name that isn't in the newline-separated list gives -1.
    return int(lines.split(QLatin1Char('\n')).indexOf(line));
}

void UseTestDevices(TVideoGrabber &grabber)
{
    // Each index is looked up in the grabber's own list, so -1 reaches the setter when a name is
    // missing.
    grabber.SetVideoDevice(IndexOfLine(grabber.VideoDevices(), QStringLiteral("Test Camera")));
    grabber.SetAudioDevice(IndexOfLine(grabber.AudioDevices(), QStringLiteral("Test Microphone")));
    grabber.SetAudioInput(0);
    grabber.SetAudioRecording(true);
    grabber.SetVideoCompressor(IndexOfLine(grabber.VideoCompressors(), QStringLiteral("Microsoft MPEG-4 V2")));
    grabber.SetAudioCompressor(IndexOfLine(grabber.AudioCompressors(), QStringLiteral("MPEG Layer-3")));
}
