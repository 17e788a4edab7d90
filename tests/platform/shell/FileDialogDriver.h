#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <functional>
#include <vector>

// Acts on the next file dialogs once each shows and is active (a modal dialog
// runs its own loop, so the test acts from a timer), one act a showing, in
// order. Before the dialog is active its name box has no focus, and a name
// typed then leaves the list's selection from the last use standing, which the
// dialog returns instead of the name. Each act ends its showing; none runs
// after the driver is gone.
class FileDialogDriver
{
public:
    using Act = std::function<void(QFileDialog &)>;

    explicit FileDialogDriver(Act act) : FileDialogDriver(std::vector<Act>{std::move(act)}) {}

    explicit FileDialogDriver(std::vector<Act> acts) : m_acts(std::move(acts))
    {
        m_watch.setInterval(10);
        QObject::connect(&m_watch, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || !dialog->isActiveWindow())
                return;
            const size_t act = m_acted++;
            if (m_acted == m_acts.size())
                m_watch.stop();
            m_acts[act](*dialog);
        });
        m_watch.start();
    }

    bool Acted() const { return m_acted > 0; }
    size_t Showings() const { return m_acted; }

private:
    std::vector<Act> m_acts;
    QTimer m_watch;
    size_t m_acted = 0;
};
