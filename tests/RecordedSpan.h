#pragma once

// How long a recording can have run, by the test's own clock read around the
// actions that start, pause, resume and stop it. A loaded machine stretches
// every wait and every action, so a recording's length is held to this and
// never to the waits the test asked for. Each stretch that was recorded ran
// at least from the end of the action that started it to the start of the
// one that ended it, and at most from the start of the one to the end of the
// other.

#include <QElapsedTimer>
#include <QString>

class RecordedSpan
{
public:
    RecordedSpan() { m_clock.start(); }

    // The moments an action that starts (or resumes) the recording began and ended.
    void StartBegins() { m_startBegan = m_clock.elapsed(); }
    void StartEnds() { m_startEnded = m_clock.elapsed(); }
    // The moments an action that stops (or pauses) it began and ended; the
    // stretch since the start is counted then.
    void StopBegins() { m_stopBegan = m_clock.elapsed(); }
    void StopEnds()
    {
        m_shortestMs += m_stopBegan - m_startEnded;
        m_longestMs += m_clock.elapsed() - m_startBegan;
    }

    // Runs an action the test itself takes, with its moments.
    template <typename Action>
    void Start(Action &&action)
    {
        StartBegins();
        action();
        StartEnds();
    }
    template <typename Action>
    void Stop(Action &&action)
    {
        StopBegins();
        action();
        StopEnds();
    }

    double ShortestSeconds() const { return m_shortestMs / 1000.0; }
    double LongestSeconds() const { return m_longestMs / 1000.0; }

    // Whether a recording of `seconds` fits the span, give or take `tolerance`.
    bool Fits(double seconds, double tolerance) const
    {
        return seconds >= ShortestSeconds() - tolerance && seconds <= LongestSeconds() + tolerance;
    }

    QString Text(double seconds) const
    {
        return QStringLiteral("%1 s recorded, the span measured %2 s to %3 s")
            .arg(seconds)
            .arg(ShortestSeconds())
            .arg(LongestSeconds());
    }

private:
    QElapsedTimer m_clock;
    qint64 m_startBegan = 0;
    qint64 m_startEnded = 0;
    qint64 m_stopBegan = 0;
    qint64 m_shortestMs = 0;
    qint64 m_longestMs = 0;
};
