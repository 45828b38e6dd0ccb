/*
 * Checks the queue of held requests with made-up times passed in as plain numbers, so no test
 * waits on a clock.
 */
#include "kit/notify/PendingNotifications.hpp"

#include <cmath>
#include <gtest/gtest.h>

namespace {

kit::NotificationRequest request(std::string identifier, double delay)
{
    return {std::move(identifier), "t", "b", "c", delay};
}

TEST(PendingNotifications, HandsOutDueRequestsEarliestFirstAndReplacesByIdentifier)
{
    kit::PendingNotifications pending;
    pending.add(request("late", 30), 100);
    pending.add(request("soon", 5), 100);
    pending.add(request("now", -4), 100); // a negative delay is due at once
    // NaN has no place in an ordering, so it must count as due at once: takeDue(100) expects it
    // beside "now".
    pending.add(request("odd", NAN), 100);
    EXPECT_EQ(pending.nextDue(), 100);

    pending.add(request("soon", 10), 101); // replaces: one entry, the new moment
    EXPECT_EQ(pending.identifiers().size(), 4u);
    auto due = pending.takeDue(100);
    ASSERT_EQ(due.size(), 2u);
    // The replaced "soon" is due at 101 + 10 = 111, no longer at 105.
    EXPECT_TRUE(pending.takeDue(110.9).empty());
    due = pending.takeDue(111);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].identifier, "soon");

    pending.remove({"late", "unknown"});
    EXPECT_TRUE(pending.empty());
    EXPECT_FALSE(pending.nextDue());
}

} // namespace
