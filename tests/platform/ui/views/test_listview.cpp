/*
 * Drives TListView through its two views of the same rows: a tree view of details and an icon
 * view. Adding, inserting, deleting, sorting and selecting rows must read back alike in both, and
 * mouse, key and menu input must reach the owner's signals. Each test gets a fresh 700 x 400 list
 * with five columns from init. show switches the style, shows the window once and waits until that
 * view is visible, so geometry is read only after that. Painting is checked by grabbing a viewport
 * and counting pixels of one colour inside each row's visual rectangle.
 */
#include "platform/ui/views/ImageList.h"
#include "platform/ui/views/ListView.h"

#include <QApplication>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <functional>

namespace {

// imageIndex -1 means no picture, as with the row "none" in imageIndexAddressesBothImageLists.
TListItem listItem(const QString &caption, const QStringList &subItems = {}, int imageIndex = -1)
{
    TListItem item;
    item.Caption = caption;
    item.SubItems = subItems;
    item.ImageIndex = imageIndex;
    return item;
}

// Reads the captions, in row order, from the list's own items, not from a view.
QStringList captions(const TListView &list)
{
    QStringList result;
    for (int row = 0; row < list.Count(); ++row)
        result.append(list.Item(row).Caption);
    return result;
}

// What a view's model gives for one row, over the columns that view shows.
QStringList shownRow(QAbstractItemView *view, int row, int columns)
{
    QStringList texts;
    for (int column = 0; column < columns; ++column)
        texts.append(view->model()->index(row, column).data().toString());
    return texts;
}

bool isRed(const QColor &colour)
{
    // Loose thresholds so blended red still counts: (200, 30, 30) is red, (160, 0, 0) is not.
    return colour.red() > 180 && colour.green() < 70 && colour.blue() < 70;
}

int countPixels(const QImage &image, const QRect &area, const std::function<bool(const QColor &)> &wanted)
{
    int count = 0;
    // Clipped to the image, so a row rectangle partly outside the viewport counts only the pixels
    // shown, and one wholly outside counts 0.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += wanted(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

QPixmap filled(int size, const QColor &colour)
{
    QPixmap picture(size, size);
    picture.fill(colour);
    return picture;
}

QImage paintedViewport(QAbstractItemView *view)
{
    // RGB32 drops alpha, so colours compare as they were painted onto the background.
    return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void sendDoubleClick(QWidget *viewport, const QPoint &position)
{
    // As the window system delivers it: a click, then press, double click, release.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, position);
    // Because the first click comes before the second press, the test expects a double click to
    // add one Click and one DblClick.
    QTest::mousePress(viewport, Qt::LeftButton, {}, position);
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, position, viewport->mapToGlobal(position),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &doubleClick);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, position);
}

} // namespace

class TestListView : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TListView> list;

    QAbstractItemView *view(TViewStyle style) const
    {
        // vsIcon gives the icon view; any other style, in these tests vsReport, gives the details
        // view.
        return style == TViewStyle::vsIcon ? static_cast<QAbstractItemView *>(list->IconView())
                                           : static_cast<QAbstractItemView *>(list->DetailsView());
    }

    QRect rowRect(TViewStyle style, int row, int column = 0) const
    {
        QAbstractItemView *shown = view(style);
        return shown->visualRect(shown->model()->index(row, column));
    }

    void addRows(const QStringList &names)
    {
        for (const QString &name : names)
            list->Add(listItem(name, {"date " + name, "size " + name, "type " + name, "state " + name}));
    }

    void show(TViewStyle style)
    {
        // The window is shown only once; later calls just switch style.
        list->SetViewStyle(style);
        if (!list->isVisible()) {
            list->show();
            QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        }
        // QTRY because the view may become visible only once events are processed; the
        // processEvents after it lets pending layout finish before rectangles are read.
        QTRY_VERIFY(view(style)->isVisible());
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init();
    void cleanup();

    void rowsReadBackThroughBothViews();
    void subItemsGrowAndChange();
    void zeroWidthColumnIsHiddenButKeepsTexts();
    void customSortIsStableAndSelectionFollows();
    void headerClickReportsColumnWithoutSorting();
    void viewSwitchKeepsSelectedRow();
    void mouseAndKeysReachTheOwner_data();
    void mouseAndKeysReachTheOwner();
    void makeVisibleScrollsRowWhollyIntoView_data();
    void makeVisibleScrollsRowWhollyIntoView();
    void rightClickSelectsRowAndShowsMenu_data();
    void rightClickSelectsRowAndShowsMenu();
    void customDrawPaintsRowRed_data();
    void customDrawPaintsRowRed();
    void imageIndexAddressesBothImageLists();
    void captionClassesCountAsRowsComeAndGo();
};

void TestListView::init()
{
    list = std::make_unique<TListView>();
    // Wide enough for all five column widths, 150 + 120 + 150 + 100 + 70 = 590, so no column is
    // cut off.
    list->resize(700, 400);
    list->AddColumn("FileName", 150);
    list->AddColumn("Date", 120);
    list->AddColumn("Size", 150);
    list->AddColumn("Type", 100);
    list->AddColumn("State", 70);
}

void TestListView::cleanup()
{
    list.reset();
}

void TestListView::rowsReadBackThroughBothViews()
{
    QCOMPARE(list->ColumnCount(), 5);
    QCOMPARE(list->ColumnCaption(2), QString("Size"));
    QCOMPARE(list->DetailsView()->model()->headerData(4, Qt::Horizontal).toString(), QString("State"));

    addRows({"b", "c"});
    // Only one sub-item; the missing ones read back as empty strings in both views, as checked for
    // row 0 below.
    list->Insert(0, listItem("a", {"date a"}));
    QCOMPARE(list->Add(listItem("d")), 3);
    QCOMPARE(captions(*list), QStringList({"a", "b", "c", "d"}));
    list->Delete(2);
    // Index 7 is past the end, so nothing changes.
    list->Delete(7);
    QCOMPARE(captions(*list), QStringList({"a", "b", "d"}));
    list->AddItems({listItem("x"), listItem("y")});
    // An empty batch adds nothing.
    list->AddItems({});
    QCOMPARE(captions(*list), QStringList({"a", "b", "d", "x", "y"}));
    QCOMPARE(view(TViewStyle::vsIcon)->model()->rowCount(), 5);
    list->Delete(4);
    list->Delete(3);

    for (TViewStyle style : {TViewStyle::vsReport, TViewStyle::vsIcon}) {
        QAbstractItemView *shown = view(style);
        QCOMPARE(shown->model()->rowCount(), 3);
        QCOMPARE(shownRow(shown, 1, 5), QStringList({"b", "date b", "size b", "type b", "state b"}));
        QCOMPARE(shownRow(shown, 0, 5), QStringList({"a", "date a", "", "", ""}));
    }
    // The icon view shows column 0, the caption.
    QCOMPARE(list->IconView()->modelColumn(), 0);

    // SetItem replaces row 2 whole, image index included; index 4 has no image list here and is
    // only stored.
    list->SetItem(2, listItem("e", {"date e"}, 4));
    QCOMPARE(shownRow(list->IconView(), 2, 2), QStringList({"e", "date e"}));
    QCOMPARE(list->Item(2).ImageIndex, 4);

    list->Clear();
    QCOMPARE(list->Count(), 0);
    QCOMPARE(list->DetailsView()->model()->rowCount(), 0);
}

void TestListView::subItemsGrowAndChange()
{
    list->Add(listItem("Videoclip1.avi"));
    list->SetSubItem(0, 1, "Recording");
    // Setting sub-item 1 on an item with none pads the gap with an empty string, so SubItems grows
    // to two entries.
    QCOMPARE(list->Item(0).SubItems, QStringList({"", "Recording"}));
    list->SetSubItem(0, 1, "3.00 MB - 00:00:05");
    list->SetSubItem(0, 3, "Record");
    // Sub-item n shows in details column n + 1, since column 0 is the caption: sub-item 1 lands
    // under Size and sub-item 3 under State.
    QCOMPARE(shownRow(list->DetailsView(), 0, 5),
             QStringList({"Videoclip1.avi", "", "3.00 MB - 00:00:05", "", "Record"}));
}

void TestListView::zeroWidthColumnIsHiddenButKeepsTexts()
{
    addRows({"x"});
    show(TViewStyle::vsReport);
    // Width 0 hides the column; the widths of the other columns stay as they were set.
    list->SetColumnWidth(1, 0);
    QCOMPARE(list->ColumnWidth(1), 0);
    QVERIFY(list->DetailsView()->isColumnHidden(1));
    QCOMPARE(list->ColumnWidth(2), 150);
    QCOMPARE(shownRow(list->DetailsView(), 0, 2), QStringList({"x", "date x"}));
    // The hidden column takes no room: Size starts right after FileName.
    QCOMPARE(rowRect(TViewStyle::vsReport, 0, 2).left(), rowRect(TViewStyle::vsReport, 0, 0).right() + 1);

    // Any width above 0 shows the column again at that width.
    list->SetColumnWidth(1, 120);
    QVERIFY(!list->DetailsView()->isColumnHidden(1));
    QCOMPARE(list->ColumnWidth(1), 120);
}

void TestListView::customSortIsStableAndSelectionFollows()
{
    // Captions name the original rows; the key to sort by is sub-item 0.
    const QStringList keys{"b", "a", "b", "a", "c"};
    for (int i = 0; i < keys.size(); ++i)
        list->Add(listItem("r" + QString::number(i), {keys.at(i)}));
    list->SetSelected(2);

    auto byKey = [](bool ascending) {
        // The comparator returns a three-way int, as QString::compare does; negating it reverses
        // the order.
        return [ascending](const TListItem &a, const TListItem &b) {
            const int order = QString::compare(a.SubItems.value(0), b.SubItems.value(0));
            return ascending ? order : -order;
        };
    };

    list->CustomSort(byKey(true));
    // A stable ascending sort keeps equal keys in their old order: a rows r1, r3, then b rows r0,
    // r2, then r4. The selected r2 moves from row 2 to row 3, and the view's current index moves
    // with it.
    QCOMPARE(captions(*list), QStringList({"r1", "r3", "r0", "r2", "r4"}));
    QCOMPARE(list->Selected(), 3);
    QCOMPARE(list->DetailsView()->currentIndex().row(), 3);

    list->CustomSort(byKey(false));
    // Descending puts c first, then b rows, still r0 before r2, then a rows r1, r3; the selection
    // follows r2 to row 2.
    QCOMPARE(captions(*list), QStringList({"r4", "r0", "r2", "r1", "r3"}));
    QCOMPARE(list->Selected(), 2);
    QCOMPARE(list->Item(list->Selected()).Caption, QString("r2"));

    // A comparator that calls every pair equal leaves the order untouched, and the icon view
    // follows the same order.
    list->CustomSort([](const TListItem &, const TListItem &) { return 0; });
    QCOMPARE(captions(*list), QStringList({"r4", "r0", "r2", "r1", "r3"}));
    QCOMPARE(shownRow(list->IconView(), 0, 1), QStringList({"r4"}));
}

void TestListView::headerClickReportsColumnWithoutSorting()
{
    addRows({"b", "c", "a"});
    show(TViewStyle::vsReport);
    // ColumnClick carries the clicked column index; the rows must stay in insertion order, so a
    // click never sorts.
    QSignalSpy columnClicks(list.get(), &TListView::ColumnClick);
    QHeaderView *header = list->DetailsView()->header();
    QVERIFY(!header->isSortIndicatorShown());

    for (int column : {2, 0, 4}) {
        // The centre of each section, in header viewport coordinates, so hidden or scrolled
        // sections are not hit by mistake.
        const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
    }
    QCOMPARE(columnClicks.count(), 3);
    QCOMPARE(columnClicks.at(0).at(0).toInt(), 2);
    QCOMPARE(columnClicks.at(1).at(0).toInt(), 0);
    QCOMPARE(columnClicks.at(2).at(0).toInt(), 4);
    QCOMPARE(captions(*list), QStringList({"b", "c", "a"}));
    QCOMPARE(list->DetailsView()->model()->index(0, 0).data().toString(), QString("b"));
}

void TestListView::viewSwitchKeepsSelectedRow()
{
    addRows({"a", "b", "c"});
    QCOMPARE(list->ViewStyle(), TViewStyle::vsReport);
    show(TViewStyle::vsReport);
    list->SetSelected(2);

    // Switching to icons carries the selected row over into the icon view's selection model.
    show(TViewStyle::vsIcon);
    QCOMPARE(list->ViewStyle(), TViewStyle::vsIcon);
    QVERIFY(!list->DetailsView()->isVisible());
    QCOMPARE(list->Selected(), 2);
    QVERIFY(list->IconView()->selectionModel()->isSelected(list->IconView()->model()->index(2, 0)));

    // A click in the icon view changes Selected, and the details view picks that up when shown
    // again.
    QTest::mouseClick(list->IconView()->viewport(), Qt::LeftButton, {}, rowRect(TViewStyle::vsIcon, 1).center());
    QCOMPARE(list->Selected(), 1);

    show(TViewStyle::vsReport);
    QVERIFY(!list->IconView()->isVisible());
    QCOMPARE(list->Selected(), 1);
    QVERIFY(list->DetailsView()->selectionModel()->isRowSelected(1, {}));
    // Exactly one row is selected after switching back, not the old row 2 as well.
    QCOMPARE(list->DetailsView()->selectionModel()->selectedRows().size(), 1);

    list->SetSelected(-1);
    QCOMPARE(list->Selected(), -1);
}

void TestListView::mouseAndKeysReachTheOwner_data()
{
    QTest::addColumn<TViewStyle>("style");
    QTest::newRow("details") << TViewStyle::vsReport;
    QTest::newRow("icons") << TViewStyle::vsIcon;
}

void TestListView::mouseAndKeysReachTheOwner()
{
    QFETCH(TViewStyle, style);
    addRows({"a", "b", "c"});
    show(style);
    QAbstractItemView *shown = view(style);
    QSignalSpy clicks(list.get(), &TListView::Click);
    QSignalSpy doubleClicks(list.get(), &TListView::DblClick);
    QSignalSpy keys(list.get(), &TListView::KeyDown);
    QList<int> selectedAtClick;
    // Records Selected at the moment Click fires, showing that the row under the mouse is already
    // selected when the owner hears of the click.
    connect(list.get(), &TListView::Click, this, [&] { selectedAtClick.append(list->Selected()); });

    QTest::mouseClick(shown->viewport(), Qt::LeftButton, {}, rowRect(style, 1).center());
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(selectedAtClick, QList<int>{1});
    QCOMPARE(doubleClicks.count(), 0);

    sendDoubleClick(shown->viewport(), rowRect(style, 2).center());
    QCOMPARE(doubleClicks.count(), 1);
    // The double click adds one Click, from its leading click, and one DblClick.
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(selectedAtClick, QList<int>({1, 2}));
    QCOMPARE(list->Selected(), 2);

    // A right click is no click.
    QTest::mouseClick(shown->viewport(), Qt::RightButton, {}, rowRect(style, 0).center());
    QCOMPARE(clicks.count(), 2);

    list->SetSelected(0);
    // Down moves one row in the details view; in the icon view rows sit side by side, so Right
    // moves to the next one.
    const Qt::Key next = style == TViewStyle::vsIcon ? Qt::Key_Right : Qt::Key_Down;
    QTest::keyClick(shown, next);
    QTest::keyClick(shown, Qt::Key_Delete, Qt::ShiftModifier);
    // Shift is a key of its own before Delete.
    QCOMPARE(keys.count(), 3);
    QCOMPARE(keys.at(0).at(0).toInt(), int(next));
    QCOMPARE(keys.at(1).at(0).toInt(), int(Qt::Key_Shift));
    QCOMPARE(keys.at(2).at(0).toInt(), int(Qt::Key_Delete));
    QCOMPARE(keys.at(2).at(1).value<Qt::KeyboardModifiers>(), Qt::KeyboardModifiers(Qt::ShiftModifier));
    // The view still acts on the key after reporting it.
    QCOMPARE(list->Selected(), 1);
    QCOMPARE(list->Count(), 3);
}

void TestListView::makeVisibleScrollsRowWhollyIntoView_data()
{
    // The same two rows: details and icons.
    mouseAndKeysReachTheOwner_data();
}

void TestListView::makeVisibleScrollsRowWhollyIntoView()
{
    QFETCH(TViewStyle, style);
    TImageList thumbnails(64, 64);
    // 64 x 64 thumbnails make 300 rows reach well past the viewport, so row 299 starts out of
    // view, as checked below.
    list->SetLargeImages(&thumbnails);
    // More rows than the thumbnail view lays out in one go.
    for (int row = 0; row < 300; ++row)
        list->Add(listItem("Snapshot" + QString::number(row) + ".jpg", {}, thumbnails.Add(filled(64, Qt::gray))));
    show(style);
    const QRect viewport = view(style)->viewport()->rect();
    QVERIFY(!viewport.contains(rowRect(style, 299)));

    list->MakeVisible(299);
    // contains is checked against the whole rectangle, so a row only partly scrolled in would
    // fail.
    QVERIFY(viewport.contains(rowRect(style, 299)));
    list->MakeVisible(0);
    QVERIFY(viewport.contains(rowRect(style, 0)));
    // Arrange lays the rows out again without moving row 0 out of view.
    list->Arrange();
    QVERIFY(viewport.contains(rowRect(style, 0)));
}

void TestListView::rightClickSelectsRowAndShowsMenu_data()
{
    mouseAndKeysReachTheOwner_data();
}

void TestListView::rightClickSelectsRowAndShowsMenu()
{
    QFETCH(TViewStyle, style);
    addRows({"a", "b", "c"});
    QMenu menu;
    menu.addAction("Open File");
    list->SetPopupMenu(&menu);
    show(style);
    list->SetSelected(0);

    QWidget *viewport = view(style)->viewport();
    const QPoint position = rowRect(style, 2).center();
    // A mouse context-menu event at row 2's centre, as the window system sends on a right click.
    QContextMenuEvent event(QContextMenuEvent::Mouse, position, viewport->mapToGlobal(position));
    QApplication::sendEvent(viewport, &event);
    // The row under the pointer becomes selected before the menu shows, replacing the earlier
    // selection of row 0.
    QCOMPARE(list->Selected(), 2);
    QTRY_VERIFY(menu.isVisible());
    // The menu opens at the pointer's global position.
    QCOMPARE(menu.pos(), viewport->mapToGlobal(position));
    menu.close();
}

void TestListView::customDrawPaintsRowRed_data()
{
    QTest::addColumn<TViewStyle>("style");
    QTest::addColumn<bool>("selected");
    QTest::newRow("details") << TViewStyle::vsReport << false;
    QTest::newRow("details, row selected") << TViewStyle::vsReport << true;
    QTest::newRow("icons") << TViewStyle::vsIcon << false;
    QTest::newRow("icons, row selected") << TViewStyle::vsIcon << true;
}

void TestListView::customDrawPaintsRowRed()
{
    QFETCH(TViewStyle, style);
    QFETCH(bool, selected);
    addRows({"Videoclip1.avi", "Videoclip2.avi", "Snapshot1.jpg"});
    QString recording = "Videoclip2.avi";
    // The callback gives the colour for a row, or an invalid QColor to paint it normally; it holds
    // recording by reference, so clearing it changes later paints.
    list->SetCustomDrawItem([&recording](const TListItem &item) {
        return item.Caption == recording ? QColor(255, 0, 0) : QColor();
    });
    show(style);
    if (selected)
        list->SetSelected(1);

    // The icon view shows one column; the details view shows all five.
    const int columns = style == TViewStyle::vsIcon ? 1 : 5;
    QImage painted = paintedViewport(view(style));
    for (int row = 0; row < list->Count(); ++row) {
        for (int column = 0; column < columns; ++column) {
            const int red = countPixels(painted, rowRect(style, row, column), isRed);
            // Row 1 needs red in every column, selected or not; more than 5 pixels allows for
            // blended text edges.
            if (row == 1)
                QVERIFY2(red > 5, qPrintable(QString("column %1 not red").arg(column)));
            else
                QCOMPARE(red, 0);
        }
    }

    recording.clear();
    // Repainting asks the callback again; with recording empty no caption matches, so no red is
    // left anywhere.
    list->Repaint();
    painted = paintedViewport(view(style));
    QCOMPARE(countPixels(painted, painted.rect(), isRed), 0);
}

void TestListView::imageIndexAddressesBothImageLists()
{
    TImageList smallImages(16, 16);
    TImageList largeImages(64, 64);
    smallImages.Add(filled(16, Qt::blue));
    largeImages.Add(filled(64, Qt::green));
    list->SetSmallImages(&smallImages);
    list->SetLargeImages(&largeImages);
    list->Add(listItem("first", {}, 0));
    list->Add(listItem("later", {}, 1));
    list->Add(listItem("none", {}, -1));

    // The current row's hover shading may tint a picture slightly.
    auto near = [](Qt::GlobalColor target) {
        return [target](const QColor &c) {
            const QColor t(target);
            // Within 40 per channel of the target: (230, 255, 20) counts as yellow.
            return qAbs(c.red() - t.red()) < 40 && qAbs(c.green() - t.green()) < 40 && qAbs(c.blue() - t.blue()) < 40;
        };
    };
    const auto isBlue = near(Qt::blue);
    const auto isGreen = near(Qt::green);
    const auto isMagenta = near(Qt::magenta);
    const auto isYellow = near(Qt::yellow);

    show(TViewStyle::vsReport);
    QTreeView *details = list->DetailsView();
    QCOMPARE(details->iconSize(), QSize(16, 16));
    // Row 0's decoration is one icon giving the small picture at 16 x 16 and the large one at 64 x
    // 64.
    const QIcon icon = details->model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>();
    QCOMPARE(icon.pixmap(details->iconSize()).size(), QSize(16, 16));
    QCOMPARE(icon.pixmap(list->IconView()->iconSize()).size(), QSize(64, 64));
    QImage painted = paintedViewport(details);
    // All 16 x 16 pixels of the small blue picture appear in row 0, and the large green picture
    // appears nowhere in the details view.
    QCOMPARE(countPixels(painted, rowRect(TViewStyle::vsReport, 0), isBlue), 16 * 16);
    QCOMPARE(countPixels(painted, painted.rect(), isGreen), 0);

    // Pictures added after the lists were attached show up on rows that point at them.
    smallImages.Add(filled(16, Qt::yellow));
    largeImages.Add(filled(64, Qt::magenta));
    // Repainted after the adds: row 1, whose index 1 had no picture when the row was added, now
    // shows the yellow one.
    painted = paintedViewport(details);
    QCOMPARE(countPixels(painted, rowRect(TViewStyle::vsReport, 1), isYellow), 16 * 16);

    show(TViewStyle::vsIcon);
    QCOMPARE(list->IconView()->iconSize(), QSize(64, 64));
    painted = paintedViewport(list->IconView());
    QCOMPARE(countPixels(painted, rowRect(TViewStyle::vsIcon, 0), isGreen), 64 * 64);
    QCOMPARE(countPixels(painted, rowRect(TViewStyle::vsIcon, 1), isMagenta), 64 * 64);
    // The icon view uses only the large list, so no small blue or yellow picture appears.
    QCOMPARE(countPixels(painted, painted.rect(), isBlue), 0);
    QCOMPARE(countPixels(painted, painted.rect(), isYellow), 0);
    // A row without a picture keeps its caption in line with the others.
    QCOMPARE(rowRect(TViewStyle::vsIcon, 2).bottom(), rowRect(TViewStyle::vsIcon, 0).bottom());
}

// Every way a row comes or goes keeps the counts those of a fresh count.
void TestListView::captionClassesCountAsRowsComeAndGo()
{
    // Class 0: names starting with "a", class 1: with "b", the rest none.
    const auto classOf = [](const QString &caption) { return caption.startsWith('a') ? 0 : caption.startsWith('b') ? 1 : -1; };
    addRows({"a1", "b1", "c1"});
    list->SetCaptionClasses(classOf, 2);
    const auto counts = [&] { return QPair<int, int>(list->ClassCount(0), list->ClassCount(1)); };
    // a1 is in class 0, b1 in class 1, and c1 in neither.
    QCOMPARE(counts(), qMakePair(1, 1));
    list->Insert(0, listItem("a2", {}));
    list->AddItems({listItem("b2", {}), listItem("b3", {}), listItem("x", {})});
    // a1 and a2 give 2; b1, b2 and b3 give 3; c1 and x count nowhere.
    QCOMPARE(counts(), qMakePair(2, 3));
    list->SetItem(1, listItem("b4", {}));  // a1 becomes b4
    list->SetSubItem(0, 1, "a caption is not a sub-item");
    // Replacing a1 with b4 moves one count from class 0 to class 1; a sub-item change leaves the
    // counts alone, since classes come from captions.
    QCOMPARE(counts(), qMakePair(1, 4));
    // Deleting a2 leaves class 0 empty; the next Delete, at Count, one past the end, removes
    // nothing.
    list->Delete(0);
    list->Delete(list->Count());
    QCOMPARE(counts(), qMakePair(0, 4));
    list->CustomSort([](const TListItem &a, const TListItem &b) { return QString::compare(b.Caption, a.Caption); });
    // Sorting moves rows but keeps the counts.
    QCOMPARE(counts(), qMakePair(0, 4));
    // Class 2 lies outside the two classes given, and -1 is no class; both count 0.
    QCOMPARE(list->ClassCount(2), 0);
    QCOMPARE(list->ClassCount(-1), 0);
    list->Clear();
    // Clear resets the counts, and rows added afterwards are counted again.
    QCOMPARE(counts(), qMakePair(0, 0));
    list->Add(listItem("a3", {}));
    QCOMPARE(counts(), qMakePair(1, 0));
}

QTEST_MAIN(TestListView)
#include "test_listview.moc"
