#include "settings/SettingUnit.h"

#include "app/Unit1.h"
#include "platform/capture/TVideoGrabber.h"

#include <QComboBox>
#include <QLabel>

TSettingForm *SettingForm = nullptr;
TVideoGrabber *Grabber = nullptr;

TSettingForm::TSettingForm(QWidget *owner)
    : QDialog(owner)
{
    Grabber = Form1->VideoGrabber1;
    setWindowTitle(QStringLiteral("Settings"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setFixedSize(486, 646);
    Label7 = new QLabel(QStringLiteral("Webcam Device:"), this);
    Label7->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label7->setGeometry(40, 32, 100, 21);
    cboVideoDevices = new QComboBox(this);
    cboVideoDevices->setGeometry(144, 32, 185, 21);
}

void TSettingForm::FormCreate()
{
    FillComboBox(cboVideoDevices, Grabber->VideoDevices(), Grabber->VideoDevice());
    Form1->VideoGrabber1AudioDeviceSelected();
}

void TSettingForm::FillComboBox(QComboBox *combo, const QString &listText, int index)
{
    combo->clear();
    if (!listText.isEmpty())
        combo->addItems(listText.split(QLatin1Char('\n')));
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}
