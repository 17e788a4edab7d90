/*
 * Checks how RecordingTimeline maps capture times onto output time. Map_data lists a begin time,
 * then alternating pause and resume times, then a span. Map replays those events and then asks for
 * the span's kept part and its output start. The other two tests cover calls made out of turn and
 * a Map before Begin.
 */
#include "platform/capture/RecordingTimeline.h"

#include <QtTest>

using capture::RecordingTimeline;
using Ns = RecordingTimeline::Nanoseconds;

// QTest columns only hold registered metatypes, so the event list type must be declared before
// Map_data adds that column.
Q_DECLARE_METATYPE(std::vector<Ns>)

class TestRecordingTimeline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void Map_data();
    void Map();
    void PauseAndResumeOnlyInTurn();
    void NothingIsKeptBeforeBegin();
};

// events: begin, then alternating pause and resume times; a trailing pause stays open.
void TestRecordingTimeline::Map_data()
{
    QTest::addColumn<bool>("startPaused");
    QTest::addColumn<std::vector<Ns>>("events");
    QTest::addColumn<Ns>("start");
    QTest::addColumn<Ns>("end");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<Ns>("keptStart");
    QTest::addColumn<Ns>("keptEnd");
    QTest::addColumn<Ns>("output");

    // Output start is the kept start minus the begin time minus all pause time before it. For
    // onePause, 4500 gives 4500 - 1000 - (4000 - 2000) = 1500.
    const std::vector<Ns> plain{1000};
    const std::vector<Ns> onePause{1000, 2000, 4000};
    const std::vector<Ns> twoPauses{0, 1000, 1500, 3000, 3250};
    const std::vector<Ns> openPause{0, 1000};
    QTest::newRow("picture after begin") << false << plain << Ns(1500) << Ns(1500) << true << Ns(1500) << Ns(1500) << Ns(500);
    QTest::newRow("picture before begin") << false << plain << Ns(999) << Ns(999) << false << Ns(0) << Ns(0) << Ns(0);
    QTest::newRow("sound across begin is cut") << false << plain << Ns(900) << Ns(1100) << true << Ns(1000) << Ns(1100) << Ns(0);
    QTest::newRow("picture in pause") << false << onePause << Ns(3000) << Ns(3000) << false << Ns(0) << Ns(0) << Ns(0);
    QTest::newRow("picture after pause") << false << onePause << Ns(4500) << Ns(4500) << true << Ns(4500) << Ns(4500) << Ns(1500);
    QTest::newRow("sound into pause") << false << onePause << Ns(1900) << Ns(2100) << true << Ns(1900) << Ns(2000) << Ns(900);
    QTest::newRow("sound out of pause") << false << onePause << Ns(3900) << Ns(4100) << true << Ns(4000) << Ns(4100) << Ns(1000);
    // A span that crosses a whole pause is not split: only the part up to the pause, 1500 to 2000,
    // is kept, with output 500.
    QTest::newRow("sound over whole pause keeps first part") << false << onePause << Ns(1500) << Ns(4500) << true << Ns(1500) << Ns(2000) << Ns(500);
    // Begin 0, with pauses 1000-1500 and 3000-3250: 3500 - 500 - 250 = 2750.
    QTest::newRow("after two pauses") << false << twoPauses << Ns(3500) << Ns(3500) << true << Ns(3500) << Ns(3500) << Ns(2750);
    QTest::newRow("open pause drops the rest") << false << openPause << Ns(900000) << Ns(900000) << false << Ns(0) << Ns(0) << Ns(0);
    QTest::newRow("held start keeps nothing") << true << std::vector<Ns>{0} << Ns(10) << Ns(10) << false << Ns(0) << Ns(0) << Ns(0);
    QTest::newRow("held start, released") << true << std::vector<Ns>{0, 2000} << Ns(2500) << Ns(2500) << true << Ns(2500) << Ns(2500) << Ns(500);
}

void TestRecordingTimeline::Map()
{
    QFETCH(bool, startPaused);
    QFETCH(std::vector<Ns>, events);
    QFETCH(Ns, start);
    QFETCH(Ns, end);
    QFETCH(bool, kept);

    RecordingTimeline timeline;
    timeline.Begin(events.front(), startPaused);
    // Events after the first alternate with the state: a running timeline gets Pause, a paused one
    // gets Resume, and every call must be accepted.
    bool pausedNow = startPaused;
    for (std::size_t i = 1; i < events.size(); ++i) {
        QVERIFY(pausedNow ? timeline.Resume(events[i]) : timeline.Pause(events[i]));
        pausedNow = !pausedNow;
    }
    const auto result = timeline.Map(start, end);
    // keptStart, keptEnd and output are read only for kept rows; the zeros in unkept rows are
    // never compared.
    QCOMPARE(result.has_value(), kept);
    if (!kept)
        return;
    QTEST(result->start, "keptStart");
    QTEST(result->end, "keptEnd");
    QTEST(result->outputStart, "output");
}

void TestRecordingTimeline::PauseAndResumeOnlyInTurn()
{
    RecordingTimeline timeline;
    // Pause before Begin, Resume while running and a second Pause are all refused. Only the
    // accepted pause from 10 to 30 counts, so 40 maps to 40 - 20 = 20.
    QVERIFY(!timeline.Pause(5));
    timeline.Begin(0, false);
    QVERIFY(!timeline.Resume(10));
    QVERIFY(timeline.Pause(10));
    QVERIFY(timeline.Paused());
    QVERIFY(!timeline.Pause(20));
    QVERIFY(timeline.Resume(30));
    QVERIFY(!timeline.Paused());
    QCOMPARE(timeline.Map(40, 40)->outputStart, Ns(20));
}

void TestRecordingTimeline::NothingIsKeptBeforeBegin()
{
    RecordingTimeline timeline;
    QVERIFY(!timeline.Map(0, 100).has_value());
}

QTEST_APPLESS_MAIN(TestRecordingTimeline)
#include "test_recordingtimeline.moc"
