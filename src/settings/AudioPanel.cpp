#include "app/Unit1.h"

// The audio input panel and the audio device sync. Each handler is bound now;
// what it does arrives with the audio settings.

void TForm1::VideoGrabber1AudioDeviceSelected()
{
    if (!MainFormShown)
        return;
}

void TForm1::Timer4Timer() {}
void TForm1::TrackBar1Change() {}
void TForm1::CheckBox1Click() {}
void TForm1::SpeedButton11Click() {}
void TForm1::SpeedButton12Click() {}
void TForm1::SpeedButton13Click() {}
