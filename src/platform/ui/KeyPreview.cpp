/*
 * Watches the form and each child it holds at construction, so every key press reaches the
 * callback first; children added later are not watched.
 */
#include "platform/ui/KeyPreview.h"

#include <QKeyEvent>

TKeyPreview::TKeyPreview(QWidget *form, KeyDown onKeyDown)
    : QObject(form), m_form(form), m_onKeyDown(std::move(onKeyDown))
{
    for (QWidget *control : form->findChildren<QWidget *>())
        control->installEventFilter(this);
    form->installEventFilter(this);
}

bool TKeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *keyEvent = static_cast<QKeyEvent *>(event);
        m_onKeyDown(keyEvent->key(), keyEvent->modifiers());
        // A callback that hid the form consumes the key.
        if (!m_form->isVisible())
            return true;
    }
    return QObject::eventFilter(watched, event);
}
