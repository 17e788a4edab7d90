#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <functional>

// Acts on the next file dialog once it shows and is active (a modal dialog
// runs its own loop, so the test acts from a timer). Before the dialog is
// active its name box has no focus, and a name typed then leaves the list's
// selection from the last use standing, which the dialog returns instead of
// the name. Acts at most once, and never after the driver is gone.
class FileDialogDriver
{
public:
    explicit FileDialogDriver(std::function<void(QFileDialog &)> act) : m_act(std::move(act))
    {
        m_watch.setInterval(10);
        QObject::connect(&m_watch, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || !dialog->isActiveWindow())
                return;
            m_watch.stop();
            m_acted = true;
            m_act(*dialog);
        });
        m_watch.start();
    }

    bool Acted() const { return m_acted; }

private:
    std::function<void(QFileDialog &)> m_act;
    QTimer m_watch;
    bool m_acted = false;
};
