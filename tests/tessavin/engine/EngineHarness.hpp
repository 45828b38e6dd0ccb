#pragma once

// A small driver for the session engine: one wall clock and one uptime clock that move together
// (or apart, for sleep and clock changes), an engine over a fresh record, and the reload check that
// every step's snapshot survives being written and read back unchanged.

#include "tessavin/engine/SessionEngine.hpp"
#include "tessavin/records/SessionSnapshot.hpp"

#include "kit/foundation/Calendar.hpp"
#include "kit/foundation/Json.hpp"
#include "kit/foundation/TimeZone.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace engine_test {

using tessavin::SessionEngine;
using tessavin::SessionPhase;
using tessavin::SessionSettings;
using tessavin::SessionSnapshot;
using tessavin::WorkSessionRecord;

inline kit::Calendar calendarIn(const char* zone)
{
    return kit::Calendar(*kit::TimeZone::named(zone));
}

/// The wall time of a local date and time in `calendar`'s zone.
inline kit::Date local(const kit::Calendar& calendar, int year, int month, int day, int hour, int minute = 0,
                       int second = 0)
{
    return calendar.date(kit::DateComponents{year, month, day, hour, minute, second, 0});
}

/// The snapshot as the next launch would read it: encoded, serialised, parsed and decoded.
inline SessionSnapshot reloaded(const SessionSnapshot& snapshot)
{
    const std::string bytes = kit::encodeJson(kit::toJson(snapshot));
    return kit::fromJson<SessionSnapshot>(kit::parseJson(bytes));
}

class Day {
  public:
    /// A fresh record at `start` (whole seconds, so dates survive the record's date form).
    Day(const char* zone, kit::Date start, SessionSettings settings = SessionSettings(40, 8, 4))
        : calendar_(calendarIn(zone)), now(start),
          engine(SessionSnapshot(start, calendar_, settings), calendar_, 20240502)
    {
    }
    /// An engine over a record made by hand.
    Day(const char* zone, kit::Date start, SessionSnapshot snapshot)
        : calendar_(calendarIn(zone)), now(start), engine(std::move(snapshot), calendar_, 20240502)
    {
    }

    const SessionSnapshot& snap() const { return engine.snapshot(); }
    SessionPhase phase() const { return engine.snapshot().phase; }
    const WorkSessionRecord& round(std::size_t fromEnd = 0) const
    {
        const auto& rounds = engine.snapshot().workSessions;
        return rounds[rounds.size() - 1 - fromEnd];
    }
    std::optional<double> remaining() const { return engine.remainingSeconds(now, uptime); }

    /// Both clocks move on by `seconds` with the owner ticking once a second; `stop` ends the run
    /// early, after the tick at which it first holds.
    void run(double seconds, const std::function<bool()>& stop = {})
    {
        for (double t = 0; t < seconds; ++t) {
            advance(1);
            tick();
            if (stop && stop()) {
                return;
            }
        }
    }
    /// Runs until `condition` holds (at most `limit` seconds); returns whether it held.
    bool runUntil(const std::function<bool()>& condition, double limit = 86400)
    {
        for (double t = 0; t < limit; ++t) {
            advance(1);
            tick();
            if (condition()) {
                return true;
            }
        }
        return false;
    }
    /// Both clocks move on without a tick (the owner was busy or the sheet was open).
    void advance(double seconds)
    {
        now = now.addingTimeInterval(seconds);
        uptime += seconds;
    }
    void tick()
    {
        engine.tick(now, uptime);
        expectReloadable();
    }
    void start(const std::string& title, std::optional<double> minutes = std::nullopt)
    {
        engine.start(title, "one page", "open the file", now, uptime, tessavin::BiofeedbackCondition::off,
                     minutes);
        expectReloadable();
    }

    /// The wall clock moves on while the uptime stands still (the computer slept).
    void sleepFor(double seconds) { now = now.addingTimeInterval(seconds); }

    // The engine's operations at the current clocks, each followed by the reload check.
    void pause()
    {
        engine.pause(now, uptime);
        expectReloadable();
    }
    void resume()
    {
        engine.resume(now, uptime);
        expectReloadable();
    }
    void sleep()
    {
        engine.handleSleep(now, uptime);
        expectReloadable();
    }
    void wake()
    {
        engine.handleWake(now, uptime);
        expectReloadable();
    }
    void lock(double pauseAfter = SessionEngine::screenLockGrace)
    {
        engine.handleScreenLock(now, uptime, pauseAfter);
        expectReloadable();
    }
    void unlock()
    {
        engine.handleScreenUnlock(now, uptime);
        expectReloadable();
    }
    void beginReset()
    {
        engine.beginReset(now, uptime);
        expectReloadable();
    }
    void finishReset(bool resume)
    {
        engine.finishReset(resume, now, uptime);
        expectReloadable();
    }
    void leaveReset()
    {
        engine.leaveReset(now, uptime);
        expectReloadable();
    }
    void end()
    {
        engine.end(now, uptime);
        expectReloadable();
    }
    void restore()
    {
        engine.restoreAfterLaunch(now, uptime);
        expectReloadable();
    }

    /// What a reload would read equals what the engine holds.
    void expectReloadable() const
    {
        const SessionSnapshot back = reloaded(engine.snapshot());
        EXPECT_TRUE(back == engine.snapshot()) << "the snapshot does not survive a reload, phase "
                                               << tessavin::toString(engine.snapshot().phase);
    }

  private:
    kit::Calendar calendar_;

  public:
    kit::Date now;
    double uptime = 5000;
    SessionEngine engine;
};

} // namespace engine_test
