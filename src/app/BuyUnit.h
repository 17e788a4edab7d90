/*
 * Declares a dialog with a scrolling picture, four labels in a group and one button, plus click
 * and key handlers, reached through one global pointer.
 */
#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;

// The About box.
class TBuyForm : public QDialog
{
    Q_OBJECT

public:
    explicit TBuyForm(QWidget *owner = nullptr);

    QScrollArea *ScrollBox1;
    QLabel *Image1;
    QGroupBox *GroupBox1;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *Label4;
    QPushButton *Button1;

    void Button1Click();
    void FormKeyDown(int key, Qt::KeyboardModifiers shift);
};

extern TBuyForm *BuyForm;
