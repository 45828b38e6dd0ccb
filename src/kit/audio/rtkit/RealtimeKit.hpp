#pragma once

#include <string>
#include <sys/types.h>

namespace kit {

/// The desktop's real-time broker on the system bus (RealtimeKit): a program without the right to raise its
/// own threads asks it to, for one thread at a time, within the limits the broker sets. Each call opens a
/// connection of its own and waits at most `timeoutMs` for the answer, so call it from the thread being
/// raised, never from the main thread.
class RealtimeKit {
  public:
    struct Answer {
        bool granted = false;
        std::string error; ///< why not, when not granted
    };

    /// Round-robin real-time scheduling at `priority` for thread `thread` (a kernel thread id) of this
    /// process. The broker refuses a process without a real-time CPU time limit, so this sets one first
    /// (`rttimeLimitMicroseconds`, lowered only), as the broker asks of its clients.
    static Answer makeThreadRealtime(pid_t thread, unsigned priority, int timeoutMs = 1000);
    /// A raised nice value (negative: more favoured) for thread `thread` of this process.
    static Answer makeThreadHighPriority(pid_t thread, int niceLevel, int timeoutMs = 1000);

    /// The real-time CPU time limit the broker requires before it grants real-time scheduling.
    static constexpr long rttimeLimitMicroseconds = 200000;
};

} // namespace kit
