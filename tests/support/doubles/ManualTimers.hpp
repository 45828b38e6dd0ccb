#pragma once

// Main-loop timers on a virtual clock: jobs run when the test moves time past their due moment, in due
// order (ties in the order they were set), and a job may set further timers that fall inside the same move.
#include <algorithm>
#include <functional>
#include <map>
#include <utility>

namespace testing_support {

class ManualTimers {
  public:
    double now() const { return now_; }

    void after(double delay, std::function<void()> job)
    {
        jobs_.emplace(std::pair(now_ + (delay > 0 ? delay : 0), next_++), std::move(job));
    }
    /// Runs every job due up to `time`, then stands at `time`.
    void advanceTo(double time)
    {
        while (!jobs_.empty() && jobs_.begin()->first.first <= time + 1e-9) {
            auto job = std::move(jobs_.begin()->second);
            now_ = std::max(now_, jobs_.begin()->first.first);
            jobs_.erase(jobs_.begin());
            job();
        }
        now_ = std::max(now_, time);
    }
    void advance(double seconds) { advanceTo(now_ + seconds); }
    std::size_t pending() const { return jobs_.size(); }

  private:
    double now_ = 0;
    unsigned long next_ = 0;
    std::map<std::pair<double, unsigned long>, std::function<void()>> jobs_;
};

} // namespace testing_support
