/*
 * Implements the arrow control entirely through the attached box's text: Step reads the box's
 * number, adds the step and has SetPosition clamp it and write it back. Button clicks and the
 * box's Up and Down keys all lead to Step.
 */
#include "settings/UpDown.h"

#include "platform/ui/sysutils/SysUtils.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TUpDown::TUpDown(QWidget *parent, QLineEdit *associate, int minimum, int maximum)
    : QWidget(parent), m_associate(associate), m_minimum(minimum), m_maximum(maximum), m_position(minimum)
{
    auto *arrows = new QVBoxLayout(this);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    m_up = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_down = new QToolButton(this);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton *arrow : {m_up, m_down}) {
        // NoFocus keeps the keyboard focus in the box when an arrow is clicked; auto-repeat steps
        // again while an arrow is held.
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setAutoRepeat(true);
        arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        arrows->addWidget(arrow);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { Step(-1); });
    m_associate->installEventFilter(this);
}

int TUpDown::Position() const
{
    // Text that is not a number falls back to the last position written.
    return StrToIntDef(m_associate->text(), m_position);
}

void TUpDown::SetPosition(int position)
{
    // With the range 0..100, setting 105 writes 100 and setting -3 writes 0.
    m_position = std::clamp(position, m_minimum, m_maximum);
    m_associate->setText(QString::number(m_position));
}

void TUpDown::Step(int by)
{
    SetPosition(Position() + by);
}

bool TUpDown::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_associate && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            // Consumed, so the box never receives the arrow key itself.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
