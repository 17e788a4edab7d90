/*
 * Helpers shared by the capture commands. Button and menu icons are set from an image list, and
 * the image index is kept as a property so it can be read back. Other helpers pick free numbered
 * file names in the save folder and put new files' rows at the top of the file list.
 */
#include "app/CommandSupport.h"

#include "app/Unit1.h"

#include "platform/ui/views/ImageList.h"
#include "platform/ui/views/ListView.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QToolButton>

namespace {

// The property name under which both overloads store the index and from which ControlImage reads
// it.
constexpr char kImageIndexProperty[] = "ImageIndex";

} // namespace

void SetControlImage(QToolButton *button, const TImageList *images, int index)
{
    button->setIcon(images->GetIcon(index));
    button->setProperty(kImageIndexProperty, index);
}

void SetControlImage(QAction *item, const TImageList *images, int index)
{
    item->setIcon(images->GetIcon(index));
    item->setProperty(kImageIndexProperty, index);
}

int ControlImage(const QObject *control)
{
    const QVariant index = control->property(kImageIndexProperty);
    return index.isValid() ? index.toInt() : -1;
}

void MakeSaveFolder()
{
    if (!QFileInfo(SaveFolder).isDir())
        QDir().mkdir(SaveFolder);
}

bool NameTaken(const QString &path)
{
    const QFileInfo entry(path);
    return entry.isSymLink() || (entry.exists() && !entry.isDir());
}

QString NextFreeName(const QString &stem, const QString &extension, std::int32_t &counter)
{
    const auto name = [&](std::int32_t number) {
        return SaveFolder + QLatin1Char('/') + stem + QString::number(number) + extension;
    };
    std::int32_t number = counter;
    while (NameTaken(name(number)))
        ++number;
    // Example: with counter 1 and Videoclip1 taken, number 2 is returned and the counter becomes
    // 3. When number 1 was free, the counter stays at 1.
    if (number != counter)
        counter = number + 1;
    return name(number);
}

void InsertNewFileRow(TListView &list, const TListItem &row)
{
    // Walks from the end so that a deletion never shifts a row not yet compared.
    for (int old = list.Count() - 1; old >= 0; --old)
        if (list.Item(old).Caption == row.Caption)
            list.Delete(old);
    list.Insert(0, row);
}
