/*
 * Checks that a date counts seconds from a point 978307200 seconds after the Unix epoch, and that
 * shifting, subtracting and ordering dates agree.
 */
#include "kit/foundation/Date.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Date, ConvertsBetweenReferenceAndUnixTime)
{
    EXPECT_DOUBLE_EQ(kit::Date{0}.unixTime(), 978307200.0);
    EXPECT_EQ(kit::Date::fromUnixTime(0).seconds, -978307200.0);
    EXPECT_EQ(kit::Date::fromUnixTime(kit::Date{12.25}.unixTime()), kit::Date{12.25});
}

TEST(Date, MeasuresAndMovesByIntervals)
{
    const kit::Date a{100};
    const kit::Date b = a.addingTimeInterval(-30.5);
    // These values are exact in binary, so plain equality works.
    EXPECT_EQ(b.seconds, 69.5);
    EXPECT_EQ(a.timeIntervalSince(b), 30.5);
    EXPECT_EQ(b.timeIntervalSince(a), -30.5);
    EXPECT_LT(b, a);
    EXPECT_GT(a, b);
    EXPECT_NE(a, b);
}

} // namespace
