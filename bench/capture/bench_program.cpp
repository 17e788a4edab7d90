// The whole program recording 10 s of the test camera and microphone through its
// own commands (Connect, Record, Stop) with the main window shown, MS MPEG-4 V2
// and MP3 at 30 fps, beside the gst-launch-1.0 pipeline of the same encode run
// here too, five rounds each. Prints CPU seconds per recorded second for both
// and the ratio of their medians.

#include "BenchSupport.h"
#include "ConnectedWindow.h"

#include "app/Program.h"
#include "app/Unit1.h"
#include "library/videofileinfo/VideoFileInfo.h"
#include "platform/capture/TVideoGrabber.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "settings/SettingUnit.h"

#include <QComboBox>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 5;

struct RecordingCost
{
    double perSecond = -1; // CPU seconds per second of the file; negative when nothing was recorded
    double commands = 0;   // CPU seconds of the Record and Stop clicks themselves
    double between = 0;    // CPU seconds per second of the file between the two clicks
    std::map<QString, double> threads; // CPU seconds per recorded second of each thread
};

// Per recorded second. Threads that ended on the way are left out, and GStreamer's
// pooled threads show under the name of their latest task.
std::map<QString, double> ThreadShares(const std::map<QString, double> &before,
                                       const std::map<QString, double> &after, double recordedSeconds)
{
    std::map<QString, double> shares;
    for (const auto &[thread, seconds] : after) {
        const auto earlier = before.find(thread);
        shares[thread] = (seconds - (earlier == before.end() ? 0 : earlier->second)) / recordedSeconds;
    }
    return shares;
}

void PrintBusiestThreads(const std::map<QString, double> &shares)
{
    std::vector<std::pair<double, QString>> busiest;
    for (const auto &[thread, share] : shares)
        busiest.emplace_back(share, thread);
    std::sort(busiest.rbegin(), busiest.rend());
    busiest.resize(std::min<std::size_t>(busiest.size(), 8));
    for (const auto &[share, thread] : busiest)
        std::printf("    %-28s %.4f\n", qPrintable(thread), share);
}

// Connect has been pressed; Record, 10 s, Stop.
RecordingCost RecordThroughCommands()
{
    const std::map<QString, double> threadsBefore = ThreadCpuSeconds();
    const double cpuBefore = ProcessCpuSeconds();
    Form1->ToolButton4->click();
    const double afterRecord = ProcessCpuSeconds();
    const QString file = CurrentRecordingFile;
    RunEvents(RecordSeconds * 1000);
    const double beforeStop = ProcessCpuSeconds();
    Form1->ToolButton9->click();
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    const std::map<QString, double> threadsAfter = ThreadCpuSeconds();
    qint64 duration = 0;
    int width = 0;
    int height = 0;
    if (file.isEmpty() || !GetVideoFileInfo(file, duration, width, height) || duration <= 0)
        return {};
    const double recorded = double(duration) / 1e7;
    return {cpu / recorded, cpu - (beforeStop - afterRecord), (beforeStop - afterRecord) / recorded,
            ThreadShares(threadsBefore, threadsAfter, recorded)};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    UseBenchEnvironment();
    TApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    QTemporaryDir folder;
    if (!ShowConnectedWindow(30))
        return 1;
    SaveFolder = folder.filePath(QStringLiteral("Pelorin"));
    RunEvents(2000);

    const double previewBefore = ProcessCpuSeconds();
    RunEvents(3000);
    const double previewPerSecond = (ProcessCpuSeconds() - previewBefore) / 3;

    // The machine may be busy with other work: the runs alternate, and the
    // median of each is taken.
    const double shortRun = ChildCpuSeconds(ReferencePipeline(1, folder.filePath(QStringLiteral("short.avi"))));
    std::vector<double> reference;
    std::vector<double> previewed;
    std::vector<double> program;
    std::vector<double> steady;
    for (int round = 0; round < kRounds; ++round) {
        const double fullRun =
            ChildCpuSeconds(ReferencePipeline(RecordSeconds + 1, folder.filePath(QStringLiteral("reference.avi"))));
        const double previewedRun = ChildCpuSeconds(
            ReferencePipeline(RecordSeconds + 1, folder.filePath(QStringLiteral("previewed.avi")), true));
        if (shortRun < 0 || fullRun < 0 || previewedRun < 0) {
            std::fprintf(stderr, "gst-launch-1.0 failed\n");
            return 1;
        }
        reference.push_back((fullRun - shortRun) / RecordSeconds);
        previewed.push_back((previewedRun - shortRun) / RecordSeconds);
        const RecordingCost cost = RecordThroughCommands();
        if (cost.perSecond < 0) {
            std::fprintf(stderr, "nothing was recorded\n");
            return 1;
        }
        program.push_back(cost.perSecond);
        steady.push_back(cost.between);
        std::printf("round %d: gst-launch-1.0 %.3f (%.3f with a preview branch), Pelorin %.3f CPU s per recorded "
                    "second (%.3f s of it in the Record and Stop clicks)\n",
                    round + 1, reference.back(), previewed.back(), program.back(), cost.commands);
        PrintBusiestThreads(cost.threads);
    }
    const double referencePerSecond = Median(reference);
    const double previewedPerSecond = Median(previewed);
    const double perSecond = Median(program);
    std::printf("medians (%s): gst-launch-1.0, the same encode, %.3f s per recorded second (%.3f with a preview "
                "branch); Pelorin, Record to Stop with the window shown, %.3f\n",
                qPrintable(QGuiApplication::platformName()), referencePerSecond, previewedPerSecond, perSecond);
    std::printf("  %.2f times the CPU of gst-launch-1.0 (%.2f times with its preview branch); the connected window "
                "alone %.3f s per second\n",
                perSecond / referencePerSecond, perSecond / previewedPerSecond, previewPerSecond);
    // gst-launch-1.0's own start and end are taken out of its figure; this one
    // takes Pelorin's out too.
    std::printf("  between the clicks alone %.3f s per recorded second, %.2f times the CPU of gst-launch-1.0\n",
                Median(steady), Median(steady) / referencePerSecond);
    return 0;
}
