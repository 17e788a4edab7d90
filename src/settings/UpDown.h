#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// Two arrow buttons attached to an edit box: each click steps the number the
// box shows within Min..Max (no wrapping) and writes it into the box. The arrow
// keys in the box do the same. The position is the box's number.
class TUpDown : public QWidget
{
    Q_OBJECT

public:
    TUpDown(QWidget *parent, QLineEdit *associate, int minimum, int maximum);

    int Position() const;
    void SetPosition(int position);
    void Step(int by);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_associate;
    QToolButton *m_up;
    QToolButton *m_down;
    int m_minimum;
    int m_maximum;
    int m_position;
};
