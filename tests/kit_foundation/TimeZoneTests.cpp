/*
 * Checks time zone lookup by name, offsets at given moments, and how the current zone follows the
 * TZ variable. The environment belongs to the whole process, so each change to it is confined to a
 * block by ScopedTZ.
 */
#include "kit/foundation/Iso8601.hpp"
#include "kit/foundation/TimeZone.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

using namespace kit;

/// Sets $TZ for one test and puts the old value back.
class ScopedTZ {
  public:
    explicit ScopedTZ(const char* value)
    {
        // The value is copied because the setenv below may invalidate the pointer.
        if (const char* old = std::getenv("TZ")) {
            old_ = old;
        }
        if (value) {
            setenv("TZ", value, 1);
        } else {
            unsetenv("TZ");
        }
    }
    ~ScopedTZ()
    {
        if (old_) {
            setenv("TZ", old_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
    }

  private:
    // Empty when TZ was not set, so that the destructor unsets it again.
    std::optional<std::string> old_;
};

TEST(TimeZone, NamedZonesAndOffsets)
{
    auto berlin = TimeZone::named("Europe/Berlin");
    ASSERT_TRUE(berlin.has_value());
    EXPECT_EQ(berlin->identifier(), "Europe/Berlin");
    // Berlin is one hour ahead in January and two in July, so the offset depends on the date.
    EXPECT_EQ(berlin->secondsFromGMT(*iso8601::parseDateTime("2025-01-15T12:00:00Z")), 3600);
    EXPECT_EQ(berlin->secondsFromGMT(*iso8601::parseDateTime("2025-07-15T12:00:00Z")), 7200);
    EXPECT_EQ(TimeZone::named("Asia/Kolkata")->secondsFromGMT(Date{0}), 19800);
    EXPECT_EQ(TimeZone::utc().secondsFromGMT(Date{0}), 0);

    for (const char* unknown : {"", "Mars/Olympus", "Europe/Berlinn", "not a zone"}) {
        EXPECT_FALSE(TimeZone::named(unknown).has_value()) << unknown;
    }
}

TEST(TimeZone, CurrentReadsTZThenFallsBack)
{
    {
        ScopedTZ tz("Asia/Tokyo");
        EXPECT_EQ(TimeZone::current().identifier(), "Asia/Tokyo");
    }
    {
        // The leading colon is not part of the name.
        ScopedTZ tz(":America/Sao_Paulo");
        EXPECT_EQ(TimeZone::current().identifier(), "America/Sao_Paulo");
    }
    {
        // An unknown $TZ never fails: the system's zone or UTC stands in.
        ScopedTZ tz("Nowhere/Special");
        EXPECT_TRUE(TimeZone::named(TimeZone::current().identifier()).has_value());
    }
}

} // namespace
