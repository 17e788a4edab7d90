#include "app/Unit1.h"

#include "library/filelist/FileTypes.h"
#include "platform/ui/views/ImageList.h"

#include <QFile>
#include <QTemporaryDir>

void TForm1::BuildFileTypeIcons()
{
    // The probes live in a private folder of their own, so no file of the
    // user's can be replaced or deleted by this.
    const QTemporaryDir probes;
    for (const QString &name : FileTypeProbeNames()) {
        if (!probes.isValid()) {
            // The icon is found by the name's extension alone.
            AddShellIcon(name);
            continue;
        }
        const QString path = probes.filePath(name);
        QFile(path).open(QIODevice::WriteOnly);
        AddShellIcon(path);
        QFile::remove(path);
    }
}

void TForm1::AddShellIcon(const QString &path)
{
    ImageList7->Add(FileTypeIconPicture(path, QSize(ImageList7->Width(), ImageList7->Height())));
}

void TForm1::AddFileTypeIcon(const QString &path, int)
{
    const int index = FileTypeIconIndex(path);
    if (index < 0)
        return;
    // The theme's icons are looked up when the first row needs one.
    if (ImageList7->Count() == 0)
        BuildFileTypeIcons();
    const QSize size(ImageList3->Width(), ImageList3->Height());
    const QPixmap icon = ImageList7->GetBitmap(index);
    // Icons of the list's size are already on white and shared, not copied.
    ImageList3->Add(icon.size() == size ? icon : OnWhite(icon, size));
}
