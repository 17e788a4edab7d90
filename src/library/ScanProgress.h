#pragma once

#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QProgressBar;

// Shown while a long scan of the save folder runs: how many files of how many
// have been looked at. A scan done within half a second shows nothing. It
// belongs to its owner's window, so the window manager keeps it above that.
class ScanProgressWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ScanProgressWindow(QWidget *owner);

    // Told on the window's thread, whose event loop runs beside the scan.
    void Report(int done, int total);
    QString Text() const;

private:
    QElapsedTimer m_running;
    QLabel *m_text;
    QProgressBar *m_bar;
};
