#include "app/Unit1.h"

// The hidden strip buttons of the file panel take no focus and are never
// shown, so their handlers never run.

void TForm1::SdButton1Click() {}
void TForm1::SdButton2Click() {}
