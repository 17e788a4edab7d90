#include "app/Unit1.h"

// The schedule runner and its panel. Each handler is bound now; what it does
// arrives with the schedule.

void TForm1::ToolButton8Click() {}
void TForm1::Timer6Timer() {}
void TForm1::SpeedButton14Click() {}
void TForm1::SpeedButton15Click() {}
