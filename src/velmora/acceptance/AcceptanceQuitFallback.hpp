#pragma once

#include <functional>
#include <string>

namespace velmora {

/// The acceptance run's last resort once it has asked the program to quit: a thread of its own that, when
/// the wait is over, ends the process with status 0 if the ordinary quit (with its final save) completed,
/// and otherwise says "ShellAcceptance: quit did not complete" and ends it with status 3, so a run whose
/// final save failed never passes for a clean one. Standard output is flushed first; the process ends
/// through `_exit`, never running static destructors under threads that still work.
struct AcceptanceQuitFallback {
    /// Waits the fallback's time (10 s in the program).
    std::function<void()> wait;
    /// Whether the ordinary quit completed.
    std::function<bool()> quitCompleted;
    std::function<void(const std::string& line)> print;
    /// Flushes standard output and ends the process with the status.
    std::function<void(int status)> exit;

    /// The verdict once the wait is over; runs on the calling thread.
    void settle() const;
    /// Starts the thread (detached) that waits and settles.
    void start() const;

    /// The program's: 10 s on the steady clock, standard output, `_exit`.
    static AcceptanceQuitFallback process(std::function<bool()> quitCompleted);
};

} // namespace velmora
