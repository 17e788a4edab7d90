/*
 * Checks TImageList. Each added picture is scaled to the list's fixed size, keeping its shape and
 * centred on transparency, and gets its index in the order it was added. GetBitmap and GetIcon
 * give null results for indices outside the list.
 */
#include "platform/ui/views/ImageList.h"

#include <QSignalSpy>
#include <QTest>

namespace {

QPixmap filled(const QSize &size, const QColor &colour)
{
    QPixmap picture(size);
    picture.fill(colour);
    return picture;
}

QColor pixelAt(const QPixmap &picture, const QPoint &point)
{
    return picture.toImage().pixelColor(point);
}

} // namespace

class TestImageList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addFitsPictureIntoListSize_data();
    void addFitsPictureIntoListSize();
    void indicesFollowAddOrder();
    void outsideIndexGivesNothing();
};

void TestImageList::addFitsPictureIntoListSize_data()
{
    QTest::addColumn<QSize>("pictureSize");
    QTest::addColumn<QRect>("covered");

    // List 16 x 16: where the red picture lands once scaled and centred.
    QTest::newRow("same size") << QSize(16, 16) << QRect(0, 0, 16, 16);
    // A bigger picture is scaled down to fill the whole list size.
    QTest::newRow("bigger square") << QSize(100, 100) << QRect(0, 0, 16, 16);
    // A smaller picture is scaled up to fill the list size, not left small in the middle.
    QTest::newRow("smaller square") << QSize(8, 8) << QRect(0, 0, 16, 16);
    // 64 x 32 scaled to 16 wide is 16 x 8, centred with (16 - 8) / 2 = 4 rows above it.
    QTest::newRow("wide") << QSize(64, 32) << QRect(0, 4, 16, 8);
    // 10 x 40 scaled to 16 high is 4 x 16, centred with (16 - 4) / 2 = 6 columns to its left.
    QTest::newRow("tall") << QSize(10, 40) << QRect(6, 0, 4, 16);
}

void TestImageList::addFitsPictureIntoListSize()
{
    QFETCH(QSize, pictureSize);
    QFETCH(QRect, covered);

    TImageList list(16, 16);
    QSignalSpy changed(&list, &TImageList::Changed);
    QCOMPARE(list.Add(filled(pictureSize, Qt::red)), 0);
    // Add emits Changed once per picture.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(list.Count(), 1);

    const QPixmap stored = list.GetBitmap(0);
    QCOMPARE(stored.size(), QSize(16, 16));
    // The icon holds only a pixmap of the list size.
    QCOMPARE(list.GetIcon(0).availableSizes(), QList<QSize>{QSize(16, 16)});
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const QColor colour = pixelAt(stored, {x, y});
            // The scaled edge may be blended; test only pixels clearly inside or outside.
            if (covered.adjusted(1, 1, -1, -1).contains(x, y))
                QCOMPARE(colour, QColor(Qt::red));
            else if (!covered.adjusted(-1, -1, 1, 1).contains(x, y))
                QCOMPARE(colour.alpha(), 0);
        }
    }
}

void TestImageList::indicesFollowAddOrder()
{
    TImageList list(64, 64);
    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < colours.size(); ++i)
        QCOMPARE(list.Add(filled(QSize(64, 64), colours.at(i))), i);
    QCOMPARE(list.Count(), 3);
    for (int i = 0; i < colours.size(); ++i)
        QCOMPARE(pixelAt(list.GetBitmap(i), {32, 32}), colours.at(i));

    // An empty picture still takes its place, so later indices stay in step.
    QCOMPARE(list.Add(QPixmap()), 3);
    QCOMPARE(list.GetBitmap(3).size(), QSize(64, 64));
    // The empty picture is stored as a transparent picture of the list's size.
    QCOMPARE(pixelAt(list.GetBitmap(3), {32, 32}).alpha(), 0);
}

void TestImageList::outsideIndexGivesNothing()
{
    TImageList list(16, 16);
    // An empty list gives a null pixmap even for index 0.
    QVERIFY(list.GetBitmap(0).isNull());
    list.Add(filled(QSize(16, 16), Qt::red));
    for (int index : {-1, 1, 100}) {
        QVERIFY(list.GetBitmap(index).isNull());
        QVERIFY(list.GetIcon(index).isNull());
    }
    QVERIFY(!list.GetBitmap(0).isNull());
}

QTEST_MAIN(TestImageList)
#include "test_imagelist.moc"
