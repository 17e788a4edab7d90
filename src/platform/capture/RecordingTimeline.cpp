/*
 * Tracks which running-time spans are recorded: Begin sets the start, Pause and Resume cut spans
 * out, and Map finds a buffer's kept part and file position by walking the recorded stretches in
 * order. All public methods lock one mutex, so GUI calls may race with Map.
 */
#include "platform/capture/RecordingTimeline.h"

#include <algorithm>
#include <limits>

namespace capture {

void RecordingTimeline::Begin(Nanoseconds runningTime, bool paused)
{
    std::lock_guard lock(m_mutex);
    m_begin = runningTime;
    m_pauses.clear();
    m_openPause.reset();
    if (paused)
        m_openPause = runningTime;
}

bool RecordingTimeline::Pause(Nanoseconds runningTime)
{
    std::lock_guard lock(m_mutex);
    if (!m_begin || m_openPause)
        return false;
    // Clamping stops a pause from starting before Begin.
    m_openPause = std::max(runningTime, *m_begin);
    return true;
}

bool RecordingTimeline::Resume(Nanoseconds runningTime)
{
    std::lock_guard lock(m_mutex);
    if (!m_openPause)
        return false;
    // A resume earlier than its pause becomes a zero-length cut, not an inverted one.
    m_pauses.emplace_back(*m_openPause, std::max(runningTime, *m_openPause));
    m_openPause.reset();
    return true;
}

bool RecordingTimeline::Paused() const
{
    std::lock_guard lock(m_mutex);
    return m_openPause.has_value();
}

std::vector<RecordingTimeline::Stretch> RecordingTimeline::RecordedStretches() const
{
    std::vector<Stretch> stretches;
    // Takes no lock and reads m_begin unchecked, so the caller must hold m_mutex with m_begin set,
    // as Map does.
    Nanoseconds from = *m_begin;
    for (const auto &[pauseStart, pauseEnd] : m_pauses) {
        if (pauseStart > from)
            stretches.emplace_back(from, pauseStart);
        from = pauseEnd;
    }
    stretches.emplace_back(from, m_openPause.value_or(std::numeric_limits<Nanoseconds>::max()));
    return stretches;
}

std::optional<RecordingTimeline::Kept> RecordingTimeline::Map(Nanoseconds start, Nanoseconds end) const
{
    std::lock_guard lock(m_mutex);
    if (!m_begin)
        return std::nullopt;
    Nanoseconds output = 0;
    for (const auto &[from, to] : RecordedStretches()) {
        // Example: Begin 10, pause 30–50 give stretches [10,30) and [50,max); buffer [55,60)
        // misses the first, output becomes 20, and it lands at 25.
        const bool meets = start == end ? (start >= from && start < to) : (start < to && end > from);
        if (meets) {
            const Nanoseconds keptStart = std::max(start, from);
            return Kept{keptStart, std::min(end, to), output + (keptStart - from)};
        }
        if (to != std::numeric_limits<Nanoseconds>::max())
            output += to - from;
    }
    return std::nullopt;
}

} // namespace capture
