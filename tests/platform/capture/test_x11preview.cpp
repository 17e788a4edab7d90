// The live picture on a real X server: what the server shows, read back from it.

#include "platform/capture/CaptureTestSupport.h"
#include "PaintCounter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Shared-memory segments mapped into this process.
int SharedSegments()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    return int(maps.readAll().count("SYSV"));
}

// Waits until the picture on the server has changed `times` times.
bool SeesChanges(QWidget &window, int times)
{
    int changes = 0;
    QImage last = WindowOnScreen(window);
    return QTest::qWaitFor(
        [&] {
            const QImage now = WindowOnScreen(window);
            changes += now != last ? 1 : 0;
            last = now;
            return changes >= times;
        },
        10000);
}

} // namespace

class TestX11Preview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void LiveFramesReachTheServer_data();
    void LiveFramesReachTheServer();
    void CameraRestartsKeepOneOutput();

private:
    QTemporaryDir m_folder;
};

void TestX11Preview::LiveFramesReachTheServer_data()
{
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QRect>("picture"); // within the grabber
    QTest::newRow("the camera's size") << QRect(30, 20, 640, 480) << QRect(0, 0, 640, 480);
    QTest::newRow("smaller, with black margins") << QRect(30, 20, 320, 200) << QRect(27, 0, 266, 200);
}

// The window on the server follows the camera frame by frame, without a repaint
// of the grabber per frame, with the widget laid over the picture still on top
// and the margins black.
void TestX11Preview::LiveFramesReachTheServer()
{
    QFETCH(QRect, geometry);
    QFETCH(QRect, picture);
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QWidget window;
    window.setFixedSize(700, 540);
    auto *grabber = new TVideoGrabber(&window);
    grabber->setGeometry(geometry);
    auto *onTop = new QWidget(&window);
    onTop->setAutoFillBackground(true);
    onTop->setPalette(QPalette(Qt::red));
    const QRect covered(geometry.topLeft() + QPoint(40, 10), QSize(20, 20));
    onTop->setGeometry(covered);
    PaintCounter counter;
    grabber->installEventFilter(&counter);
    UseTestDevices(*grabber);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(grabber->StartPreview());

    const QRect pictureInWindow = picture.translated(geometry.topLeft());
    const QString frame = m_folder.filePath(QStringLiteral("latest.bmp"));
    QImage shown;
    bool matched = false;
    // The camera moves on while the two are read: tried until they are of one
    // frame. The answer holds once given, as the test asks it more than once.
    const auto showsLatestFrame = [&] {
        if (matched)
            return true;
        shown = WindowOnScreen(window);
        matched = grabber->CaptureFrameSyncTo(fc_BmpFile, frame)
               && ShowsSnapshot(shown, frame, pictureInWindow, covered);
        return matched;
    };
    QTRY_VERIFY_WITH_TIMEOUT(showsLatestFrame(), 10000);
    QCOMPARE(shown.pixel(covered.center()), qRgb(255, 0, 0));
    for (const QRect &margin : QRegion(geometry).subtracted(pictureInWindow))
        QCOMPARE(shown.pixel(margin.center()), qRgb(0, 0, 0));

    counter.paints = 0;
    QVERIFY(SeesChanges(window, 8));
    QVERIFY2(counter.paints <= 2, qPrintable(QStringLiteral("%1 repaints").arg(counter.paints)));
    QCOMPARE(WindowOnScreen(window).pixel(covered.center()), qRgb(255, 0, 0));
}

// Stopping and starting the camera goes on with the same connection and buffers.
void TestX11Preview::CameraRestartsKeepOneOutput()
{
    QWidget window;
    window.setFixedSize(660, 500);
    auto *grabber = new TVideoGrabber(&window);
    grabber->setGeometry(10, 10, 640, 480);
    UseTestDevices(*grabber);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(grabber->StartPreview());
    QVERIFY(SeesChanges(window, 3));
    const int files = OpenFiles();
    QCOMPARE(SharedSegments(), 2);
    for (int round = 0; round < 10; ++round) {
        grabber->StopPreview();
        QVERIFY(grabber->StartPreview());
        QVERIFY(SeesChanges(window, 2));
    }
    QCOMPARE(OpenFiles(), files);
    QCOMPARE(SharedSegments(), 2);
}

QTEST_MAIN(TestX11Preview)
#include "test_x11preview.moc"
