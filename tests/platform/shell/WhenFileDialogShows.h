#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <functional>

// Runs act on the next file dialog once it shows (a modal dialog runs its own
// loop, so the test acts from a timer).
inline void WhenFileDialogShows(std::function<void(QFileDialog &)> act)
{
    auto *watch = new QTimer;
    watch->setInterval(10);
    QObject::connect(watch, &QTimer::timeout, [watch, act] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        watch->stop();
        watch->deleteLater();
        act(*dialog);
    });
    watch->start();
}
