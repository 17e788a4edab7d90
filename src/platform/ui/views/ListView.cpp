/*
 * Implements a list control that shows one table model of TListItem rows through two views, a tree
 * view for details and a list view for icons, of which a stacked layout shows one at a time. Both
 * views use the same selection model, so the selected and current row carry over when SetViewStyle
 * switches between them. The owner's callbacks give each row a text colour (DrawItemFunction), a
 * caption class whose counts the model keeps up to date (ClassifyFunction), and a sort order
 * (CompareFunction). Mouse and keyboard events of both views pass through the same ViewEvents
 * callbacks to the control's signals and popup menu.
 */
#include "platform/ui/views/ListView.h"

#include "platform/ui/views/ImageList.h"

#include <QAbstractTableModel>
#include <QContextMenuEvent>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <algorithm>
#include <numeric>
#include <utility>

namespace {

class ListModel : public QAbstractTableModel
{
public:
    // The one store of items; both views and the class counts read from it.
    QVector<TListItem> rows;
    QStringList captions;
    QPointer<TImageList> smallImages;
    QPointer<TImageList> largeImages;
    // Maps a caption to a class index; results below 0 or beyond classCounts are left uncounted.
    TListView::ClassifyFunction classOf;
    // One count per class, kept in step on every insert, replace, remove and clear;
    // SetCaptionClasses sizes it.
    std::vector<int> classCounts;

    void recount()
    {
        // Counts are zeroed even without classOf, so clearing or reclassifying never leaves stale
        // numbers.
        std::fill(classCounts.begin(), classCounts.end(), 0);
        for (const TListItem &item : std::as_const(rows))
            count(item, 1);
    }

    void count(const TListItem &item, int change)
    {
        if (!classOf)
            return;
        const int itemClass = classOf(item.Caption);
        if (itemClass >= 0 && size_t(itemClass) < classCounts.size())
            classCounts[size_t(itemClass)] += change;
    }

    void replaceRow(int row, const TListItem &item)
    {
        // The old item's class is taken off before it is overwritten, so a changed caption moves
        // its count from one class to the other.
        count(rows.at(row), -1);
        rows[row] = item;
        count(item, 1);
        rowChanged(row);
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : rows.size();
    }

    int columnCount(const QModelIndex &parent = {}) const override
    {
        // At least one column even before any caption is added, so column 0 always exists for the
        // icon view.
        return parent.isValid() ? 0 : std::max<int>(1, captions.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= rows.size())
            return {};
        const TListItem &item = rows.at(index.row());
        if (role == Qt::DisplayRole)
            return columnText(item, index.column());
        if (role == Qt::DecorationRole && index.column() == 0) {
            const QIcon icon = iconFor(item.ImageIndex);
            return icon.isNull() ? QVariant() : QVariant(icon);
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // captions.value gives an empty text for a section without a caption.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return captions.value(section);
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    }

    void addColumn(const QString &caption)
    {
        // Column 0 already exists while captions is empty, so the first caption only relabels it;
        // a second column insert would leave one column too many.
        if (captions.isEmpty()) {
            // Column 0 always exists so that the icon view has captions to show.
            captions.append(caption);
            Q_EMIT headerDataChanged(Qt::Horizontal, 0, 0);
            return;
        }
        beginInsertColumns({}, captions.size(), captions.size());
        captions.append(caption);
        endInsertColumns();
    }

    void insertRow(int row, const TListItem &item)
    {
        beginInsertRows({}, row, row);
        rows.insert(row, item);
        count(item, 1);
        endInsertRows();
    }

    void appendRows(QVector<TListItem> items)
    {
        if (items.isEmpty())
            return;
        // All items go in with one insertion notice rather than one per row, which matters for
        // thousands of rows.
        beginInsertRows({}, rows.size(), rows.size() + items.size() - 1);
        for (const TListItem &item : std::as_const(items))
            count(item, 1);
        rows.append(std::move(items));
        endInsertRows();
    }

    void removeRow(int row)
    {
        beginRemoveRows({}, row, row);
        // Counted down while the row still exists, before it is removed.
        count(rows.at(row), -1);
        rows.remove(row);
        endRemoveRows();
    }

    void clear()
    {
        beginResetModel();
        rows.clear();
        // With no rows left, this sets every class count to 0.
        recount();
        endResetModel();
    }

    void rowChanged(int row)
    {
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    }

    void imagesChanged()
    {
        // The cached icons were built from the image lists, so they are rebuilt on their next use;
        // only column 0 has icons to repaint.
        m_icons.clear();
        if (!rows.isEmpty())
            Q_EMIT dataChanged(index(0, 0), index(rows.size() - 1, 0), {Qt::DecorationRole});
    }

    void sort(const TListView::CompareFunction &compare)
    {
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        // Sorts a list of row numbers rather than the rows themselves, so the permutation is known
        // afterwards and persistent indexes can follow their rows.
        QVector<int> order(rows.size());
        std::iota(order.begin(), order.end(), 0);
        // Stable, so rows the owner's comparison rates equal keep their order.
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return compare(rows.at(a), rows.at(b)) < 0; });
        applyOrder(order);
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

private:
    // Icons by image index, built once from both lists and kept until imagesChanged clears them.
    mutable QHash<int, QIcon> m_icons;

    static QString columnText(const TListItem &item, int column)
    {
        return column == 0 ? item.Caption : item.SubItems.value(column - 1);
    }

    // One icon carries the row's picture of both lists; each view picks the one
    // of its own icon size. A row without a picture keeps the room of one, so
    // that captions stay in line.
    QIcon iconFor(int imageIndex) const
    {
        // With neither list set, rows have no icon at all.
        if (!smallImages && !largeImages)
            return {};
        auto cached = m_icons.constFind(imageIndex);
        if (cached != m_icons.constEnd())
            return *cached;
        QIcon icon;
        addPicture(icon, smallImages, imageIndex);
        addPicture(icon, largeImages, imageIndex);
        m_icons.insert(imageIndex, icon);
        return icon;
    }

    // A list without a picture at the index gives an empty space of its size
    // rather than the other list's picture scaled.
    static void addPicture(QIcon &icon, const TImageList *images, int imageIndex)
    {
        if (!images)
            return;
        QPixmap picture = images->GetBitmap(imageIndex);
        if (picture.isNull()) {
            // A transparent pixmap of the list's own size fills the gap.
            picture = QPixmap(images->Width(), images->Height());
            picture.fill(Qt::transparent);
        }
        icon.addPixmap(picture);
    }

    void applyOrder(const QVector<int> &order)
    {
        QVector<TListItem> sorted;
        sorted.reserve(rows.size());
        // The inverse of order: for order [2, 0, 1], old row 2 becomes row 0, so newRowOf is [1,
        // 2, 0].
        QVector<int> newRowOf(rows.size());
        for (int newRow = 0; newRow < order.size(); ++newRow) {
            sorted.append(rows.at(order.at(newRow)));
            newRowOf[order.at(newRow)] = newRow;
        }
        rows = std::move(sorted);
        // Persistent indexes such as the current and selected rows are moved to their rows' new
        // places, so the selection follows its item through the sort.
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex &index : before)
            after.append(index.isValid() ? this->index(newRowOf.at(index.row()), index.column()) : index);
        changePersistentIndexList(before, after);
    }
};

// A line break shown as a mark, so that a text stays whole on one line.
QString OnOneLine(QString text)
{
    // "\r\n" is tried first so that it gives one mark, not two.
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|[\\n\\r\\x{2028}\\x{2029}]"));
    return text.replace(lineBreak, QStringLiteral("\u21B5"));
}

enum class Lines { AsGiven, One };

// Text colour per row, asked of the owner right before the row is painted;
// in the details view each text on one line.
class ItemDelegate : public QStyledItemDelegate
{
public:
    ItemDelegate(const ListModel &model, Lines lines) : m_model(model), m_lines(lines) {}

    // Set on both delegates together by SetCustomDrawItem; an invalid colour from it leaves the
    // palette's own.
    TListView::DrawItemFunction draw;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem coloured = option;
        const QColor colour = textColour(index);
        if (colour.isValid()) {
            // HighlightedText is set too, so a selected row keeps the owner's colour.
            coloured.palette.setColor(QPalette::Text, colour);
            coloured.palette.setColor(QPalette::HighlightedText, colour);
        }
        QStyledItemDelegate::paint(painter, coloured, index);
    }

    // The texts as the rows hold them: the toolkit's own display text has
    // each "\n" turned into a line separator already, which would split a
    // "\r\n" into two breaks.
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        if (m_lines == Lines::One)
            return OnOneLine(value.toString());
        return QStyledItemDelegate::displayText(value, locale);
    }

private:
    // A reference into the same Private that holds this delegate, so it lives exactly as long as
    // the model.
    const ListModel &m_model;
    const Lines m_lines;

    QColor textColour(const QModelIndex &index) const
    {
        // A row beyond the model's rows, or no callback, gives no colour.
        if (!draw || index.row() >= m_model.rows.size())
            return {};
        return draw(m_model.rows.at(index.row()));
    }
};

// Callbacks shared by both views; they are called without a check for emptiness, so the TListView
// constructor assigns all four before it creates the views.
struct ViewEvents
{
    std::function<void()> click;
    std::function<void()> doubleClick;
    std::function<void(int, Qt::KeyboardModifiers)> keyDown;
    std::function<void(const QModelIndex &, const QPoint &)> contextMenu;
};

// Either view of the list, reporting the mouse and keyboard the way the list's
// owner expects: a click after the view has updated the selection, one click
// and one double click for a double click, each key before the view moves.
template <class View>
class ReportingView : public View
{
public:
    explicit ReportingView(const ViewEvents &events) : m_events(events) {}

    void relayout()
    {
        // Scheduled and then executed at once, so the layout is finished when the call returns
        // instead of on a later pass of the event loop.
        this->scheduleDelayedItemsLayout();
        this->executeDelayedItemsLayout();
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The base handles the release first, so the owner sees a click only after the selection
        // has moved.
        View::mouseReleaseEvent(event);
        // A double click arrives as press, release, double click, release; the flag set by the
        // double click swallows that last release, which gives exactly one click and one double
        // click.
        const bool endsDoubleClick = std::exchange(m_releaseEndsDoubleClick, false);
        if (event->button() == Qt::LeftButton && !endsDoubleClick)
            m_events.click();
    }

    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        View::mouseDoubleClickEvent(event);
        if (event->button() == Qt::LeftButton) {
            m_releaseEndsDoubleClick = true;
            m_events.doubleClick();
        }
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Reported before the base handles the key, so the owner sees it while the current row is
        // still the old one.
        m_events.keyDown(event->key(), event->modifiers());
        View::keyPressEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent *event) override
    {
        // From the mouse the row under the pointer counts, which is invalid over empty space; from
        // the keyboard the current row does.
        const QModelIndex index = event->reason() == QContextMenuEvent::Mouse
                                      ? this->indexAt(event->pos())
                                      : this->currentIndex();
        m_events.contextMenu(index, event->globalPos());
    }

private:
    // Refers to Private::events, which outlives both views.
    const ViewEvents &m_events;
    bool m_releaseEndsDoubleClick = false;
};

} // namespace

struct TListView::Private
{
    // The model is declared before the delegates and the selection, so it already exists when they
    // take it in their constructors.
    Private() : detailsDelegate(model, Lines::One), iconsDelegate(model, Lines::AsGiven), selection(&model) {}

    ListModel model;
    // The details view keeps each row to one line; the icon view wraps a
    // caption under its picture.
    ItemDelegate detailsDelegate;
    ItemDelegate iconsDelegate;
    // Shared by both views; attach swaps it in for each view's own selection model.
    QItemSelectionModel selection;
    ViewEvents events;
    ReportingView<QTreeView> *details = nullptr;
    ReportingView<QListView> *icons = nullptr;
    QStackedLayout *stack = nullptr;
    // Guarded, so a menu deleted elsewhere is simply not shown.
    QPointer<QMenu> popupMenu;
    // Kept to cut the link to a list that is replaced by another.
    QMetaObject::Connection smallImagesChanged;
    QMetaObject::Connection largeImagesChanged;

    QModelIndex rowIndex(int row) const { return model.index(row, 0); }
    QAbstractItemView *shownView() const
    {
        // Whichever view the stack currently shows; details when it is not the icon view.
        return stack->currentWidget() == icons ? static_cast<QAbstractItemView *>(icons)
                                               : static_cast<QAbstractItemView *>(details);
    }
    bool validRow(int row) const { return row >= 0 && row < model.rows.size(); }

    // For a row the batches have not reached yet.
    void layOutEveryThumbnail()
    {
        // A single pass lays out every item at once; batched layout is restored afterwards for
        // later changes.
        icons->setLayoutMode(QListView::SinglePass);
        icons->relayout();
        icons->setLayoutMode(QListView::Batched);
    }

    void attach(QAbstractItemView *view, ItemDelegate *delegate)
    {
        view->setModel(&model);
        // setSelectionModel does not delete the view's own selection model, so it is deleted here
        // once it has been replaced.
        QItemSelectionModel *ownSelection = view->selectionModel();
        view->setSelectionModel(&selection);
        delete ownSelection;
        view->setItemDelegate(delegate);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setDragEnabled(false);
    }

    void setupDetails()
    {
        attach(details, &detailsDelegate);
        details->setRootIsDecorated(false);
        details->setItemsExpandable(false);
        details->setUniformRowHeights(true);
        details->setAllColumnsShowFocus(true);
        // Clicking a header only emits ColumnClick; the order comes from CustomSort alone.
        details->setSortingEnabled(false);
        details->setIconSize(QSize(16, 16));
        QHeaderView *header = details->header();
        header->setSectionsClickable(true);
        header->setSectionsMovable(false);
        header->setStretchLastSection(false);
        header->setSortIndicatorShown(false);
    }

    void setupIcons()
    {
        attach(icons, &iconsDelegate);
        icons->setViewMode(QListView::IconMode);
        icons->setMovement(QListView::Static);
        icons->setResizeMode(QListView::Adjust);
        icons->setFlow(QListView::LeftToRight);
        icons->setWrapping(true);
        // Thousands of thumbnails: the first ones show at once, the rest are
        // laid out a batch at a time while the event loop goes on.
        icons->setLayoutMode(QListView::Batched);
        icons->setWordWrap(true);
        icons->setModelColumn(0);
        setLargeIconSize(QSize(64, 64));
    }

    void setLargeIconSize(const QSize &size)
    {
        icons->setIconSize(size);
        // Room for the picture plus two lines of caption: a 64x64 icon with a line spacing of 16
        // gets a 100x108 cell.
        const int lineHeight = icons->fontMetrics().lineSpacing();
        icons->setGridSize(QSize(size.width() + 36, size.height() + 2 * lineHeight + 12));
    }

    void selectRow(int row)
    {
        if (validRow(row))
            selection.setCurrentIndex(rowIndex(row), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        else
            selection.clearSelection();
    }

    void showPopupMenu(const QModelIndex &index, const QPoint &globalPosition)
    {
        // A right click on a row selects it first, so the menu acts on that row; a click on empty
        // space leaves the selection as it is.
        if (index.isValid())
            selectRow(index.row());
        if (popupMenu)
            popupMenu->popup(globalPosition);
    }

    QMetaObject::Connection watchImages(TImageList *images, QObject *context)
    {
        if (!images)
            return {};
        // The connection ends along with the context object; a null list gives an empty
        // connection, which disconnect later ignores.
        return QObject::connect(images, &TImageList::Changed, context, [this] { model.imagesChanged(); });
    }
};

TListView::TListView(QWidget *parent) : QWidget(parent), d(std::make_unique<Private>())
{
    // The callbacks are set first because the views take a reference to events when they are
    // created.
    d->events.click = [this] { Q_EMIT Click(); };
    d->events.doubleClick = [this] { Q_EMIT DblClick(); };
    d->events.keyDown = [this](int key, Qt::KeyboardModifiers modifiers) { Q_EMIT KeyDown(key, modifiers); };
    d->events.contextMenu = [this](const QModelIndex &index, const QPoint &position) {
        d->showPopupMenu(index, position);
    };

    d->details = new ReportingView<QTreeView>(d->events);
    d->icons = new ReportingView<QListView>(d->events);
    d->setupDetails();
    d->setupIcons();
    // Emits the clicked column's number; sorting is left to the owner.
    connect(d->details->header(), &QHeaderView::sectionClicked, this, &TListView::ColumnClick);

    d->stack = new QStackedLayout(this);
    d->stack->setContentsMargins(0, 0, 0, 0);
    d->stack->addWidget(d->icons);
    d->stack->addWidget(d->details);
    // The details view is shown first.
    SetViewStyle(TViewStyle::vsReport);
}

TListView::~TListView()
{
    // The views go before the model and the selection they show.
    delete d->details;
    // Left to the QWidget base, the child views would be deleted only after d, and with it the
    // model and the selection, had already been destroyed.
    delete d->icons;
}

void TListView::AddColumn(const QString &caption, int width)
{
    d->model.addColumn(caption);
    // The new caption is always the last column.
    SetColumnWidth(d->model.captions.size() - 1, width);
}

int TListView::ColumnCount() const
{
    return d->model.captions.size();
}

QString TListView::ColumnCaption(int column) const
{
    return d->model.captions.value(column);
}

int TListView::ColumnWidth(int column) const
{
    // A hidden column, or a column that does not exist, reports width 0.
    if (column < 0 || column >= ColumnCount() || d->details->isColumnHidden(column))
        return 0;
    return d->details->columnWidth(column);
}

void TListView::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= ColumnCount())
        return;
    // A column of no width is hidden; its texts stay in the rows.
    d->details->setColumnHidden(column, width <= 0);
    if (width > 0)
        d->details->setColumnWidth(column, width);
}

TViewStyle TListView::ViewStyle() const
{
    return d->stack->currentWidget() == d->icons ? TViewStyle::vsIcon : TViewStyle::vsReport;
}

void TListView::SetViewStyle(TViewStyle style)
{
    QAbstractItemView *shown = style == TViewStyle::vsIcon ? static_cast<QAbstractItemView *>(d->icons)
                                                           : static_cast<QAbstractItemView *>(d->details);
    // Focus held by the control or by the view it replaces passes to the view that is now shown.
    const bool hadFocus = hasFocus() || (d->stack->currentWidget() && d->stack->currentWidget()->hasFocus());
    d->stack->setCurrentWidget(shown);
    // Focusing the control itself now focuses the view that is shown.
    setFocusProxy(shown);
    if (hadFocus)
        shown->setFocus();
    // Only the shown view scrolls in MakeVisible, so the newly shown one is brought to the current
    // row here.
    if (d->selection.currentIndex().isValid())
        shown->scrollTo(d->selection.currentIndex());
}

void TListView::SetSmallImages(TImageList *images)
{
    // Stops the old list's Changed signal from clearing the icon cache once that list is no longer
    // in use.
    disconnect(d->smallImagesChanged);
    d->model.smallImages = images;
    d->smallImagesChanged = d->watchImages(images, this);
    // Without a list, the details view falls back to 16x16 icons.
    d->details->setIconSize(images ? QSize(images->Width(), images->Height()) : QSize(16, 16));
    d->model.imagesChanged();
}

void TListView::SetLargeImages(TImageList *images)
{
    disconnect(d->largeImagesChanged);
    d->model.largeImages = images;
    d->largeImagesChanged = d->watchImages(images, this);
    // Without a list, the icon view falls back to 64x64 and its grid is resized to match.
    d->setLargeIconSize(images ? QSize(images->Width(), images->Height()) : QSize(64, 64));
    d->model.imagesChanged();
}

void TListView::SetPopupMenu(QMenu *menu)
{
    d->popupMenu = menu;
}

int TListView::Count() const
{
    return d->model.rows.size();
}

const TListItem &TListView::Item(int row) const
{
    // Rows out of range give a shared empty item instead of failing.
    static const TListItem none;
    return d->validRow(row) ? d->model.rows.at(row) : none;
}

int TListView::Add(const TListItem &item)
{
    const int row = Count();
    d->model.insertRow(row, item);
    return row;
}

void TListView::AddItems(QVector<TListItem> items)
{
    d->model.appendRows(std::move(items));
}

void TListView::Insert(int row, const TListItem &item)
{
    // Out-of-range positions are clamped: with 5 rows, -3 inserts at 0 and 100 appends at 5.
    d->model.insertRow(std::clamp(row, 0, Count()), item);
}

void TListView::SetItem(int row, const TListItem &item)
{
    if (d->validRow(row))
        d->model.replaceRow(row, item);
}

void TListView::SetSubItem(int row, int subItem, const QString &text)
{
    if (!d->validRow(row) || subItem < 0)
        return;
    QStringList &subItems = d->model.rows[row].SubItems;
    // Missing sub-items are padded with empty texts: setting sub-item 3 on a row with one adds
    // three before the text goes in.
    while (subItems.size() <= subItem)
        subItems.append(QString());
    subItems[subItem] = text;
    d->model.rowChanged(row);
}

void TListView::Delete(int row)
{
    if (d->validRow(row))
        d->model.removeRow(row);
}

void TListView::Clear()
{
    d->model.clear();
}

void TListView::SetCaptionClasses(ClassifyFunction classOf, int classes)
{
    // The counts are rebuilt from every row, so they are right at once for the rows already in the
    // list.
    d->model.classOf = std::move(classOf);
    // A negative class count leaves no classes, and ClassCount then gives 0 for each.
    d->model.classCounts.assign(size_t(std::max(classes, 0)), 0);
    d->model.recount();
}

int TListView::ClassCount(int captionClass) const
{
    const std::vector<int> &counts = d->model.classCounts;
    return captionClass >= 0 && size_t(captionClass) < counts.size() ? counts[size_t(captionClass)] : 0;
}

int TListView::Selected() const
{
    const QModelIndexList selected = d->selection.selectedIndexes();
    // With whole-row selection each column of the row is selected, so the first index names the
    // row.
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TListView::SetSelected(int row)
{
    d->selectRow(row);
}

void TListView::MakeVisible(int row)
{
    // The other view lays all its rows out to scroll; it is scrolled to the
    // current row when it is switched to.
    if (!d->validRow(row))
        return;
    const QModelIndex index = d->rowIndex(row);
    // With batched layout, a row the batches have not reached has no position yet, so its invalid
    // rectangle triggers a full layout before scrolling.
    if (d->shownView() == d->icons && !d->icons->visualRect(index).isValid())
        d->layOutEveryThumbnail();
    d->shownView()->scrollTo(index);
}

void TListView::Arrange()
{
    // Only the icon view is laid out again; the details view needs no arranging.
    if (ViewStyle() == TViewStyle::vsIcon)
        d->icons->relayout();
}

void TListView::Repaint()
{
    // Both views repaint, so the hidden one is also current when it is switched to.
    d->details->viewport()->update();
    d->icons->viewport()->update();
}

void TListView::CustomSort(const CompareFunction &compare)
{
    // An empty comparison leaves the order unchanged.
    if (compare)
        d->model.sort(compare);
}

void TListView::SetCustomDrawItem(DrawItemFunction draw)
{
    // Both delegates get the callback so the colours match in both views.
    d->detailsDelegate.draw = draw;
    d->iconsDelegate.draw = std::move(draw);
    Repaint();
}

QTreeView *TListView::DetailsView() const
{
    // Gives access to the details view itself for settings this control does not offer.
    return d->details;
}

QListView *TListView::IconView() const
{
    return d->icons;
}
