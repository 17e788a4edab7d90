// Every sound format the component offers, recorded into AVI and into WMV and read
// back by two readers. Mono WMV is started twice: its failure (a crash in the WMA
// encoder on unaligned sound) came at about every second start.

#include "platform/capture/AudioFormats.h"
#include "platform/capture/CaptureTestSupport.h"
#include "platform/capture/TestDevices.h"

#include <QTemporaryDir>
#include <QtTest>

#include <future>
#include <memory>
#include <vector>

using MediaCheck::Report;

class TestCaptureAudioFormats : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void EveryFormatPlaysInBothContainers_data();
    void EveryFormatPlaysInBothContainers();

private:
    QTemporaryDir m_folder;
};

void TestCaptureAudioFormats::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QVERIFY(TestDevices::Enabled());
}

void TestCaptureAudioFormats::EveryFormatPlaysInBothContainers_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    // PELORIN_TEST_SHARE=k/n takes the k-th of every n pairs of formats (a
    // pair: one sample format in stereo and in mono), so that n runs side by
    // side share the table evenly.
    const QStringList share = qEnvironmentVariable("PELORIN_TEST_SHARE", QStringLiteral("0/1")).split(u'/');
    const std::size_t first = share.value(0).toUInt();
    const std::size_t step = qMax(1u, share.value(1).toUInt());
    const auto &formats = capture::AudioFormatList();
    for (std::size_t index = 0; index < formats.size(); ++index) {
        if (index / 2 % step != first)
            continue;
        const capture::AudioFormatEntry &format = formats[index];
        QTest::newRow(qPrintable(format.Text())) << int(index) << format.rate << format.channels;
    }
}

namespace {

// What two readers find wrong with a recording of the format; empty when nothing.
QString FaultOf(const QString &path, int rate, int channels)
{
    const Report header = MediaCheck::Discover(path);
    if (!header.readable || header.audioCodec.isEmpty())
        return path + QLatin1Char('\n') + header.log;
    const Report probed = MediaCheck::ProbeEveryFrame(path);
    if (!probed.readable || probed.audioCodec.isEmpty())
        return path + QLatin1Char('\n') + probed.log;
    // WMA keeps the channels; it may store its own rate.
    const bool rateKept = !path.endsWith(QLatin1String(".avi")) || probed.audioRate == rate;
    if (!rateKept || probed.audioChannels != channels)
        return path + QStringLiteral(": sound %1 Hz, %2 channels").arg(probed.audioRate).arg(probed.audioChannels);
    return QString();
}

} // namespace

// The recordings of one format run side by side, each in a pipeline of its own.
void TestCaptureAudioFormats::EveryFormatPlaysInBothContainers()
{
    QFETCH(int, format);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QStringList paths{m_folder.filePath(QStringLiteral("f%1.avi").arg(format))};
    for (int start = 0; start < (channels == 1 ? 2 : 1); ++start)
        paths << m_folder.filePath(QStringLiteral("f%1-%2.wmv").arg(format).arg(start));

    std::vector<std::unique_ptr<TVideoGrabber>> grabbers;
    for (const QString &path : paths) {
        auto grabber = std::make_unique<TVideoGrabber>();
        UseTestDevices(*grabber);
        grabber->SetAudioFormat(format);
        grabber->SetRecordingFileName(path);
        QVERIFY(grabber->StartPreview());
        QVERIFY2(grabber->StartRecording(), qPrintable(path));
        grabbers.push_back(std::move(grabber));
    }
    RunFor(1000);
    for (std::size_t i = 0; i < grabbers.size(); ++i)
        QVERIFY2(grabbers[i]->StopRecording(), qPrintable(paths[int(i)]));
    grabbers.clear();

    // Read side by side too: the readers, not the recordings, take most of the time.
    std::vector<std::future<QString>> faults;
    for (const QString &path : paths)
        faults.push_back(std::async(std::launch::async, [path, rate, channels] { return FaultOf(path, rate, channels); }));
    for (auto &fault : faults) {
        const QString text = fault.get();
        QVERIFY2(text.isEmpty(), qPrintable(text));
    }
}

QTEST_MAIN(TestCaptureAudioFormats)
#include "test_capture_audioformats.moc"
