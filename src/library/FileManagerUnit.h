#pragma once

#include <QDialog>

// The file-list host window: an empty window that lives for the whole run.
class TFileManagerForm : public QDialog
{
    Q_OBJECT

public:
    explicit TFileManagerForm(QWidget *owner = nullptr);
};

extern TFileManagerForm *FileManagerForm;
