/*
 * Drives the file panel's list view: folding and unfolding the panel, choosing the report or icon
 * style and storing it in the config file, sorting by a clicked column, and colouring the row of
 * the file being recorded. Column clicks go through SortFileList, which sorts with CompareRows;
 * while a folder scan runs, it also records the sort, so the scan's rows are placed by it when
 * they join.
 */
#include "app/Unit1.h"

#include "library/FileSelection.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/views/ImageList.h"
#include "platform/ui/views/ListView.h"

#include <QMenu>

// Example: folding a 240-pixel panel stores 240 in Panel6->Tag and fixes the height at 30, and
// unfolding gives the panel back its 240.
void TForm1::SpeedButton1Click()
{
    const bool unfold = SpeedButton1->Down();
    SpeedButton1->SetMarkedGlyph(ImageList2->GetBitmap(unfold ? 1 : 0));
    // The panel takes its height before the list shows: the list brings its
    // current row into view as it shows, and in the 30-pixel strip that
    // would scroll the rows above it out of sight.
    if (unfold)
        Panel6->setFixedHeight(Panel6->Tag);
    for (QWidget *part : {static_cast<QWidget *>(SpeedButton10), static_cast<QWidget *>(ListView1),
                          static_cast<QWidget *>(Panel9), static_cast<QWidget *>(Panel12)})
        part->setVisible(unfold);
    if (!unfold) {
        Panel6->Tag = Panel6->height();
        Panel6->setFixedHeight(30);
    }
}

void TForm1::SpeedButton10Click()
{
    PopupMenu4->popup(QPoint(x() + SpeedButton10->x(), y() + SpeedButton10->y() + Panel6->y() + 65));
}

namespace {

void StoreViewStyle(const QString &value)
{
    IniFile config(ConfigFilePath());
    config.WriteString(QStringLiteral("Other"), QStringLiteral("ViewStyle"), value);
}

} // namespace

void TForm1::Details1Click()
{
    if (!Details1->isChecked())
        return;
    ListView1->SetViewStyle(TViewStyle::vsReport);
    StoreViewStyle(QStringLiteral("0"));
}

void TForm1::Thumbnails1Click()
{
    if (!Thumbnails1->isChecked())
        return;
    ListView1->SetViewStyle(TViewStyle::vsIcon);
    StoreViewStyle(QStringLiteral("1"));
}

// Column 4 reads the fourth sub-item, which scanned rows leave empty, so it is not sorted. The
// direction flips after the sort, so the next click on the same column sorts the other way.
void TForm1::ListView1ColumnClick(int column)
{
    if (column == 4)
        return;
    SortColumn = column;
    SortFileList();
    SortAscending[SortColumn] = !SortAscending[SortColumn];
}

void TForm1::SortFileList()
{
    // The rows of a scan still running are sorted when they join.
    if (FileListScanRunning())
        m_sortWhileScanning = RowSort{SortColumn, SortAscending[SortColumn], ListView1->Count() == 0};
    ListView1->CustomSort([this](const TListItem &item1, const TListItem &item2) {
        return ListView1Compare(item1, item2);
    });
}

int TForm1::ListView1Compare(const TListItem &item1, const TListItem &item2)
{
    return CompareRows(item1, item2, SortColumn, SortAscending[SortColumn]);
}

// A missing sub-item reads as an empty string; descending order swaps the operands instead of
// negating the result.
int TForm1::CompareRows(const TListItem &item1, const TListItem &item2, int column, bool ascending)
{
    auto text = [column](const TListItem &item) { return column == 0 ? item.Caption : item.SubItems.value(column - 1); };
    if (ascending)
        return CompareText(text(item1), text(item2));
    return CompareText(text(item2), text(item1));
}

QColor TForm1::ListView1CustomDrawItem(const TListItem &item)
{
    if (IsRecordingFile(item.Caption))
        return QColor(255, 0, 0);
    return QColor();
}
