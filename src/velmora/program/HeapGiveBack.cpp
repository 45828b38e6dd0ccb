/*
 * Delays, runs and repeats the return of free heap memory after surfaces close. A close starts a
 * timer, its end sends one job to a worker, and the job's result comes back to the main thread,
 * which updates the shared state and may start another pass.
 */
#include "velmora/program/HeapGiveBack.hpp"

#include "kit/foundation/MemoryArenas.hpp"

#include <chrono>
#include <cmath>
#include <utility>

namespace velmora {

HeapGiveBack::HeapGiveBack(Services services) : services_(std::move(services))
{
    if (!services_.giveBack) {
        services_.giveBack = [] { return kit::MemoryArenas::giveBackFree(); };
    }
}

HeapGiveBack::~HeapGiveBack()
{
    // The timer's callback holds a bare pointer to this object, so it must not fire after
    // destruction.
    if (waiting_ && services_.cancel) {
        services_.cancel(timer_);
    }
}

void HeapGiveBack::surfaceClosed()
{
    wait(quietSeconds, false);
}

void HeapGiveBack::wait(double seconds, bool settling)
{
    // A new close replaces the pending wait, even a settling one, so closes in quick succession
    // share one pass.
    if (waiting_ && services_.cancel) {
        services_.cancel(timer_);
    }
    waiting_ = true;
    timer_ = services_.schedule(seconds, [this, settling] {
        waiting_ = false;
        quiet(settling);
    });
}

void HeapGiveBack::quiet(bool settling)
{
    if (state_->running) {
        // The worker is on it already; what this close freed goes back with one more pass after it.
        state_->again = true;
        return;
    }
    state_->running = true;
    if (services_.releaseCaches && !settling) {
        services_.releaseCaches();
    }
    // The worker uses copies of the services and this weak pointer, so it never touches the object
    // itself, which may be gone by then.
    const std::weak_ptr<State> held = state_;
    services_.offMain([held, giveBack = services_.giveBack, resident = services_.residentBytes,
                       inUse = services_.bytesInUse, log = services_.log, toMain = services_.toMain,
                       self = this, settling] {
        const std::size_t before = resident ? resident() : 0;
        const auto began = std::chrono::steady_clock::now();
        const bool gave = giveBack();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
        if (log) {
            std::string line = std::string(settling ? "heap given back once the program settled after a "
                                                    : "heap given back after a ") +
                               "large surface closed: " + std::string(gave ? "" : "nothing to give, ") +
                               std::to_string(std::lround(ms)) + " ms";
            if (resident) {
                line += ", resident " + std::to_string(before >> 20) + " -> " +
                        std::to_string(resident() >> 20) + " MB";
            }
            if (inUse) {
                line += ", " + std::to_string(inUse() >> 20) + " MB of it handed out";
            }
            log(line);
        }
        toMain([held, self, settling] {
            // The object owns the state, so a failed lock means it was destroyed and self must not
            // be used.
            const auto state = held.lock();
            if (!state) {
                return;
            }
            state->running = false;
            ++state->finished;
            if (std::exchange(state->again, false)) {
                // Runs as a full pass, with caches released again and a settling pass to follow.
                self->quiet();
            } else if (!settling && !self->waiting_) {
                self->wait(settleSeconds, true);
            }
        });
    });
}

} // namespace velmora
