#include "app/Unit1.h"

#include "library/filelist/Thumbnails.h"
#include "platform/ui/views/ImageList.h"

#include <QFileInfo>
#include <QLabel>

void TForm1::MakeThumbnail(const QString &path, int &width, int &height)
{
    width = 0;
    height = 0;
    const QSize box(ImageList4->Width(), ImageList4->Height());
    const std::optional<Thumbnail> thumbnail =
        QFileInfo(path).isFile() ? MakeThumbnailPicture(path, box, ThumbnailWindowColour()) : std::nullopt;
    if (thumbnail) {
        width = thumbnail->sourceSize.width();
        height = thumbnail->sourceSize.height();
    }
    if (!thumbnail || thumbnail->picture.isNull()) {
        ImageList4->Add(Unknow->pixmap());
        return;
    }
    // A cache that cannot be written only costs the next start a decode; the
    // thumbnail is still appended so that both image lists stay in step.
    StoreThumbnail(SaveFolder, path, thumbnail->picture);
    ImageList4->Add(QPixmap::fromImage(thumbnail->picture));
}

void TForm1::AddThumbnail(const QString &path)
{
    int width = 0;
    int height = 0;
    MakeThumbnail(path, width, height);
}
