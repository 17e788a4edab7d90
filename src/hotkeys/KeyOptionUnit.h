#pragma once

#include <QDialog>

// The keyboard options dialog.
class TKeyOptionForm : public QDialog
{
    Q_OBJECT

public:
    explicit TKeyOptionForm(QWidget *owner = nullptr);
};

extern TKeyOptionForm *KeyOptionForm;
