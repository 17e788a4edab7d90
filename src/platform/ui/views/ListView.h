#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QMenu;
class QTreeView;
class QListView;
class TImageList;

// One row: caption, sub-item texts, and one image index that addresses both
// the small and the large image list.
struct TListItem
{
    QString Caption;
    QStringList SubItems;
    int ImageIndex = -1;
};

enum class TViewStyle { vsIcon, vsReport };

// A list control with a details view (columns, small icons) and an icon view
// (large images, caption underneath) over one set of rows. Rows keep the order
// in which they were added until CustomSort is asked for.
class TListView : public QWidget
{
    Q_OBJECT

public:
    explicit TListView(QWidget *parent = nullptr);
    ~TListView() override;

    // Columns (column 0 shows the caption, column n sub-item n-1).
    void AddColumn(const QString &caption, int width);
    int ColumnCount() const;
    QString ColumnCaption(int column) const;
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);

    TViewStyle ViewStyle() const;
    void SetViewStyle(TViewStyle style);

    void SetSmallImages(TImageList *images);
    void SetLargeImages(TImageList *images);
    // Shown on a right click in either view.
    void SetPopupMenu(QMenu *menu);

    // Rows.
    int Count() const;
    const TListItem &Item(int row) const;
    int Add(const TListItem &item);
    // The items appended in order, as one change for the views.
    void AddItems(QVector<TListItem> items);
    void Insert(int row, const TListItem &item);
    void SetItem(int row, const TListItem &item);
    void SetSubItem(int row, int subItem, const QString &text);
    void Delete(int row);
    void Clear();

    // Rows counted by the class classOf gives their caption (a negative class
    // counts nowhere), kept up as rows come and go.
    using ClassifyFunction = std::function<int(const QString &caption)>;
    void SetCaptionClasses(ClassifyFunction classOf, int classes);
    int ClassCount(int captionClass) const;

    // Selected row, -1 for none. One row at a time.
    int Selected() const;
    // Also makes the row the focused one.
    void SetSelected(int row);
    // Scrolls the row wholly into view.
    void MakeVisible(int row);
    // Lays the icon view out again.
    void Arrange();
    // Paints every row again, asking the custom draw function anew.
    void Repaint();

    // compare(a, b) < 0 puts a first. Rows that compare equal keep their order.
    using CompareFunction = std::function<int(const TListItem &, const TListItem &)>;
    void CustomSort(const CompareFunction &compare);

    // Asked before each row is painted; an invalid colour keeps the list's own.
    using DrawItemFunction = std::function<QColor(const TListItem &)>;
    void SetCustomDrawItem(DrawItemFunction draw);

    // The two views, for tests and focus handling.
    QTreeView *DetailsView() const;
    QListView *IconView() const;

Q_SIGNALS:
    void Click();
    void DblClick();
    void KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void ColumnClick(int column);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
