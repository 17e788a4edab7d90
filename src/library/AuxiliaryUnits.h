#pragma once

#include <QDialog>

// Windows of the file library that are created at start and never shown.

class TOutputForm : public QDialog
{
    Q_OBJECT

public:
    explicit TOutputForm(QWidget *owner = nullptr);
};

class TOpenForm : public QDialog
{
    Q_OBJECT

public:
    explicit TOpenForm(QWidget *owner = nullptr);
};

class TRenameForm : public QDialog
{
    Q_OBJECT

public:
    explicit TRenameForm(QWidget *owner = nullptr);
};

extern TOutputForm *OutputForm;
extern TOpenForm *OpenForm;
extern TRenameForm *RenameForm;
