#pragma once

#include <QDialog>

class TVideoGrabber;

// The recorder settings dialog.
class TSettingForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSettingForm(QWidget *owner = nullptr);
    void FormCreate();
};

extern TSettingForm *SettingForm;
// The main window's capture component, taken when the dialog is made.
extern TVideoGrabber *Grabber;
