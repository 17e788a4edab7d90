#pragma once

#include <QObject>
#include <QWidget>

#include <functional>

// A form with key preview: it sees each key press before its controls do. A
// key that closed the form goes no further.
class TKeyPreview : public QObject
{
public:
    using KeyDown = std::function<void(int key, Qt::KeyboardModifiers shift)>;

    // Watches the form and every control it holds now.
    TKeyPreview(QWidget *form, KeyDown onKeyDown);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_form;
    KeyDown m_onKeyDown;
};
