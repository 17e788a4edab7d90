// How long the window keeps the user waiting, each figure beside its anchor,
// all of it seen on the X server as a user sees it:
//   start   the program from its start to its main window mapped, and to the
//           window's last change (its rows listed), with an empty save folder
//           and with 5,000 photos of 1280 x 720 whose thumbnails are cached,
//           beside a 10-line Qt Widgets program built here;
//   folder  choosing a save folder of those 5,000 photos ("..."): the longest
//           gap between two frames drawn into the live picture's window and the
//           longest the event loop went unanswered, beside the frame time;
//   record, snapshot  the same gaps around Record and Snapshot with 5,000 files
//           listed, beside the same with an empty folder.
// Medians of the rounds. The live picture's frames are counted where they
// land, by the X server's damage reports on the picture's window, so frames
// that never reach it show as a gap as long as the span measured. The rest
// runs in this process with the test camera at 30 fps. openbox is started
// when no window manager holds the screen.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_window [rounds] [program] [start|live]
// (program: the Pelorin executable to start, "" or left out for the one of this
// build; the last word runs only that half. QT_QPA_PLATFORM=offscreen runs the
// live half without X, counting the picture's paints instead.)

#include "BenchSupport.h"
#include "ConnectedWindow.h"
#include "XWatch.h"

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
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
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
    double seconds = -1;  // start to the main window mapped
    double cpu = -1;      // CPU seconds the program had used by then
    double complete = -1; // start to the main window's last change: its rows listed
};

// How long the main window's pixels stay as they are, with no other window of
// the program shown, before they count as its final look. Longer than a scan
// may run before it shows its progress window.
constexpr double kQuietSeconds = 3;
constexpr double kMapLimitSeconds = 30;
constexpr double kListLimitSeconds = 60;
// The first start of the photo folder makes all 5,000 thumbnails.
constexpr double kFirstScanLimitSeconds = 900;

// What one start shows on the X server: the windows it maps, and the main
// window's pixels each time something draws into it. The main window is the
// first plain application window mapped; under a window manager the frame it
// is put in stands for it in the map reports.
class StartView
{
public:
    explicit StartView(DamageConnection &server) : m_server(server) {}

    // True when this event mapped the main window.
    bool Take(const xcb_generic_event_t *event, double now);
    double LastChange() const { return m_lastChange; }
    // Only the main window is shown and its pixels stayed as they are for `quiet` seconds.
    bool Settled(double now, double quiet) const
    {
        return m_main != 0 && m_shown.size() == 1 && now - m_lastChange >= quiet;
    }

private:
    bool Mapped(const xcb_map_notify_event_t &event, double now);
    void Drawn(xcb_window_t window, double now);

    DamageConnection &m_server;
    std::map<xcb_window_t, xcb_damage_damage_t> m_damages;
    std::map<xcb_window_t, xcb_window_t> m_clientInFrame;
    std::set<xcb_window_t> m_shown;
    xcb_window_t m_main = 0;
    std::size_t m_pixels = 0;
    double m_lastChange = -1;
};

bool StartView::Take(const xcb_generic_event_t *event, double now)
{
    switch (event->response_type & 0x7F) {
    case XCB_CREATE_NOTIFY: {
        const auto *created = reinterpret_cast<const xcb_create_notify_event_t *>(event);
        if (!created->override_redirect)
            m_damages[created->window] = m_server.Watch(created->window, false);
        return false;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto *moved = reinterpret_cast<const xcb_reparent_notify_event_t *>(event);
        m_clientInFrame[moved->parent] = moved->window;
        return false;
    }
    case XCB_MAP_NOTIFY:
        return Mapped(*reinterpret_cast<const xcb_map_notify_event_t *>(event), now);
    case XCB_UNMAP_NOTIFY:
        m_shown.erase(reinterpret_cast<const xcb_unmap_notify_event_t *>(event)->window);
        return false;
    case XCB_DESTROY_NOTIFY:
        m_shown.erase(reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window);
        return false;
    default:
        if (const xcb_window_t window = m_server.DrawnWindow(event))
            Drawn(window, now);
        return false;
    }
}

bool StartView::Mapped(const xcb_map_notify_event_t &event, double now)
{
    if (event.override_redirect)
        return false;
    m_shown.insert(event.window);
    const auto client = m_clientInFrame.find(event.window);
    const xcb_window_t window = client == m_clientInFrame.end() ? event.window : client->second;
    if (m_main != 0 || !IsNormalWindow(m_server.Connection(), window))
        return false;
    m_main = window;
    m_pixels = WindowPixelsDigest(m_server.Connection(), window);
    m_lastChange = now;
    return true;
}

void StartView::Drawn(xcb_window_t window, double now)
{
    // Cleared before the pixels are read, so that drawing after the read reports again.
    const auto damage = m_damages.find(window);
    if (damage != m_damages.end())
        m_server.Clear(damage->second);
    if (window != m_main)
        return;
    const std::size_t pixels = WindowPixelsDigest(m_server.Connection(), window);
    if (pixels != m_pixels) {
        m_pixels = pixels;
        m_lastChange = now;
    }
}

// One connection for every start: the server may refuse new clients while the
// programs just ended are still being cleaned up.
DamageConnection *StartWatchConnection()
{
    static DamageConnection server;
    static const bool watchingRoot = [] {
        if (!server.Ready())
            return false;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(server.Connection(), server.Screen()->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(server.Connection());
        return true;
    }();
    return watchingRoot ? &server : nullptr;
}

void EndChild(QProcess &child)
{
    child.terminate();
    if (!child.waitForFinished(10000)) {
        child.kill();
        child.waitForFinished(5000);
    }
}

// Negative figures for what did not come: no main window within 30 s, or no
// final look within `limitSeconds`.
StartFigures WatchStart(const QString &program, const QString &workingFolder, double limitSeconds)
{
    DamageConnection *server = StartWatchConnection();
    if (!server)
        return {};
    while (xcb_generic_event_t *stale = xcb_poll_for_event(server->Connection()))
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
    StartView view(*server);
    StartFigures figures;
    for (double now = 0; now < limitSeconds && (figures.seconds >= 0 || now < kMapLimitSeconds);
         now = clock.nsecsElapsed() / 1e9) {
        if (view.Settled(now, kQuietSeconds)) {
            figures.complete = view.LastChange();
            break;
        }
        xcb_generic_event_t *event = xcb_poll_for_event(server->Connection());
        if (!event) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            continue;
        }
        if (view.Take(event, clock.nsecsElapsed() / 1e9)) {
            figures.seconds = clock.nsecsElapsed() / 1e9;
            figures.cpu = ProcessCpuSecondsOf(child.processId());
        }
        std::free(event);
    }
    if (figures.complete < 0)
        std::fprintf(stderr, "%s: %s after %.1f s (%s)\n", qPrintable(program),
                     figures.seconds < 0 ? "no window" : "no final look", clock.elapsed() / 1000.0,
                     child.state() == QProcess::NotRunning ? "ended" : "running");
    EndChild(child);
    return figures;
}

// Photos of 1280 x 720, each of its own colours, written on every core.
QString PhotoFolder(const QString &home)
{
    const QString folder = home + QStringLiteral("/photos");
    if (QFileInfo::exists(folder))
        return folder;
    QDir().mkpath(folder);
    const int writers = std::max(1, QThread::idealThreadCount());
    std::vector<std::thread> threads;
    for (int first = 0; first < writers; ++first) {
        threads.emplace_back([folder, first, writers] {
            QImage picture(1280, 720, QImage::Format_RGB32);
            for (int index = first; index < kPhotos; index += writers) {
                QLinearGradient gradient(0, 0, picture.width(), picture.height());
                gradient.setColorAt(0, QColor::fromHsv(index % 360, 200, 220));
                gradient.setColorAt(1, QColor::fromHsv((index * 7 + 120) % 360, 160, 60));
                QPainter(&picture).fillRect(picture.rect(), gradient);
                picture.save(folder + QStringLiteral("/Photo%1.jpg").arg(index), "JPG", 85);
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    return folder;
}

int MeasureStart(const QString &program, const QString &home, int rounds)
{
    const QString bareProgram = BuildBareProgram(home);
    if (bareProgram.isEmpty()) {
        std::fprintf(stderr, "the bare Qt program could not be built\n");
        return 1;
    }
    const QString empty = home + QStringLiteral("/empty");
    const QString photos = PhotoFolder(home);
    QDir().mkpath(empty);
    const QString withEmpty = ProgramCopy(program, home + QStringLiteral("/program-empty"), empty);
    const QString withPhotos = ProgramCopy(program, home + QStringLiteral("/program-photos"), photos);
    // The first start makes the thumbnails that the measured ones find cached.
    if (WatchStart(withPhotos, home, kFirstScanLimitSeconds).complete < 0) {
        std::fprintf(stderr, "%s did not list the photos\n", qPrintable(program));
        return 1;
    }
    const qsizetype cached = QDir(photos + QStringLiteral("/ThumbImage")).entryList(QDir::Files).size();
    if (cached != kPhotos)
        std::fprintf(stderr, "the first start cached %lld thumbnails of %d\n", qlonglong(cached), kPhotos);
    std::vector<StartFigures> bare;
    std::vector<StartFigures> withEmptyFolder;
    std::vector<StartFigures> withPhotoFolder;
    for (int round = 0; round < rounds; ++round) {
        bare.push_back(WatchStart(bareProgram, home, kListLimitSeconds));
        withEmptyFolder.push_back(WatchStart(withEmpty, home, kListLimitSeconds));
        withPhotoFolder.push_back(WatchStart(withPhotos, home, kListLimitSeconds));
    }
    const auto seconds = [](const std::vector<StartFigures> &runs, double StartFigures::*figure) {
        std::vector<double> values;
        for (const StartFigures &run : runs)
            values.push_back(run.*figure);
        return values;
    };
    for (const auto &[name, figure] :
         {std::pair("start to window mapped (s)", &StartFigures::seconds),
          std::pair("CPU until the window (s)", &StartFigures::cpu),
          std::pair("start to the window's last change, rows listed (s)", &StartFigures::complete)}) {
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

// Times at which frames of the live picture reached the screen, and of a timer
// that asks the event loop every 5 ms; the longest gaps of each over a span.
// On X the frames are the server's reports of drawing into the picture's own
// window, whichever way the program put them there; without X they are the
// picture widget's paints.
class GapWatch : public QObject
{
public:
    explicit GapWatch(QWidget *picture)
    {
        m_clock.start();
        const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
        if (!onX)
            picture->installEventFilter(this);
        else if (picture->internalWinId() != 0)
            m_drawn = std::make_unique<DrawingTimes>(xcb_window_t(picture->internalWinId()), m_clock);
        m_watching = m_drawn ? m_drawn->Watching() : !onX;
        m_ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] { m_ticks.push_back(Now()); });
        m_ticker.start(5);
    }

    // False when the picture's frames cannot be seen: on X, a picture without
    // a window of its own or a server without the damage extension.
    bool Watching() const { return m_watching; }
    const char *FrameSource() const
    {
        return m_drawn ? "frames drawn into the picture's X window" : "paints of the picture widget, no X";
    }
    double Now() const { return m_clock.nsecsElapsed() / 1e6; }

    // Longest gap between two frames, and between two ticks, touching [from, to].
    std::pair<double, double> LongestGaps(double from, double to) const
    {
        return {LongestGap(m_drawn ? m_drawn->Times() : m_paints, from, to), LongestGap(m_ticks, from, to)};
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
    std::unique_ptr<DrawingTimes> m_drawn;
    bool m_watching = false;
    QTimer m_ticker;
    std::vector<double> m_paints;
    std::vector<double> m_ticks;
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
    const QString photos = PhotoFolder(home);
    QDir().mkpath(empty);
    SetFolderBrowserResponder([photos](const QString &, const QString &) { return photos; });
    if (!ShowConnectedWindow(kFrameRate))
        return 1;
    // The first frames give the picture its window.
    RunEvents(2000);
    GapWatch watch(Form1->VideoGrabber1);
    if (!watch.Watching()) {
        std::fprintf(stderr, "the live picture's frames cannot be seen\n");
        return 1;
    }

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
    std::printf("live picture at %d fps, frame time %.0f ms, %s; longest gaps, medians of %d rounds:\n",
                kFrameRate, kFrameMs, watch.FrameSource(), rounds);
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
    // As users run it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    const bool onX = qgetenv("QT_QPA_PLATFORM") == "xcb";
    if ((part != "live" || onX) && qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "measured on an X server: run under xvfb-run -a -s \"-screen 0 1280x1024x24\"\n");
        return 1;
    }
    std::unique_ptr<WindowManagerForRun> windowManager;
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        windowManager = std::make_unique<WindowManagerForRun>();
        if (!windowManager->Running()) {
            std::fprintf(stderr, "no window manager holds the screen: the figures would not be a desktop's\n");
            return 1;
        }
    }
    QTemporaryDir home;
    if (part != "live") {
        QCoreApplication probe(argc, argv);
        if (program.isEmpty())
            program = QStringLiteral(PELORIN_PROGRAM);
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
