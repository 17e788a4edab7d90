// The window benchmark's instruments: drawing into a window is seen from a
// connection of their own, and frames that stop show as a gap, not as none.

#include "XWatch.h"

#include <QElapsedTimer>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <vector>

// Checks LongestGap against fixed frame times, and DrawingTimes against a live X server that this
// test draws into itself.
class TestXWatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Times, from and to are milliseconds. In "a stall inside" the frames 100, 130, 400 and 430
    // over 100 to 430 leave gaps of 30, 270 and 30, so 270. "Frames stopped before the span"
    // counts from the last frame at 50 to the end at 400, giving 350 rather than 300. "Stall
    // across both ends" gives the whole 0 to 300, which is longer than the span itself.
    void LongestGapCoversTheSpan_data()
    {
        QTest::addColumn<std::vector<double>>("times");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<double>("gap");
        QTest::newRow("no frame at all") << std::vector<double>{} << 100.0 << 400.0 << 300.0;
        QTest::newRow("frames stopped before the span") << std::vector<double>{10, 50} << 100.0 << 400.0 << 350.0;
        QTest::newRow("steady frames") << std::vector<double>{90, 120, 150, 180, 210} << 100.0 << 200.0 << 30.0;
        QTest::newRow("a stall inside") << std::vector<double>{100, 130, 400, 430} << 100.0 << 430.0 << 270.0;
        QTest::newRow("stall across both ends") << std::vector<double>{0, 300} << 100.0 << 200.0 << 300.0;
        QTest::newRow("frames stopped inside") << std::vector<double>{100, 130} << 100.0 << 500.0 << 370.0;
    }

    void LongestGapCoversTheSpan()
    {
        QFETCH(std::vector<double>, times);
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(double, gap);
        // QCOMPARE on doubles compares fuzzily, so a sum with rounding error still matches.
        QCOMPARE(LongestGap(times, from, to), gap);
    }

    // Every drawing into the watched window reports, with times on the
    // caller's clock; drawing into another window does not.
    void DrawingIsSeenPerWindow()
    {
        // A null display name takes DISPLAY from the environment, so the test needs a running X
        // server.
        xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(connection));
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const xcb_window_t drawn = xcb_generate_id(connection);
        const xcb_window_t still = xcb_generate_id(connection);
        // Side by side: drawing into a covered window changes nothing on the screen.
        for (const xcb_window_t window : {drawn, still}) {
            // The windows are 200 wide at x 0 and x 300, so neither covers the other.
            xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, int16_t(window == drawn ? 0 : 300),
                              0, 200, 150, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
            xcb_map_window(connection, window);
        }
        const xcb_gcontext_t context = xcb_generate_id(connection);
        const uint32_t colour = screen->white_pixel;
        xcb_create_gc(connection, context, drawn, XCB_GC_FOREGROUND, &colour);
        // The reply forces a round trip: the server has handled every earlier request before the
        // watchers start. The reply is malloc'd, hence free.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));

        QElapsedTimer clock;
        clock.start();
        // Both watchers share one clock, so their times compare with `started` and with each
        // other.
        DrawingTimes drawnTimes(drawn, clock);
        DrawingTimes stillTimes(still, clock);
        QVERIFY(drawnTimes.Watching() && stillTimes.Watching());
        const double started = clock.nsecsElapsed() / 1e6;
        constexpr int kDrawings = 12;
        for (int drawing = 0; drawing < kDrawings; ++drawing) {
            const xcb_rectangle_t square{int16_t(drawing * 10), 0, 10, 10};
            xcb_poly_fill_rectangle(connection, drawn, context, 1, &square);
            // Each fill is handled by the server before the next is sent, so the twelve drawings
            // are not flushed together.
            std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        }
        // The reports arrive asynchronously; QTRY_COMPARE spins the event loop until the count
        // matches or the default timeout ends.
        QTRY_COMPARE(drawnTimes.Times().size(), std::size_t(kDrawings));
        const std::vector<double> times = drawnTimes.Times();
        QVERIFY(std::is_sorted(times.begin(), times.end()));
        QVERIFY(times.front() >= started && times.back() <= clock.nsecsElapsed() / 1e6);
        // This is checked only after all twelve reports on the drawn window arrived, so the still
        // window had the same time to report.
        QVERIFY(stillTimes.Times().empty());
        // Closing the connection makes the server free its windows and graphics context.
        xcb_disconnect(connection);
    }
};

// QTEST_GUILESS_MAIN builds a core application with no widgets.
QTEST_GUILESS_MAIN(TestXWatch)
#include "test_xwatch.moc"
