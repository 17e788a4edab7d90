#include "app/Unit1.h"

void TForm1::BuildFileTypeIcons() {}
void TForm1::AddShellIcon(const QString &) {}
void TForm1::AddFileTypeIcon(const QString &, int) {}
