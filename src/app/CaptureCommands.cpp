#include "app/Unit1.h"

// Connect, recording and snapshot commands. Each handler is bound now; what it
// does arrives with the capture commands.

void TForm1::ToolButton1Click() {}
void TForm1::ToolButton4Click() {}
void TForm1::ToolButton13Click() {}
void TForm1::ToolButton9Click() {}
void TForm1::ToolButton3Click() {}
void TForm1::Settings1Click() {}
void TForm1::Adjust1Click() {}
void TForm1::Size1Click() {}
void TForm1::Timer2Timer() {}
void TForm1::Timer5Timer() {}
void TForm1::VideoGrabber1DeviceLost() {}
