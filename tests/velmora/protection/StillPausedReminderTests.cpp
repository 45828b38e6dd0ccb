/*
 * Checks StillPausedReminder::plan, which decides from plain values what becomes of the reminder
 * for a paused session. It is given the reminder held so far, the anchor of the current pause,
 * whether the machine sleeps, the interval in minutes and the present moment. It answers with the
 * reminder to hold, whether the earlier one is to be withdrawn, and the delay to schedule, if any.
 * Every row is an independent call.
 */
#include "velmora/app/StillPausedReminder.hpp"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using velmora::StillPausedReminder;
using Plan = velmora::StillPausedReminder::Plan;

TEST(StillPausedReminder, PlansOneReminderPerPauseAndHoldsItsDeadline)
{
    const kit::Date t0{700'000'000};
    const std::string anchor = "SESSION@1700000000.0";
    const StillPausedReminder due300{anchor, t0.addingTimeInterval(300)};
    struct Row {
        const char* name;
        std::optional<StillPausedReminder> current;
        std::optional<std::string> anchor;
        bool sleeping;
        double minutes;
        double at;
        Plan expected;
    };
    // The anchor decides whether a pause is the same one. The same anchor keeps its deadline, so
    // 120 s later 300 - 120 = 180 s remain, and at 301 s the reminder is held with nothing to
    // schedule. Another anchor starts afresh: at 10 s the deadline is 310. Half a minute is raised
    // to 60 s, and an interval that is not finite counts as 5 minutes.
    const std::vector<Row> rows{
        {"first sync of a lock pause", std::nullopt, anchor, false, 5, 0, {due300, false, 300.0}},
        {"same pause 120 s later", due300, anchor, false, 5, 120, {due300, false, 180.0}},
        {"same pause once due", due300, anchor, false, 5, 301, {due300, false, std::nullopt}},
        {"asleep while pending", due300, anchor, true, 5, 100, {std::nullopt, true, std::nullopt}},
        {"woken: a new full delay",
         std::nullopt,
         anchor,
         false,
         5,
         500,
         {StillPausedReminder{anchor, t0.addingTimeInterval(800)}, false, 300.0}},
        {"resumed", due300, std::nullopt, false, 5, 10, {std::nullopt, true, std::nullopt}},
        {"nothing, nothing", std::nullopt, std::nullopt, false, 5, 10, {std::nullopt, false, std::nullopt}},
        {"another pause",
         due300,
         std::string("OTHER@1.0"),
         false,
         5,
         10,
         {StillPausedReminder{"OTHER@1.0", t0.addingTimeInterval(310)}, true, 300.0}},
        {"another pause while asleep",
         due300,
         std::string("OTHER@1.0"),
         true,
         5,
         10,
         {std::nullopt, true, std::nullopt}},
        {"half a minute",
         std::nullopt,
         anchor,
         false,
         0.5,
         0,
         {StillPausedReminder{anchor, t0.addingTimeInterval(60)}, false, 60.0}},
        {"endless interval", std::nullopt, anchor, false, INFINITY, 0, {due300, false, 300.0}},
        {"not a number", std::nullopt, anchor, false, NAN, 0, {due300, false, 300.0}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(StillPausedReminder::plan(row.current, row.anchor, row.sleeping, row.minutes,
                                            t0.addingTimeInterval(row.at)),
                  row.expected)
            << row.name;
    }
}

} // namespace
