// Records 10 s of the test camera (640 x 480, 30 fps) with "Microsoft MPEG-4 V2" and
// "MPEG Layer-3" through the capture component while its preview is painted, and
// runs the equivalent encode pipeline with gst-launch-1.0 in the same run.
// Prints CPU seconds per recorded second for both, frames lost, and the longest
// gap between preview paints around the start and the stop of the recording.

#include "BenchSupport.h"

#include "platform/capture/TVideoGrabber.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Result of one framemd5 pass over a file's video stream.
struct FrameCount
{
    int frames = 0;
    int repeated = 0; // identical to the frame before: a camera frame the file lacks
};

FrameCount CountFrames(const QString &file)
{
    QProcess ffmpeg;
    // framemd5 writes one line per decoded frame, ending in that frame's MD5, plus '#' header
    // lines; "-" sends the output to stdout, and only the video stream is mapped.
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file,
                                            QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-f"),
                                            QStringLiteral("framemd5"), QStringLiteral("-")});
    // Waits at most two minutes. After a timeout, only the lines hashed so far are read.
    ffmpeg.waitForFinished(120000);
    FrameCount count;
    QByteArray previous;
    for (const QByteArray &line : ffmpeg.readAllStandardOutput().split('\n')) {
        if (line.startsWith('#') || line.trimmed().isEmpty())
            continue;
        const QByteArray hash = line.split(',').last().trimmed();
        // With frames A, A, B, B there is one repeat: the match at frame 2 is excused, but the
        // match at frame 4 counts.
        ++count.frames;
        // The first frame may stand a little longer: the file starts when the recording
        // does, a moment before the camera's next frame.
        if (hash == previous && count.frames > 2)
            ++count.repeated;
        previous = hash;
    }
    return count;
}

// AVIInfo fills every output, but only the duration is used. Dividing by 1e7 treats it as 100 ns
// units, so 100000000 gives 10 s.
double RecordedSeconds(TVideoGrabber &grabber, const QString &file)
{
    qint64 duration = 0, frames = 0;
    int width = 0, height = 0, bitRate = 0, channels = 0, rate = 0, bits = 0;
    double frameRate = 0;
    QString videoCodec, audioCodec;
    grabber.AVIInfo(file, duration, frames, width, height, frameRate, bitRate, channels, rate, bits, videoCodec,
                    audioCodec);
    return double(duration) / 1e7;
}

// Notes when the preview widget paints.
class PaintClock : public QObject
{
public:
    explicit PaintClock(QElapsedTimer &clock) : m_clock(clock) {}

    // Every event is passed on after the paint time is noted, so the widget still paints. Times
    // are milliseconds on main's clock and are appended in ascending order.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            paints.push_back(m_clock.nsecsElapsed() / 1e6);
        return QObject::eventFilter(watched, event);
    }

    // The longest time without a paint between from and to (milliseconds).
    double LongestGap(double from, double to) const
    {
        // Gaps run from `from` to the first paint, between paints, and from the last paint to
        // `to`. Paints at 30 and 80 over 0..100 give gaps of 30, 50 and 20, so 50; with no paint
        // in range the result is to − from.
        double longest = 0;
        double last = from;
        for (double paint : paints) {
            if (paint < from)
                continue;
            if (paint > to)
                break;
            longest = std::max(longest, paint - last);
            last = paint;
        }
        return std::max(longest, to - last);
    }

    // Every paint since the filter was installed, across both recordings; callers select their
    // span by time.
    std::vector<double> paints;

private:
    // A reference to main's clock, which must outlive this filter.
    QElapsedTimer &m_clock;
};

struct Recording
{
    double cpuPerSecond = 0;
    double seconds = 0;
    double wallSeconds = 0;
    double startCallMs = 0;
    double stopCallMs = 0;
    double startGapMs = 0;
    double stopGapMs = 0;
    double recordingGapMs = 0;
    int paintsPerSecond = 0;
    FrameCount frames;
};

// CPU is sampled just before StartRecording and just after StopRecording, so it includes both
// calls but not the later wait or the file checks. A failed start returns all zeros.
Recording Record(TVideoGrabber &grabber, const QString &file, QElapsedTimer &clock, PaintClock &paints)
{
    Recording result;
    grabber.SetRecordingFileName(file);
    const double cpuBefore = ProcessCpuSeconds();
    const double startAt = clock.nsecsElapsed() / 1e6;
    if (!grabber.StartRecording())
        return result;
    result.startCallMs = clock.nsecsElapsed() / 1e6 - startAt;
    // The event loop keeps running through the recording, so the preview goes on painting.
    RunEvents(RecordSeconds * 1000);
    const double stopAt = clock.nsecsElapsed() / 1e6;
    grabber.StopRecording();
    result.stopCallMs = clock.nsecsElapsed() / 1e6 - stopAt;
    result.wallSeconds = (stopAt - startAt) / 1000;
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    // Another second of events runs before the file is read for its duration and frames.
    RunEvents(1000);
    result.seconds = RecordedSeconds(grabber, file);
    // CPU is divided by the file's seconds, not the wall seconds, so a short file raises the
    // figure.
    result.cpuPerSecond = cpu / result.seconds;
    // Windows run from 500 ms before each call to 1000 ms after it, so a stall caused by starting
    // or stopping shows up.
    result.startGapMs = paints.LongestGap(startAt - 500, startAt + 1000);
    result.stopGapMs = paints.LongestGap(stopAt - 500, stopAt + 1000);
    result.recordingGapMs = paints.LongestGap(startAt, stopAt);
    const auto inRecording = std::count_if(paints.paints.begin(), paints.paints.end(),
                                           [&](double paint) { return paint >= startAt && paint < stopAt; });
    // Counts paints in [start, stop) over the wall span: 301 paints in 10.03 s rounds to 30.
    result.paintsPerSecond = int(std::lround(double(inRecording) / ((stopAt - startAt) / 1000)));
    result.frames = CountFrames(file);
    return result;
}

void Print(const char *title, const Recording &recording)
{
    // Frames expected at 30 fps over the wall span: 10.02 s gives 301. With 295 frames in the file
    // and 4 repeated, dropped is 6 + 4 = 10.
    const int expected = int(std::lround(recording.wallSeconds * 30));
    std::printf("%s\n", title);
    std::printf("  recorded %.2f s (%.2f s between start and stop); CPU %.3f s per recorded second\n",
                recording.seconds, recording.wallSeconds, recording.cpuPerSecond);
    // A camera frame that never reached the file shows as a missing frame or as the
    // frame before it repeated (the rate converter fills the gap).
    std::printf("  frames in file %d, camera frames in that time %d; repeated frames %d; frames dropped %d\n",
                recording.frames.frames, expected, recording.frames.repeated,
                std::max(0, expected - recording.frames.frames) + recording.frames.repeated);
    std::printf("  StartRecording() took %.1f ms, StopRecording() %.1f ms\n", recording.startCallMs,
                recording.stopCallMs);
    // Zero paints during the recording is read as a hidden preview, and the gap figures are
    // skipped.
    if (recording.paintsPerSecond == 0) {
        std::printf("  preview hidden: nothing painted\n");
        return;
    }
    std::printf("  longest preview gap: %.1f ms around the start, %.1f ms around the stop, %.1f ms while recording; "
                "%d paints/s\n",
                recording.startGapMs, recording.stopGapMs, recording.recordingGapMs, recording.paintsPerSecond);
}

} // namespace

int main(int argc, char **argv)
{
    UseBenchEnvironment();
    QApplication application(argc, argv);
    QTemporaryDir folder;

    // The reference: one short run takes out what starting gst-launch costs.
    const double shortRun = ChildCpuSeconds(ReferencePipeline(1, folder.filePath(QStringLiteral("short.avi"))));
    // An 11 s run minus the 1 s run leaves RecordSeconds of encoding: 3.3 s and 0.6 s of CPU give
    // (3.3 − 0.6) / 10 = 0.27 s per second.
    const double fullRun = ChildCpuSeconds(ReferencePipeline(RecordSeconds + 1, folder.filePath(QStringLiteral("reference.avi"))));
    if (shortRun < 0 || fullRun < 0) {
        std::fprintf(stderr, "gst-launch-1.0 failed\n");
        return 1;
    }
    const double referencePerSecond = (fullRun - shortRun) / RecordSeconds;
    // The reference file's own frames and repeats, printed beside the component's.
    const FrameCount referenceFrames = CountFrames(folder.filePath(QStringLiteral("reference.avi")));
    const double previewedRun =
        ChildCpuSeconds(ReferencePipeline(RecordSeconds + 1, folder.filePath(QStringLiteral("previewed.avi")), true));
    // The same short run is subtracted, so the start cost comes out the same way for both
    // references.
    const double previewedPerSecond = (previewedRun - shortRun) / RecordSeconds;

    QElapsedTimer clock;
    clock.start();
    TVideoGrabber grabber;
    PaintClock paints(clock);
    // The filter sits on the grabber widget itself, which paints the preview.
    grabber.installEventFilter(&paints);
    UseTestDevices(grabber);
    grabber.SetFrameRate(30);
    grabber.SetRecordingCanPause(true);
    grabber.resize(640, 480);
    grabber.show();
    if (!grabber.StartPreview()) {
        std::fprintf(stderr, "the test camera did not start\n");
        return 1;
    }
    // Two seconds to settle, then the preview's CPU is measured over the next three.
    RunEvents(2000);
    const double previewCpuBefore = ProcessCpuSeconds();
    RunEvents(3000);
    const double previewPerSecond = (ProcessCpuSeconds() - previewCpuBefore) / 3;

    const Recording shown = Record(grabber, folder.filePath(QStringLiteral("shown.avi")), clock, paints);
    // The second recording runs hidden, and 500 ms of events let the hide take effect before
    // measuring.
    grabber.hide();
    RunEvents(500);
    const double hiddenCpuBefore = ProcessCpuSeconds();
    RunEvents(3000);
    const double hiddenPreviewPerSecond = (ProcessCpuSeconds() - hiddenCpuBefore) / 3;
    const Recording hidden = Record(grabber, folder.filePath(QStringLiteral("hidden.avi")), clock, paints);

    std::printf("gst-launch-1.0, equivalent encode pipeline: CPU %.3f s per recorded second; frames %d, repeated %d\n",
                referencePerSecond, referenceFrames.frames, referenceFrames.repeated);
    std::printf("gst-launch-1.0, the same with a preview branch converting to RGB: CPU %.3f s per recorded second\n",
                previewedPerSecond);
    std::printf("capture component, preview alone: CPU %.3f s per second shown, %.3f s hidden\n", previewPerSecond,
                hiddenPreviewPerSecond);
    Print("capture component, preview shown:", shown);
    // Ratios against both gst-launch figures, without and with its preview branch.
    std::printf("  %.2f times the CPU of gst-launch-1.0 (%.2f times with its preview branch)\n",
                shown.cpuPerSecond / referencePerSecond, shown.cpuPerSecond / previewedPerSecond);
    Print("capture component, preview hidden:", hidden);
    std::printf("  %.2f times the CPU of gst-launch-1.0\n", hidden.cpuPerSecond / referencePerSecond);
    return 0;
}
