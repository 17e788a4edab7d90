// The level meter's cost: Pelorin connected to the test camera and idle, the
// audio panel open, with the meter running ("on") or without the level
// monitor ("off"). Prints the process's CPU time over the measured time as a
// share of one core.
//
//   PELORIN_TEST_DEVICES=1 xvfb-run -a bench_level_meter on|off [seconds] [unconnected]
// (beside a sound server, so that the first audio device is a real one: with
// scripts/with-sound-server.sh the meter listens to the null output, into
// which a tone is played while the meter runs). A meter that never moved is
// reported as a failure rather than as a cost.

#include "app/Unit1.h"
#include "platform/capture/TVideoGrabber.h"
#include "platform/soundlib/TBassRecord.h"
#include "platform/ui/Application.h"
#include "settings/SettingUnit.h"

#include "PaintCounter.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QProgressBar>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &time) { return double(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

constexpr int kSettleMs = 3000;


} // namespace

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    const bool meterOn = argc > 1 && QByteArray(argv[1]) == "on";
    const int seconds = argc > 2 ? QByteArray(argv[2]).toInt() : 20;
    const bool connected = !(argc > 3 && QByteArray(argv[3]) == "unconnected");

    Form1 = new TForm1;
    Form1->FormCreate();
    SettingForm = new TSettingForm;
    SettingForm->FormCreate();
    if (!meterOn)
        SettingForm->LevelMonitor->Ready = false;
    Form1->show();

    TVideoGrabber *grabber = Form1->VideoGrabber1;
    grabber->SetVideoDevice(grabber->VideoDevices().split(u'\n').indexOf(QStringLiteral("Test Camera")));
    Form1->Panel2->show();
    // Connect as the user would: the command also starts the meter's timer.
    SettingForm->cboVideoDevices->setCurrentIndex(grabber->VideoDevice());
    if (connected)
        Form1->ToolButton1->click();
    if (connected && Form1->ToolButton1->text() != QStringLiteral("Disconnect")) {
        std::fprintf(stderr, "the test camera did not start\n");
        return 1;
    }
    Form1->SpeedButton13Click();

    // Something for the meter to show: a tone into the sound server's output,
    // whose monitor is the first input.
    QProcess tone;
    if (meterOn)
        tone.start(QStringLiteral("gst-launch-1.0"),
                   {QStringLiteral("-q"), QStringLiteral("audiotestsrc"), QStringLiteral("is-live=true"),
                    QStringLiteral("wave=sine"), QStringLiteral("volume=0.8"), QStringLiteral("!"),
                    QStringLiteral("pulsesink")});

    // A meter that made the picture repaint would cost a frame conversion at each tick.
    PaintCounter pictures;
    grabber->installEventFilter(&pictures);
    int paintsAtStart = 0;
    double cpuAtStart = 0;
    QElapsedTimer wall;
    QTimer::singleShot(kSettleMs, [&] {
        cpuAtStart = CpuSeconds();
        paintsAtStart = pictures.paints;
        wall.start();
    });
    int highestLevel = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { highestLevel = std::max(highestLevel, Form1->ProgressBar1->value()); });
    watch.start(100);
    QTimer::singleShot(kSettleMs + seconds * 1000, [&] {
        const double share = (CpuSeconds() - cpuAtStart) / (wall.elapsed() / 1000.0);
        const double elapsed = wall.elapsed() / 1000.0;
        std::printf("%s, meter %s: %.1f %% of one core over %.1f s (meter timer %s, highest meter value %d, "
                    "%.1f picture paints a second)\n",
                    connected ? "connected" : "unconnected", meterOn ? "on" : "off", share * 100, elapsed, Form1->Timer4->isActive() ? "running" : "stopped",
                    highestLevel, (pictures.paints - paintsAtStart) / elapsed);
        application.quit();
    });
    application.exec();
    grabber->StopPreview();
    tone.kill();
    tone.waitForFinished();
    if (meterOn && highestLevel == 0) {
        std::fprintf(stderr, "the meter never moved: no sound server, or its first input is silent\n");
        return 1;
    }
    return 0;
}
