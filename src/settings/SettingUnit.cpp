#include "settings/SettingUnit.h"

#include "app/Unit1.h"

TSettingForm *SettingForm = nullptr;
TVideoGrabber *Grabber = nullptr;

TSettingForm::TSettingForm(QWidget *owner)
    : QDialog(owner)
{
    Grabber = Form1->VideoGrabber1;
    setWindowTitle(QStringLiteral("Settings"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setFixedSize(486, 646);
}

void TSettingForm::FormCreate()
{
    Form1->VideoGrabber1AudioDeviceSelected();
}
