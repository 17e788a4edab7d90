#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class TVideoGrabber;

// The recorder settings dialog.
class TSettingForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSettingForm(QWidget *owner = nullptr);
    void FormCreate();

    // Sets the items from a newline-separated list and, when there is one,
    // selects index (an index outside the list leaves no selection).
    void FillComboBox(QComboBox *combo, const QString &listText, int index);

    QLabel *Label7;
    QComboBox *cboVideoDevices;
};

extern TSettingForm *SettingForm;
// The main window's capture component, taken when the dialog is made.
extern TVideoGrabber *Grabber;
