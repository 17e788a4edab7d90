/*
 * Tests TCoolTrayIcon against a real tray host, trayer, started once for the whole test case. init
 * builds the icon in createTrayIcon under a fresh owner and waits until trayArea finds it docked.
 * cleanup deletes the owner and waits for Qt's docked window to go away. Each picture is a solid
 * 16×16 colour, so the screen pixel at the icon's centre shows which index is shown. xwininfo
 * reads the X server's view of the docked window, and xdotool clicks on it.
 */
#include "platform/tray/TCoolTrayIcon.h"
#include "platform/ui/views/ImageList.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMap>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolTip>

namespace {

const QString twoLineHint = "Click here to show\nPelorin window";
// Index i of the picture list has colour i. createTrayIcon selects 4, which is yellow.
const QList<QColor> iconColours{Qt::red, Qt::green, Qt::white, Qt::blue, Qt::yellow};

// The widget Qt docks into the tray host.
QWidget *dockedWidget()
{
    // Null when nothing is docked, for example after the tray is deleted or hidden.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == "QSystemTrayIconSys")
            return widget;
    return nullptr;
}

// The docked window's place on the screen as the X server has it, or nothing
// while no tray host holds it. (Qt keeps the position the window had before
// the host took it in.)
QRect trayArea()
{
    QWidget *widget = dockedWidget();
    if (!widget || !widget->isVisible())
        return {};
    QProcess xwininfo;
    // xwininfo prints "Key: value" lines, which are split at the first colon into facts.
    xwininfo.start("xwininfo", {"-id", QString::number(widget->winId()), "-children", "-stats"});
    if (!xwininfo.waitForFinished(5000))
        return {};
    QMap<QString, QString> facts;
    for (const QString &line : QString::fromLocal8Bit(xwininfo.readAllStandardOutput()).split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0)
            facts.insert(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    const QString parent = facts.value("Parent window id");
    // A window whose parent is still the root, or that is not viewable, has not been taken in by a
    // host.
    if (parent.isEmpty() || parent.contains("root window") || facts.value("Map State") != "IsViewable")
        return {};
    return QRect(facts.value("Absolute upper-left X").toInt(), facts.value("Absolute upper-left Y").toInt(),
                 facts.value("Width").toInt(), facts.value("Height").toInt());
}

QColor shownColour(const QRect &iconArea)
{
    const QPoint centre = iconArea.center();
    // Grabs one pixel of the whole screen, window 0, at the icon's centre.
    return QGuiApplication::primaryScreen()->grabWindow(0, centre.x(), centre.y(), 1, 1).toImage().pixelColor(0, 0);
}

} // namespace

class TestTrayIcon : public QObject
{
    Q_OBJECT

private:
    QProcess trayHost;
    TImageList icons{16, 16};
    QMenu menu;
    int doubleClicks = 0;
    // Parent of the tray. Resetting it deletes the tray through Qt's parent ownership, which
    // leaves tray dangling until createTrayIcon sets it again.
    std::unique_ptr<QObject> owner;
    TCoolTrayIcon *tray = nullptr;

    void startTrayHost();
    void stopTrayHost();
    void createTrayIcon();

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void iconIsDockedWithTwoLineHint();
    void iconIndexChangesShownPicture();
    void onlyDoubleClickRunsHandler();
    void rightClickShowsPopupMenu();
    void hintAndVisibilitySwitchOff();
    void iconDocksWhenTrayHostComesLater();
};

void TestTrayIcon::startTrayHost()
{
    trayHost.start("trayer", {"--edge", "top", "--SetDockType", "true", "--expand", "false",
                              "--widthtype", "pixel", "--width", "200", "--height", "24"});
    QVERIFY2(trayHost.waitForStarted(10000), qPrintable("trayer: " + trayHost.errorString()));
    // Waits up to 20 s until Qt itself sees a tray. Docking can only be checked after that.
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 20000);
}

void TestTrayIcon::stopTrayHost()
{
    trayHost.terminate();
    // kill is the fallback when trayer ignores terminate.
    if (!trayHost.waitForFinished(5000))
        trayHost.kill();
    trayHost.waitForFinished(5000);
    // Waits until Qt notices the host is gone, so the next start really comes later.
    QTRY_VERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
}

// Set up as the main window does, in the same order.
void TestTrayIcon::createTrayIcon()
{
    owner = std::make_unique<QObject>();
    tray = new TCoolTrayIcon(owner.get());
    doubleClicks = 0;
    tray->SetIconList(&icons);
    // The index is set before the icon is shown, so the first picture shown is already yellow.
    tray->SetIconIndex(4);
    tray->SetPopupMenu(&menu);
    tray->OnDblClick = [this] { ++doubleClicks; };
    tray->SetShowHint(true);
    tray->SetHint(twoLineHint);
    tray->SetIconVisible(true);
}

void TestTrayIcon::initTestCase()
{
    startTrayHost();
    for (const QColor &colour : iconColours) {
        QPixmap picture(16, 16);
        picture.fill(colour);
        icons.Add(picture);
    }
    menu.addAction("Record");
    menu.addAction("Exit");
}

void TestTrayIcon::cleanupTestCase()
{
    stopTrayHost();
}

void TestTrayIcon::init()
{
    createTrayIcon();
    QTRY_VERIFY(trayArea().isValid());
}

void TestTrayIcon::cleanup()
{
    // Closes the menu that rightClickShowsPopupMenu opens, so the next test starts without it.
    menu.close();
    owner.reset();
    QTRY_VERIFY(!dockedWidget());
}

void TestTrayIcon::iconIsDockedWithTwoLineHint()
{
    QVERIFY(tray->SystemTrayIcon()->isVisible());
    QCOMPARE(tray->SystemTrayIcon()->toolTip(), twoLineHint);

    QWidget *docked = dockedWidget();
    // The centre in the docked widget's own coordinates. The event also gets the global position,
    // for the tooltip.
    const QPoint inside(docked->width() / 2, docked->height() / 2);
    QHelpEvent hover(QEvent::ToolTip, inside, docked->mapToGlobal(inside));
    QApplication::sendEvent(docked, &hover);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), twoLineHint);
    QToolTip::hideText();
}

void TestTrayIcon::iconIndexChangesShownPicture()
{
    const QRect area = trayArea();
    QTRY_COMPARE(shownColour(area), iconColours.at(4));
    for (int index : {0, 3, 2, 3, 1}) {
        tray->SetIconIndex(index);
        QTRY_COMPARE(shownColour(area), iconColours.at(index));
    }

    // A picture added later is shown once the index reaches it.
    QPixmap added(16, 16);
    added.fill(Qt::magenta);
    // An index one past the last picture, set before that picture exists. The added picture must
    // be shown once it is there.
    tray->SetIconIndex(icons.Count());
    icons.Add(added);
    QTRY_COMPARE(shownColour(area), QColor(Qt::magenta));
}

void TestTrayIcon::onlyDoubleClickRunsHandler()
{
    QSystemTrayIcon *icon = tray->SystemTrayIcon();
    // A single Trigger, even one just before a double click, must not run OnDblClick.
    Q_EMIT icon->activated(QSystemTrayIcon::Trigger);
    QCOMPARE(doubleClicks, 0);
    Q_EMIT icon->activated(QSystemTrayIcon::Trigger);
    Q_EMIT icon->activated(QSystemTrayIcon::DoubleClick);
    QCOMPARE(doubleClicks, 1);

    // The same through the window system: a real double click on the docked icon.
    const QPoint centre = trayArea().center();
    QProcess xdotool;
    xdotool.start("xdotool", {"mousemove", QString::number(centre.x()), QString::number(centre.y()),
                              "click", "--repeat", "2", "--delay", "50", "1"});
    QVERIFY(xdotool.waitForFinished(5000));
    QTRY_COMPARE(doubleClicks, 2);
    // Delivers any pending events, so a second count or a menu that arrives late still fails the
    // checks below.
    QCoreApplication::processEvents();
    QCOMPARE(doubleClicks, 2);
    QVERIFY(!menu.isVisible());
}

void TestTrayIcon::rightClickShowsPopupMenu()
{
    QCOMPARE(tray->SystemTrayIcon()->contextMenu(), &menu);
    const QPoint centre = trayArea().center();
    QProcess xdotool;
    xdotool.start("xdotool",
                  {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "3"});
    QVERIFY(xdotool.waitForFinished(5000));
    QTRY_VERIFY(menu.isVisible());
    QCOMPARE(doubleClicks, 0);
}

void TestTrayIcon::hintAndVisibilitySwitchOff()
{
    tray->SetShowHint(false);
    // With hints off the tooltip stays empty, yet SetHint keeps the text, which comes back when
    // hints are switched on.
    QCOMPARE(tray->SystemTrayIcon()->toolTip(), QString());
    tray->SetHint("other");
    QCOMPARE(tray->SystemTrayIcon()->toolTip(), QString());
    tray->SetShowHint(true);
    QCOMPARE(tray->SystemTrayIcon()->toolTip(), QString("other"));

    tray->SetIconVisible(false);
    QVERIFY(!tray->IconVisible());
    QTRY_VERIFY(!dockedWidget());
    tray->SetIconVisible(true);
    QTRY_VERIFY(trayArea().isValid());
}

void TestTrayIcon::iconDocksWhenTrayHostComesLater()
{
    // The host goes away and comes back while the icon is shown.
    stopTrayHost();
    QTRY_VERIFY(!trayArea().isValid());
    startTrayHost();
    QTRY_VERIFY(trayArea().isValid());

    // The program starts before any host (as it may at the start of a session).
    owner.reset();
    stopTrayHost();
    createTrayIcon();
    // No host, so nothing can be docked yet.
    QVERIFY(!trayArea().isValid());
    startTrayHost();
    QTRY_VERIFY(trayArea().isValid());
    QTRY_COMPARE(shownColour(trayArea()), iconColours.at(4));
    QCOMPARE(tray->SystemTrayIcon()->toolTip(), twoLineHint);
}

QTEST_MAIN(TestTrayIcon)
#include "test_trayicon.moc"
