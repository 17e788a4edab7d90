// A graph whose stop outlasts its budget goes on alone: the bus relay and the
// frame store it fed must be out of its reach once they have let it go, also
// when one of its threads is handing them something at that moment.

#include "platform/capture/BusRelay.h"
#include "platform/capture/FrameStore.h"
#include "platform/capture/GstSupport.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace capture;

namespace {

// A hand-over that takes its time, so that the other side lets go in the middle of it.
class SlowHandOver
{
public:
    void Run()
    {
        if (m_entered.exchange(true))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        m_left = true;
    }
    bool Entered() const { return m_entered; }
    bool Left() const { return m_left; }

private:
    std::atomic<bool> m_entered{false};
    std::atomic<bool> m_left{false};
};

GstPadProbeReturn CountBuffer(GstPad *, GstPadProbeInfo *, gpointer count)
{
    ++*static_cast<std::atomic<int> *>(count);
    return GST_PAD_PROBE_OK;
}

} // namespace

class TestCaptureLetGo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { EnsureGstreamer(); }

    void RelayEndsAfterTheMessageBeingHandedOn()
    {
        GstBusPtr bus(gst_bus_new());
        SlowHandOver observer;
        std::atomic<int> observedAfterward{0};
        auto relay = std::make_unique<BusRelay>(
            bus.get(), [](GstMessage *) {},
            [&](GstMessage *) {
                if (observer.Left())
                    ++observedAfterward;
                observer.Run();
            });
        std::atomic<bool> posting{true};
        std::thread poster([&] {
            while (posting) {
                gst_bus_post(bus.get(), gst_message_new_application(nullptr, gst_structure_new_empty("tick")));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        QTRY_VERIFY(observer.Entered());
        relay.reset();
        QVERIFY(observer.Left());
        const int afterward = observedAfterward;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        posting = false;
        poster.join();
        QCOMPARE(observedAfterward.load(), afterward);
    }

    void DetachedSinkFeedsTheStoreNoMore()
    {
        SlowHandOver onNewFrame;
        FrameStore frames([&] { onNewFrame.Run(); });
        GstElementPtr pipeline(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr))));
        GstElementPtr source = MakeElement("videotestsrc");
        GstElementPtr sink = MakeElement("appsink");
        QVERIFY(source && sink);
        g_object_set(source.get(), "is-live", TRUE, nullptr);
        g_object_set(sink.get(), "sync", FALSE, "max-buffers", 1u, "drop", TRUE, nullptr);
        QVERIFY(AddAndLink(GST_BIN(pipeline.get()), {source.get(), sink.get()}));
        std::atomic<int> arrived{0};
        GstPadPtr input(gst_element_get_static_pad(sink.get(), "sink"));
        gst_pad_add_probe(input.get(), GST_PAD_PROBE_TYPE_BUFFER, &CountBuffer, &arrived, nullptr);
        frames.Attach(sink.get());
        QVERIFY(gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE);

        QTRY_VERIFY(onNewFrame.Entered());
        frames.Detach(sink.get());
        QVERIFY(onNewFrame.Left());
        frames.Clear();
        // The sink goes on taking pictures; none of them reaches the store.
        const int detachedAt = arrived;
        QTRY_VERIFY(arrived >= detachedAt + 5);
        QVERIFY(!frames.Latest());
        gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    }
};

QTEST_GUILESS_MAIN(TestCaptureLetGo)

#include "test_capture_letgo.moc"
