#include "app/Unit1.h"

// Commands on the listed files and the save folder. Each handler is bound now;
// what it does arrives with the file commands.

void TForm1::ListView1Click() {}
void TForm1::ListView1KeyDown(int, Qt::KeyboardModifiers) {}
void TForm1::SpeedButton8Click() {}
void TForm1::SpeedButton9Click() {}
void TForm1::Openwith1Click() {}
void TForm1::OpenFolder1Click() {}
void TForm1::SpeedButton2Click() {}
void TForm1::SpeedButton3Click() {}
void TForm1::SpeedButton5Click() {}
void TForm1::SpeedButton4Click() {}
void TForm1::SpeedButton6Click() {}
void TForm1::SpeedButton7Click() {}
void TForm1::SaveDialog2TypeChange() {}
void TForm1::SdButton1Click() {}
void TForm1::SdButton2Click() {}
