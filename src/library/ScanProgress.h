#pragma once

#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QProgressBar;

// Shown while a long scan of the save folder runs: how many files of how many
// have been looked at. A scan done within half a second shows nothing.
class ScanProgressWindow : public QWidget
{
    Q_OBJECT

public:
    ScanProgressWindow();

    // For a scan that holds the event loop: paints the window too.
    void Report(int done, int total);
    // For a scan beside a running event loop.
    void Follow(int done, int total);
    QString Text() const;

private:
    QElapsedTimer m_running;
    QLabel *m_text;
    QProgressBar *m_bar;
};
