#pragma once

// Keys typed with xdotool into another X program (an xmessage window), and the
// threads of this process, for the tests of the keyboard hook.

#include <QDir>
#include <QProcess>
#include <QTest>

inline bool Xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

inline int ThreadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

class OtherProgram
{
public:
    ~OtherProgram()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    // Starts the program and gives it the keyboard focus.
    bool Start()
    {
        // Its complaints, if any, reach the test's output.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("xmessage"), {QStringLiteral("-name"), QStringLiteral("other"),
                                                     QStringLiteral("another program")});
        if (!m_process.waitForStarted())
            return false;
        QProcess search;
        const auto found = [&search] {
            // Only once mapped: a window that is not yet shown cannot take the focus.
            search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                     QStringLiteral("--name"), QStringLiteral("other")});
            return search.waitForFinished() && search.exitCode() == 0;
        };
        if (!QTest::qWaitFor(found, 10000)) {
            qWarning("xmessage's window never showed on %s; xmessage %s", qgetenv("DISPLAY").constData(),
                     m_process.state() == QProcess::NotRunning
                         ? qPrintable(QStringLiteral("ended with %1").arg(m_process.exitCode()))
                         : "still runs");
            return false;
        }
        m_window = QString::fromLatin1(search.readAllStandardOutput()).split(u'\n').first();
        return Focus();
    }

    bool Focus() const
    {
        return Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), m_window});
    }

private:
    QProcess m_process;
    QString m_window;
};
