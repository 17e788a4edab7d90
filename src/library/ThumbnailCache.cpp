#include "app/Unit1.h"

void TForm1::MakeThumbnail(const QString &, int &width, int &height) { width = height = 0; }
void TForm1::AddThumbnail(const QString &path)
{
    int width = 0;
    int height = 0;
    MakeThumbnail(path, width, height);
}
