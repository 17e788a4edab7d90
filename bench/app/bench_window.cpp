// How long the window keeps the user waiting, each figure beside its anchor:
//   start   the program from its start to its main window mapped, with an empty
//           save folder and with 5,000 photos whose thumbnails are cached,
//           beside a 10-line Qt Widgets program built here;
//   folder  choosing a save folder of 5,000 photos ("..."): the longest gap
//           between two pictures of the live preview and the longest the event
//           loop went unanswered, beside the frame time;
//   record, snapshot  the same gaps around Record and Snapshot with 5,000 files
//           listed, beside the same with an empty folder.
// Medians of the rounds. The start is measured on an X server (DISPLAY), the
// rest in this process with the test camera at 30 fps.
//
//   xvfb-run -a bench_window [rounds] [program] [start|live]
// (program: the Pelorin executable to start, "" or left out for the one of this
// build; the last word runs only that half.)

#include "BenchSupport.h"
#include "ConnectedWindow.h"

#include "app/Program.h"
#include "app/Unit1.h"
#include "platform/capture/TVideoGrabber.h"
#include "platform/shell/FolderBrowser.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/views/ListView.h"
#include "settings/SettingUnit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPhotos = 5000;
constexpr int kFrameRate = 30;
constexpr double kFrameMs = 1000.0 / kFrameRate;

// Failed runs (negative) are left out.
double Median(std::vector<double> values)
{
    values.erase(std::remove_if(values.begin(), values.end(), [](double value) { return value < 0; }), values.end());
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QString Figures(const std::vector<double> &values)
{
    QStringList texts;
    for (const double value : values)
        texts << QString::number(value, 'f', 3);
    return texts.join(QLatin1Char(' '));
}

// --- start -----------------------------------------------------------------

const char *const kBareProgram = R"(#include <QApplication>
#include <QLabel>
int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QLabel window("Hello");
    window.resize(640, 480);
    window.show();
    return application.exec();
})";

QString BuildBareProgram(const QString &folder)
{
    const QString source = folder + QStringLiteral("/bare.cpp");
    const QString program = folder + QStringLiteral("/bare");
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(kBareProgram);
    file.close();
    QProcess flags;
    flags.start(QStringLiteral("pkg-config"), {QStringLiteral("--cflags"), QStringLiteral("--libs"),
                                               QStringLiteral("Qt6Widgets")});
    if (!flags.waitForFinished(30000) || flags.exitCode() != 0)
        return {};
    QStringList arguments{QStringLiteral("-O2"), QStringLiteral("-fPIC"), QStringLiteral("-std=c++17"), source,
                          QStringLiteral("-o"), program};
    arguments += QString::fromLocal8Bit(flags.readAllStandardOutput()).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QProcess compiler;
    compiler.setProcessChannelMode(QProcess::ForwardedChannels);
    compiler.start(QStringLiteral("c++"), arguments);
    if (!compiler.waitForFinished(180000) || compiler.exitCode() != 0)
        return {};
    return program;
}

// Pelorin reads its settings beside its executable: a copy of the program
// folder whose Config.ini names the save folder.
QString ProgramCopy(const QString &program, const QString &folder, const QString &saveFolder)
{
    QDir().mkpath(folder);
    const QDir source = QFileInfo(program).absoluteDir();
    for (const QString &name : source.entryList(QDir::Files)) {
        if (name == QFileInfo(program).fileName() || name.endsWith(QLatin1String(".so"))
            || name.endsWith(QLatin1String(".wav")) || name.endsWith(QLatin1String(".ini")))
            QFile::copy(source.filePath(name), folder + QLatin1Char('/') + name);
    }
    QFile config(folder + QStringLiteral("/Config.ini"));
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    config.write("[Other]\nFileDir=" + saveFolder.toUtf8() + "\n");
    return folder + QLatin1Char('/') + QFileInfo(program).fileName();
}

// CPU seconds a running process has used so far, all its threads together.
double ProcessCpuSecondsOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which ends with the last ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

struct StartFigures
{
    double seconds = -1; // start to the first map of a top-level window
    double cpu = -1;     // CPU seconds the program had used by then
};

// Negative figures when no window came within 30 s.
StartFigures SecondsToWindow(const QString &program, const QString &workingFolder)
{
    // One connection for every start: the server may refuse new clients
    // while the programs just ended are still being cleaned up.
    static xcb_connection_t *const connection = [] {
        xcb_connection_t *opened = xcb_connect(nullptr, nullptr);
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(opened)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(opened, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(opened);
        return opened;
    }();
    if (const int error = xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no connection to the X server (%d)\n", error);
        return {};
    }
    while (xcb_generic_event_t *stale = xcb_poll_for_event(connection))
        std::free(stale);

    QProcess child;
    child.setWorkingDirectory(workingFolder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("PELORIN_TEST_DEVICES"));
    // A Pelorin already running for this user would take the start over.
    environment.insert(QStringLiteral("TMPDIR"), workingFolder);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(program, {});
    StartFigures figures;
    double &seconds = figures.seconds;
    while (seconds < 0 && clock.elapsed() < 30000) {
        xcb_generic_event_t *event = xcb_poll_for_event(connection);
        if (!event) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            continue;
        }
        if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
            seconds = clock.nsecsElapsed() / 1e9;
            figures.cpu = ProcessCpuSecondsOf(child.processId());
        }
        std::free(event);
    }
    if (seconds < 0)
        std::fprintf(stderr, "%s: no window after %.1f s (%s)\n", qPrintable(program), clock.elapsed() / 1000.0,
                     child.state() == QProcess::NotRunning ? "ended" : "running");
    child.terminate();
    if (!child.waitForFinished(10000)) {
        child.kill();
        child.waitForFinished(5000);
    }
    return figures;
}

void WritePhotos(const QString &folder, int count)
{
    QDir().mkpath(folder);
    QImage picture(320, 240, QImage::Format_RGB32);
    for (int index = 0; index < count; ++index) {
        picture.fill(QColor::fromHsv(index % 360, 200, 200));
        picture.save(folder + QStringLiteral("/Photo%1.jpg").arg(index), "JPG", 80);
    }
}

int MeasureStart(const QString &program, const QString &home, int rounds)
{
    const QString bareProgram = BuildBareProgram(home);
    if (bareProgram.isEmpty()) {
        std::fprintf(stderr, "the bare Qt program could not be built\n");
        return 1;
    }
    const QString empty = home + QStringLiteral("/empty");
    const QString photos = home + QStringLiteral("/photos");
    QDir().mkpath(empty);
    WritePhotos(photos, kPhotos);
    const QString withEmpty = ProgramCopy(program, home + QStringLiteral("/program-empty"), empty);
    const QString withPhotos = ProgramCopy(program, home + QStringLiteral("/program-photos"), photos);
    // The first start makes the thumbnails that the measured ones find cached.
    if (SecondsToWindow(withPhotos, home).seconds < 0) {
        std::fprintf(stderr, "%s showed no window\n", qPrintable(program));
        return 1;
    }
    std::vector<StartFigures> bare;
    std::vector<StartFigures> withEmptyFolder;
    std::vector<StartFigures> withPhotoFolder;
    for (int round = 0; round < rounds; ++round) {
        bare.push_back(SecondsToWindow(bareProgram, home));
        withEmptyFolder.push_back(SecondsToWindow(withEmpty, home));
        withPhotoFolder.push_back(SecondsToWindow(withPhotos, home));
    }
    const auto seconds = [](const std::vector<StartFigures> &runs, double StartFigures::*figure) {
        std::vector<double> values;
        for (const StartFigures &run : runs)
            values.push_back(run.*figure);
        return values;
    };
    for (const auto &[name, figure] : {std::pair("start to window (s)", &StartFigures::seconds),
                                       std::pair("CPU until the window (s)", &StartFigures::cpu)}) {
        const std::vector<double> bareFigures = seconds(bare, figure);
        const std::vector<double> emptyFigures = seconds(withEmptyFolder, figure);
        const std::vector<double> photoFigures = seconds(withPhotoFolder, figure);
        std::printf("%s: bare Qt %s | Pelorin, empty folder %s | Pelorin, %d cached photos %s\n", name,
                    qPrintable(Figures(bareFigures)), qPrintable(Figures(emptyFigures)), kPhotos,
                    qPrintable(Figures(photoFigures)));
        std::printf("  medians: bare %.3f, empty %.3f (%.2f x bare), %d photos %.3f (%+.3f on empty)\n",
                    Median(bareFigures), Median(emptyFigures), Median(emptyFigures) / Median(bareFigures), kPhotos,
                    Median(photoFigures), Median(photoFigures) - Median(emptyFigures));
    }
    std::fflush(stdout);
    return 0;
}

// --- the live picture -------------------------------------------------------

// Times of the live picture's paints and of a timer that asks the event loop
// every 5 ms; the longest gaps of each over a span.
class GapWatch : public QObject
{
public:
    explicit GapWatch(QWidget *picture)
    {
        picture->installEventFilter(this);
        m_clock.start();
        m_ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] { m_ticks.push_back(m_clock.nsecsElapsed() / 1e6); });
        m_ticker.start(5);
    }

    double Now() const { return m_clock.nsecsElapsed() / 1e6; }

    // Longest gap between two paints, and between two ticks, touching [from, to].
    std::pair<double, double> LongestGaps(double from, double to) const
    {
        return {LongestGap(m_paints, from, to), LongestGap(m_ticks, from, to)};
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_paints.push_back(Now());
        return false;
    }

private:
    QElapsedTimer m_clock;
    QTimer m_ticker;
    std::vector<double> m_paints;
    std::vector<double> m_ticks;

    static double LongestGap(const std::vector<double> &times, double from, double to)
    {
        double longest = 0;
        for (size_t index = 1; index < times.size(); ++index)
            if (times[index] >= from && times[index - 1] <= to)
                longest = std::max(longest, times[index] - times[index - 1]);
        return longest;
    }
};

int ListedFiles(const QString &folder)
{
    return int(QDir(folder).entryList({QStringLiteral("*.jpg"), QStringLiteral("*.bmp"), QStringLiteral("*.avi"),
                                       QStringLiteral("*.wmv")},
                                      QDir::Files)
                   .size());
}

template <class Action, class Done>
std::pair<double, double> GapsAround(GapWatch &watch, Action action, Done done, int settleMs)
{
    RunEvents(300);
    const double from = watch.Now();
    action();
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 60000)
        RunEvents(5);
    RunEvents(settleMs);
    return watch.LongestGaps(from, watch.Now());
}

struct Gaps
{
    std::vector<double> picture;
    std::vector<double> loop;

    void Add(std::pair<double, double> gaps)
    {
        picture.push_back(gaps.first);
        loop.push_back(gaps.second);
    }
    QString Text() const
    {
        return QStringLiteral("picture %1 ms (%2), event loop %3 ms (%4)")
            .arg(Median(picture), 0, 'f', 0)
            .arg(Figures(picture))
            .arg(Median(loop), 0, 'f', 0)
            .arg(Figures(loop));
    }
};

// Record, a second of recording, Stop; then Snapshot. Gaps around the clicks.
void RecordAndSnapshot(GapWatch &watch, Gaps &record, Gaps &snapshot)
{
    record.Add(GapsAround(watch, [] { Form1->ToolButton4->click(); }, [] { return true; }, 1000));
    Form1->ToolButton9->click();
    snapshot.Add(GapsAround(watch, [] { Form1->ToolButton3->click(); }, [] { return true; }, 500));
}

int MeasureLivePicture(const QString &home, int rounds)
{
    const QString empty = home + QStringLiteral("/live-empty");
    const QString photos = home + QStringLiteral("/live-photos");
    QDir().mkpath(empty);
    WritePhotos(photos, kPhotos);
    SetFolderBrowserResponder([photos](const QString &, const QString &) { return photos; });
    if (!ShowConnectedWindow(kFrameRate))
        return 1;
    GapWatch watch(Form1->VideoGrabber1);
    RunEvents(2000);

    Gaps idle;
    Gaps folder;
    Gaps recordEmpty;
    Gaps snapshotEmpty;
    Gaps recordFull;
    Gaps snapshotFull;
    for (int round = 0; round < rounds; ++round) {
        idle.Add(GapsAround(watch, [] {}, [] { return true; }, 1000));
        SaveFolder = empty;
        Form1->RefreshFileList(false);
        RecordAndSnapshot(watch, recordEmpty, snapshotEmpty);
        const int expected = ListedFiles(photos);
        folder.Add(GapsAround(
            watch, [] { Form1->SpeedButton6->click(); },
            [expected] { return Form1->ListView1->Count() == expected; }, 300));
        if (Form1->ListView1->Count() != expected)
            std::fprintf(stderr, "the folder change listed %d files of %d\n", Form1->ListView1->Count(), expected);
        RecordAndSnapshot(watch, recordFull, snapshotFull);
    }
    std::printf("live picture at %d fps, frame time %.0f ms; longest gaps, medians of %d rounds:\n", kFrameRate,
                kFrameMs, rounds);
    std::printf("  idle:                          %s\n", qPrintable(idle.Text()));
    std::printf("  folder change, %d files:     %s\n", kPhotos, qPrintable(folder.Text()));
    std::printf("  Record, empty folder:          %s\n", qPrintable(recordEmpty.Text()));
    std::printf("  Record, %d files listed:     %s\n", kPhotos, qPrintable(recordFull.Text()));
    std::printf("  Snapshot, empty folder:        %s\n", qPrintable(snapshotEmpty.Text()));
    std::printf("  Snapshot, %d files listed:   %s\n", kPhotos, qPrintable(snapshotFull.Text()));
    Form1->ToolButton1->click();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    QString program = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const QByteArray part = argc > 3 ? QByteArray(argv[3]) : QByteArray();
    QTemporaryDir home;
    if (part != "live") {
        QCoreApplication probe(argc, argv);
        if (program.isEmpty())
            program = QStringLiteral(PELORIN_PROGRAM);
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            std::fprintf(stderr, "the start is measured on an X server: run under xvfb-run -a\n");
            return 1;
        }
        if (const int failed = MeasureStart(program, home.path(), rounds))
            return failed;
    }
    if (part == "start")
        return 0;
    UseBenchEnvironment();
    TApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    const int failed = MeasureLivePicture(home.path(), rounds);
    DestroyForms();
    return failed;
}
