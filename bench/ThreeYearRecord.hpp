/*
 * Builds the history from loop indices alone, so ids, times and texts repeat from run to run. The
 * day key, made with the caller's calendar, ties together what belongs to one day, and a rest
 * event points to its round by id. The result holds 5,500 rounds with as many rest events, and
 * 6,600 tasks.
 */
#pragma once
// A record of three years of daily use, shared by the benchmarks that need a long history: about 1,100
// past days, each with five closed rounds, a task list of six, a life event, an evening review and its
// world events.
#include "kit/foundation/Calendar.hpp"
#include "kit/foundation/Uuid.hpp"
#include "tessavin/records/SessionSnapshot.hpp"
#include "tessavin/store/SessionStore.hpp"

#include <string>

namespace bench_records {

using tessavin::SessionSnapshot;
using tessavin::SessionStore;

inline constexpr int pastDays = 1100;
inline constexpr int roundsPerDay = 5;
inline constexpr int tasksPerDay = 6;
inline const kit::Date firstDay{650'000'000.0}; // a morning in 2021, UTC

// Spreads two small numbers over two words: id(2, 100) gives 2,000,106 and 791,902. Within a day
// `b` is 0 to 4 for rounds, 100 to 105 for tasks and 200 for the walk; raising a count past these
// gaps would make ids collide.
inline kit::UUID id(std::uint64_t a, std::uint64_t b)
{
    return kit::UUID::fromRandomWords(a * 1'000'003 + b, b * 7919 + a);
}

inline SessionSnapshot threeYears(const kit::Calendar& calendar)
{
    // One day past the last one filled, so today itself has no rounds or tasks.
    const kit::Date today = firstDay.addingTimeInterval(86400.0 * pastDays);
    SessionSnapshot document(today, calendar, tessavin::SessionSettings(40, 8, 0));
    document.ecosystem = SessionStore::freshWorld(2024);
    for (int d = 0; d < pastDays; ++d) {
        const kit::Date morning = firstDay.addingTimeInterval(86400.0 * d);
        const std::string key = SessionSnapshot::key(morning, calendar);
        for (int r = 0; r < roundsPerDay; ++r) {
            tessavin::WorkSessionRecord round;
            round.id = id(static_cast<std::uint64_t>(d), static_cast<std::uint64_t>(r));
            round.dayKey = key;
            round.intention = "写第 " + std::to_string(r + 1) + " 节的草稿";
            round.minimum = "一段";
            round.firstAction = "打开文档";
            // Rounds start an hour apart and last 2,400 + 480 seconds, which leaves 720 seconds
            // free. Round 1 starts at 3,600, ends at 6,000 and closes with its rest at 6,480.
            round.startedAt = morning.addingTimeInterval(3600.0 * r);
            round.endedAt = round.startedAt.addingTimeInterval(2400);
            round.restEndedAt = round.endedAt->addingTimeInterval(480);
            round.closedAt = *round.restEndedAt;
            round.workSeconds = 2400;
            round.restSeconds = 480;
            document.workSessions.push_back(round);

            tessavin::WorldEvent rest;
            // Derived from the round's id, so it differs between rounds.
            rest.id = "rest:" + round.id.uuidString();
            rest.kind = tessavin::WorldEvent::Kind::restCompleted;
            rest.date = *round.restEndedAt;
            rest.sessionID = round.id;
            document.worldEvents.push_back(rest);
        }
        tessavin::DailyArchive tasks;
        tasks.dayKey = key;
        for (int t = 0; t < tasksPerDay; ++t) {
            tessavin::DailyTask task;
            task.id = id(static_cast<std::uint64_t>(d), 100 + static_cast<std::uint64_t>(t));
            task.title = "任务 " + std::to_string(t + 1);
            // Tasks 0, 2 and 4 are complete, half of each list.
            task.isComplete = t % 2 == 0;
            task.createdAt = morning;
            tasks.tasks.push_back(task);
        }
        document.archivedDays.push_back(tasks);

        tessavin::LifeEvent walk;
        walk.id = id(static_cast<std::uint64_t>(d), 200);
        walk.kind = tessavin::LifeEvent::Kind::exercise;
        walk.title = "散步";
        // Ten hours after the morning, well after the last round closes at 17,280 seconds.
        walk.date = morning.addingTimeInterval(36000);
        walk.dayKey = key;
        document.lifeEvents.push_back(walk);

        tessavin::EveningReview review;
        review.dayKey = key;
        // Cycles through 1 to 5: day 4 gets 5 and day 5 gets 1 again.
        review.rating = 1 + d % 5;
        review.note = "今天还不错";
        review.updatedAt = morning.addingTimeInterval(50000);
        document.eveningReviews.push_back(review);
    }
    return document;
}

} // namespace bench_records
