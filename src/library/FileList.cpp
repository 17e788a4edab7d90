#include "app/Unit1.h"

void TForm1::RefreshFileList(bool) {}
void TForm1::ReloadFileList() { RefreshFileList(false); }
QString TForm1::FormatSeconds(int) { return QString(); }
void TForm1::UpdateFileCounts() {}
