// The once-a-second tick of the session engine over an empty record and over one that already holds
// three years of daily rounds: the per-second path must not grow with the user's history.

#include "tessavin/engine/SessionEngine.hpp"
#include "tessavin/records/SessionSnapshot.hpp"

#include "kit/foundation/Calendar.hpp"
#include "kit/foundation/TimeZone.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

using namespace tessavin;

const kit::Calendar calendar(*kit::TimeZone::named("Europe/Berlin"));

kit::UUID identifier(std::uint64_t& counter)
{
    ++counter;
    return kit::UUID::fromRandomWords(counter, counter * 7919);
}

/// A record on 2024-05-14 whose history holds `rounds` closed rounds over the days before, each with
/// its rest event, and a task list filed for each of those days.
SessionSnapshot recordWithHistory(int rounds)
{
    const kit::Date today = calendar.date({2024, 5, 14, 9, 0, 0, 0});
    SessionSnapshot s(today, calendar);
    std::uint64_t counter = 0;
    const int perDay = 5;
    const int days = (rounds + perDay - 1) / perDay;
    for (int d = days; d > 0; --d) {
        const kit::Date dayStart = calendar.addingDays(-d, today);
        const std::string key = s.dayKeyFor(dayStart, calendar);
        DailyArchive archive{key, {}};
        for (int t = 0; t < 3; ++t) {
            DailyTask task;
            task.id = identifier(counter);
            task.title = "task " + std::to_string(t);
            task.isComplete = t != 2;
            archive.tasks.push_back(task);
        }
        s.archivedDays.push_back(archive);
        for (int r = 0; r < perDay && static_cast<int>(s.workSessions.size()) < rounds; ++r) {
            WorkSessionRecord round;
            round.id = identifier(counter);
            round.dayKey = key;
            round.intention = "chapter " + std::to_string(r);
            round.startedAt = dayStart.addingTimeInterval(r * 3600);
            round.endedAt = round.startedAt.addingTimeInterval(2400);
            round.completedAt = round.endedAt;
            round.restEndedAt = round.startedAt.addingTimeInterval(2880);
            round.returnedAt = round.restEndedAt;
            round.closedAt = round.restEndedAt;
            round.endReason = WorkSessionRecord::endReasonReturned;
            round.workSeconds = 2400;
            round.restSeconds = 480;
            s.workSessions.push_back(round);

            WorldEvent rest;
            rest.id = "rest:" + identifier(counter).uuidString();
            rest.kind = WorldEvent::Kind::restCompleted;
            rest.date = *round.restEndedAt;
            rest.sessionID = round.id;
            rest.dayKey = key;
            s.worldEvents.push_back(rest);
        }
    }
    return s;
}

/// Ticks a 240-minute round through its work, a quarter of a millisecond per tick so the round
/// cannot end however many iterations the library asks for.
void tickWhileWorking(benchmark::State& state)
{
    const int rounds = static_cast<int>(state.range(0));
    const SessionSnapshot record = recordWithHistory(rounds);
    kit::Date now = record.lastUpdated;
    double uptime = 10000;
    SessionEngine engine(record, calendar, 7);
    engine.start("Write", "a page", "open it", now, uptime, BiofeedbackCondition::off, 240.0);
    for (auto _ : state) {
        now = now.addingTimeInterval(0.00025);
        uptime += 0.00025;
        engine.tick(now, uptime);
        benchmark::DoNotOptimize(engine.snapshot().phase);
    }
    if (engine.snapshot().phase != SessionPhase::working) {
        state.SkipWithError("the round left work during the run");
    }
    state.counters["rounds"] = static_cast<double>(engine.snapshot().workSessions.size());
}

/// Ticks a round that waits in returning after its rest (the waiting-round checks run every tick).
void tickWhileReturning(benchmark::State& state)
{
    const int rounds = static_cast<int>(state.range(0));
    const SessionSnapshot record = recordWithHistory(rounds);
    kit::Date now = record.lastUpdated;
    double uptime = 10000;
    SessionEngine engine(record, calendar, 7);
    engine.start("Write", "a page", "open it", now, uptime, BiofeedbackCondition::off, 1.0);
    for (int second = 0; second < 600 && engine.snapshot().phase != SessionPhase::returning; ++second) {
        now = now.addingTimeInterval(1);
        uptime += 1;
        engine.tick(now, uptime);
    }
    for (auto _ : state) {
        now = now.addingTimeInterval(0.00025);
        uptime += 0.00025;
        engine.tick(now, uptime);
        benchmark::DoNotOptimize(engine.snapshot().phase);
    }
    if (engine.snapshot().phase != SessionPhase::returning) {
        state.SkipWithError("the round left returning during the run");
    }
}

} // namespace

BENCHMARK(tickWhileWorking)->Arg(0)->Arg(5000)->Arg(50000);
BENCHMARK(tickWhileReturning)->Arg(0)->Arg(5000);
