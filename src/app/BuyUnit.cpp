/*
 * Builds the About dialog with fixed geometry. On the left is a white area without scroll bars
 * that shows the picture named about; on the right, a group box stacks four lines of text, the
 * first of them a bold title; an OK button sits below. The OK button and the Escape key both close
 * the dialog, and keys reach FormKeyDown through the lambda given to TKeyPreview.
 */
#include "app/BuyUnit.h"

#include "platform/ui/Controls.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Pictures.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// Starts null; nothing in this file sets it.
TBuyForm *BuyForm = nullptr;

TBuyForm::TBuyForm(QWidget *owner)
    : QDialog(owner)
{
    SetUpDialog(this, QStringLiteral("About Pelorin"), QSize(388, 273));

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setGeometry(12, 12, 163, 209);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->setStyleSheet(QStringLiteral("background: white"));
    // A picture box is no tab stop: the focus opens on OK.
    ScrollBox1->setFocusPolicy(Qt::NoFocus);
    Image1 = new QLabel;
    Image1->setPixmap(Picture(QStringLiteral("about")));
    Image1->setAlignment(Qt::AlignCenter);
    ScrollBox1->setWidget(Image1);
    // With widgetResizable set, the label fills the whole area, so AlignCenter centres the picture
    // in it.
    ScrollBox1->setWidgetResizable(true);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setGeometry(188, 12, 188, 209);
    auto *lines = new QVBoxLayout(GroupBox1);
    Label1 = new QLabel(QStringLiteral("Pelorin"), GroupBox1);
    QFont title = Label1->font();
    title.setBold(true);
    Label1->setFont(title);
    Label2 = new QLabel(QStringLiteral("Version 4.1"), GroupBox1);
    Label3 = new QLabel(QStringLiteral("Copyright (C) 2003-2026"), GroupBox1);
    Label4 = new QLabel(QStringLiteral("Quenvar Software"), GroupBox1);
    for (QLabel *line : {Label1, Label2, Label3, Label4})
        lines->addWidget(line);
    // The stretch keeps the lines packed at the top of the group box.
    lines->addStretch(1);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setGeometry(156, 236, 75, 25);
    connect(Button1, &QPushButton::clicked, this, &TBuyForm::Button1Click);

    new TKeyPreview(this, [this](int key, Qt::KeyboardModifiers shift) { FormKeyDown(key, shift); });
}

void TBuyForm::Button1Click()
{
    close();
}

void TBuyForm::FormKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Escape)
        close();
}
