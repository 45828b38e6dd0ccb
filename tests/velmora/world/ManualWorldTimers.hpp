/*
 * Gives tests a world clock that stands still until they move it. Scheduling files an entry under
 * a fresh id with its due time, cancelling erases it, and advancing steps the clock from one due
 * time to the next, running callbacks on the caller's stack. The clock and the entries are public,
 * so a test can inspect both.
 */
#pragma once

#include "velmora/world/view/WorldTimers.hpp"

#include <functional>
#include <map>
#include <optional>

namespace testing_support {

// Timers that fire only when the test moves the clock; every scheduled timer is visible.
class ManualWorldTimers final : public velmora::WorldTimers {
  public:
    struct Entry {
        double due = 0;
        double interval = 0;
        bool repeats = false;
        std::function<void()> fire;
    };

    TimerId schedule(double seconds, bool repeats, std::function<void()> fire) override
    {
        const TimerId id = ++last_;
        entries[id] = Entry{now + seconds, seconds, repeats, std::move(fire)};
        return id;
    }
    void cancel(TimerId id) override { entries.erase(id); }
    double uptime() const override { return now; }

    // Moves the clock to `until`, firing every timer that falls due on the way, in due order.
    void advance(double seconds)
    {
        const double until = now + seconds;
        while (true) {
            auto next = entries.end();
            for (auto it = entries.begin(); it != entries.end(); ++it) {
                // The strict comparison lets the lowest id win when two are due together.
                if (it->second.due <= until && (next == entries.end() || it->second.due < next->second.due)) {
                    next = it;
                }
            }
            if (next == entries.end()) {
                break;
            }
            now = next->second.due;
            // Copied out before the entry is rearmed or erased, so the callback may cancel itself
            // or schedule more. A 1 s repeating timer advanced by 2.5 s fires at 1 and 2, then
            // stays due at 3.
            auto fire = next->second.fire;
            if (next->second.repeats) {
                next->second.due += next->second.interval;
            } else {
                entries.erase(next);
            }
            fire();
        }
        now = until;
    }

    std::size_t count() const { return entries.size(); }
    std::optional<double> delayOfOnly() const
    {
        if (entries.size() != 1) {
            return std::nullopt;
        }
        return entries.begin()->second.due - now;
    }

    double now = 1000;
    std::map<TimerId, Entry> entries;

  private:
    TimerId last_ = 0;
};

} // namespace testing_support
