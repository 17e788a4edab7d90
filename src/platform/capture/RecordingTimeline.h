#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace capture {

// Which moments of the pipeline's running time go into the recording, and where
// they land in the file: recording starts at Begin, every pause is cut out, and
// what remains is laid end to end from 0. Called from the GUI thread (Begin, Pause,
// Resume) and from streaming threads (Map), each buffer decided by its own time.
class RecordingTimeline
{
public:
    using Nanoseconds = std::uint64_t;

    struct Kept
    {
        Nanoseconds start;       // running time of the first kept moment
        Nanoseconds end;         // running time just after the last kept moment
        Nanoseconds outputStart; // where start lands in the file
    };

    void Begin(Nanoseconds runningTime, bool paused);
    bool Pause(Nanoseconds runningTime);
    bool Resume(Nanoseconds runningTime);
    bool Paused() const;

    // The recorded part of [start, end): the first recorded stretch it meets,
    // cut to that stretch. A moment (start == end) is kept when it lies in one.
    std::optional<Kept> Map(Nanoseconds start, Nanoseconds end) const;

private:
    using Stretch = std::pair<Nanoseconds, Nanoseconds>;
    std::vector<Stretch> RecordedStretches() const;

    mutable std::mutex m_mutex;
    std::optional<Nanoseconds> m_begin;
    std::vector<Stretch> m_pauses;
    std::optional<Nanoseconds> m_openPause;
};

} // namespace capture
