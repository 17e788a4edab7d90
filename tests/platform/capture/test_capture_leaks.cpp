/*
 * Checks that repeated use of TVideoGrabber leaves no trace, in two ways. The first test warms a
 * grabber up once, takes open-file and resident-memory readings, then repeats them after 100
 * preview restarts and again after 100 short recordings, allowing small margins. The second test
 * starts this same executable again with the GStreamer leaks tracer enabled and ChildVariable set;
 * main sees the variable and runs RunTracedChild in place of the tests. The parent then scans the
 * child's stderr for object-alive lines that name pipelines, messages or the record and capture
 * parts.
 */
#include "platform/capture/CaptureTestSupport.h"
#include "TestSlowdown.h"

#include <gst/gst.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <memory>

// A long day of Connect/Disconnect and short recordings must leave open files and
// memory where they were, and the leak tracer must find no pipeline, recording
// branch or bus message alive once the component is gone.
class TestCaptureLeaks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void RestartsAndRecordingsKeepFilesAndMemoryFlat();
    void LeakTracerFindsNothingAliveAfterDeletion();

private:
    QTemporaryDir m_folder;
};

namespace {

// Number of preview restarts, and separately of short recordings, in the flat-memory test.
const int Rounds = 100;
const int TracedRecordings = 20;
// Its presence switches main into child mode, and its value names the folder the child records
// into.
const char *const ChildVariable = "PELORIN_LEAK_CHILD_FOLDER";

// Reads resident memory in bytes from the second field of /proc/self/statm, a page count taken as
// 4096 bytes: 25,000 pages give 102,400,000 bytes. Returns -1 when the file cannot be read or has
// too few fields.
qint64 ResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : -1;
}

// Records one short file; false unless the component says it is whole.
bool RecordShortly(TVideoGrabber &grabber, const QString &path)
{
    grabber.SetRecordingFileName(path);
    if (!grabber.StartRecording())
        return false;
    RunFor(50);
    const bool whole = grabber.StopRecording();
    // Each file is deleted right after stopping, so 100 rounds do not pile up on disk or hold file
    // handles.
    QFile::remove(path);
    return whole;
}

// The child's part: record under the leak tracer, delete the component, then ask
// the tracer to log everything still alive.
int RunTracedChild(int argc, char **argv)
{
    // The child runs without QTest, so it makes its own application for the grabber.
    QApplication application(argc, argv);
    const QString folder = qEnvironmentVariable(ChildVariable);
    {
        // Scoped so the grabber is destroyed at the closing brace, before the tracer is asked what
        // is still alive.
        TVideoGrabber grabber;
        UseTestDevices(grabber);
        // The distinct exit codes 2 and 3 tell a failed preview from a failed recording, and the
        // parent prints the log tail on any nonzero code.
        if (!grabber.StartPreview())
            return 2;
        for (int i = 0; i < TracedRecordings; ++i) {
            if (!RecordShortly(grabber, QDir(folder).filePath(QStringLiteral("traced%1.avi").arg(i))))
                return 3;
        }
    }
    // What the relays had queued for the GUI thread goes with them.
    QCoreApplication::sendPostedEvents();
    // Handles whatever the posted events queued in turn, so nothing waiting in the event queue is
    // reported as alive.
    QCoreApplication::processEvents();
    // The returned list holds a reference to each tracer, released by g_list_free_full with
    // gst_object_unref.
    GList *tracers = gst_tracing_get_active_tracers();
    for (GList *item = tracers; item; item = item->next) {
        // Tracers are matched by the prefix of their type name, and only those receive the log
        // request.
        if (g_str_has_prefix(G_OBJECT_TYPE_NAME(item->data), "GstLeaksTracer"))
            g_signal_emit_by_name(item->data, "log-live-objects");
    }
    g_list_free_full(tracers, gst_object_unref);
    // Stderr is flushed before returning, so the parent's read of the child's output holds the
    // whole log.
    std::fflush(stderr);
    return 0;
}

} // namespace

void TestCaptureLeaks::initTestCase()
{
    QVERIFY(m_folder.isValid());
}

void TestCaptureLeaks::RestartsAndRecordingsKeepFilesAndMemoryFlat()
{
    // Times the whole test, warm-up included, against the scaled one-minute limit below.
    QElapsedTimer clock;
    clock.start();
    auto grabber = std::make_unique<TVideoGrabber>();
    UseTestDevices(*grabber);
    // The first round loads plugins and fills caches that are meant to stay.
    QVERIFY(grabber->StartPreview());
    QVERIFY(RecordShortly(*grabber, m_folder.filePath(QStringLiteral("warm.avi"))));
    // The baseline is taken with the preview stopped, the same state each restart round ends in.
    grabber->StopPreview();
    const int filesBefore = OpenFiles();
    const qint64 memoryBefore = ResidentBytes();

    for (int i = 0; i < Rounds; ++i) {
        QVERIFY(grabber->StartPreview());
        // Lets queued events run between start and stop, as a real event loop would.
        QCoreApplication::processEvents();
        grabber->StopPreview();
    }
    // Drains what the last round queued before the readings are taken.
    QCoreApplication::processEvents();
    const int filesAfterRestarts = OpenFiles();
    const qint64 memoryAfterRestarts = ResidentBytes();

    // The preview stays up through all recordings, so only the recording branch is built and torn
    // down each round.
    QVERIFY(grabber->StartPreview());
    for (int i = 0; i < Rounds; ++i)
        QVERIFY2(RecordShortly(*grabber, m_folder.filePath(QStringLiteral("short%1.avi").arg(i))), qPrintable(QString::number(i)));
    grabber->StopPreview();
    QCoreApplication::processEvents();
    const int filesAfterRecordings = OpenFiles();
    const qint64 memoryAfterRecordings = ResidentBytes();

    std::printf("open files: %d at start, %d after %d restarts, %d after %d recordings\n", filesBefore,
                filesAfterRestarts, Rounds, filesAfterRecordings, Rounds);
    std::printf("resident memory: %.1f MB at start, %+.1f MB after restarts, %+.1f MB after recordings; %.1f s\n",
                memoryBefore / 1048576.0, (memoryAfterRestarts - memoryBefore) / 1048576.0,
                (memoryAfterRecordings - memoryBefore) / 1048576.0, clock.elapsed() / 1000.0);
    // Up to five open files of drift are allowed, against a start and stop repeated 100 times.
    QVERIFY2(qAbs(filesAfterRestarts - filesBefore) <= 5, "open files grew with preview restarts");
    QVERIFY2(qAbs(filesAfterRecordings - filesBefore) <= 5, "open files grew with recordings");
    QVERIFY2(clock.elapsed() < Slowed(60000), "the rounds took longer than a minute");
    // The file checks have already run when this skips only the memory checks.
    if (UnderAddressSanitizer())
        QSKIP("AddressSanitizer holds freed memory back, so the resident size cannot show a leak; "
              "its own leak check covers this build");
    // 10 * 1048576 = 10,485,760 bytes of growth is the most allowed over 100 rounds.
    QVERIFY2(memoryAfterRestarts - memoryBefore <= 10 * 1048576, "memory grew with preview restarts");
    QVERIFY2(memoryAfterRecordings - memoryBefore <= 10 * 1048576, "memory grew with recordings");
}

void TestCaptureLeaks::LeakTracerFindsNothingAliveAfterDeletion()
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Enables the leaks tracer in the child; GST_TRACER at level 7 makes its log appear on stderr,
    // and the colour switch keeps escape codes out of the text the regex reads.
    environment.insert(QStringLiteral("GST_TRACERS"), QStringLiteral("leaks"));
    environment.insert(QStringLiteral("GST_DEBUG"), QStringLiteral("GST_TRACER:7"));
    environment.insert(QStringLiteral("GST_DEBUG_NO_COLOR"), QStringLiteral("1"));
    environment.insert(QString::fromLatin1(ChildVariable), m_folder.path());
    child.setProcessEnvironment(environment);
    // Runs this same binary with no arguments; the environment variable is what makes it the
    // child.
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(60000));
    const QString log = QString::fromUtf8(child.readAllStandardError());
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    // On failure the last 2000 characters of the child's log show what went wrong.
    QVERIFY2(child.exitCode() == 0, qPrintable(log.right(2000)));
    // Without any tracer output an empty leak list would prove nothing, so its absence fails the
    // test.
    QVERIFY2(log.contains(QLatin1String("live-objects")) || log.contains(QLatin1String("object-alive")),
             "the leak tracer logged nothing");

    // Captures each live object's type name and its description up to the next comma.
    const QRegularExpression alive(QStringLiteral("object-alive, type-name=\\(string\\)(\\w+), address=[^,]+, "
                                                  "description=\\(string\\)([^,]*),"));
    int total = 0;
    QStringList kept;
    for (auto match = alive.globalMatch(log); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        ++total;
        const QString type = found.captured(1);
        const QString description = found.captured(2);
        // Only pipelines, bus messages and objects whose description names the record or capture
        // parts count as kept; every other live object is only added to the printed total.
        if (type == QLatin1String("GstPipeline") || type == QLatin1String("GstMessage")
            || description.contains(QLatin1String("<record>")) || description.contains(QLatin1String("<capture>")))
            kept << type + QLatin1Char(' ') + description;
    }
    std::printf("leak tracer: %d objects alive after %d recordings and deletion\n", total, TracedRecordings);
    // At most the first 20 kept objects go into the failure message.
    QVERIFY2(kept.isEmpty(), qPrintable(kept.mid(0, 20).join(QLatin1Char('\n'))));
}

int main(int argc, char **argv)
{
    // The child path never reaches QTest, so it cannot start another child in turn.
    if (qEnvironmentVariableIsSet(ChildVariable))
        return RunTracedChild(argc, argv);
    QApplication application(argc, argv);
    TestCaptureLeaks test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_capture_leaks.moc"
