/*
 * Reports a folder scan's progress in a small window that is shown only for reports coming at
 * least 500 ms after its creation, so short scans never show it.
 */
#include "library/ScanProgress.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

constexpr int kQuietMilliseconds = 500;

} // namespace

ScanProgressWindow::ScanProgressWindow(QWidget *owner)
    : QWidget(owner, Qt::Dialog), m_text(new QLabel(this)), m_bar(new QProgressBar(this))
{
    setWindowTitle(QStringLiteral("Pelorin"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
    m_text->setMinimumWidth(320);
    // Keys typed into the main window meanwhile stay there.
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_running.start();
}

void ScanProgressWindow::Report(int done, int total)
{
    // A report at 300 ms is dropped; one at 600 ms shows 12 of 40 and the window, which then takes
    // every later report.
    if (!isVisible() && m_running.elapsed() < kQuietMilliseconds)
        return;
    m_text->setText(QStringLiteral("Reading the save folder: %1 of %2 files").arg(done).arg(total));
    m_bar->setRange(0, total);
    m_bar->setValue(done);
    show();
}

QString ScanProgressWindow::Text() const
{
    return m_text->text();
}
