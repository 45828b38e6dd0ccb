// Dates and times written in the language the caller names and the zone it names, whatever the
// system's region: the medium date without a time, the short time without a date, and the two together.
#include "kit/foundation/DateFormatter.hpp"
#include "kit/foundation/Iso8601.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

using kit::Date;
using kit::DateFormatter;
using kit::TimeZone;
using Style = DateFormatter::Style;

namespace {

// 2026-12-14 21:05:30 UTC: already the 15th in Shanghai, still the 14th in New York.
const Date evening = Date::fromUnixTime(1797282330);

TimeZone zone(const char* identifier)
{
    return *TimeZone::named(identifier);
}

// ICU puts a narrow no-break space before the English day period.
const std::string nnbsp = "\u202F";

TEST(DateFormatter, WritesTheNamedLanguageInTheNamedZone)
{
    struct Case {
        Style style;
        const char* language;
        const char* zone;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {Style::abbreviatedDate, "en", "Asia/Shanghai", "Dec 15, 2026"},
        {Style::abbreviatedDate, "en", "America/New_York", "Dec 14, 2026"},
        {Style::abbreviatedDate, "zh-Hans", "Asia/Shanghai", "2026年12月15日"},
        {Style::abbreviatedDate, "zh-Hans", "UTC", "2026年12月14日"},
        {Style::shortTime, "en", "Asia/Shanghai", "5:05" + nnbsp + "AM"},
        {Style::shortTime, "en", "America/New_York", "4:05" + nnbsp + "PM"},
        {Style::shortTime, "zh-Hans", "Asia/Shanghai", "05:05"},
        {Style::shortTime, "zh-Hans", "UTC", "21:05"},
        {Style::abbreviatedDateShortTime, "en", "UTC", "Dec 14, 2026, 9:05" + nnbsp + "PM"},
        {Style::abbreviatedDateShortTime, "zh-Hans", "Asia/Shanghai", "2026年12月15日 05:05"},
        {Style::timeWithSeconds, "en", "Asia/Shanghai", "5:05:30" + nnbsp + "AM"},
        {Style::timeWithSeconds, "zh-Hans", "UTC", "21:05:30"},
    };
    for (const auto& c : cases) {
        const DateFormatter formatter(c.style, c.language, zone(c.zone));
        EXPECT_EQ(formatter.string(evening), c.expected) << c.language << " " << c.zone;
        EXPECT_EQ(DateFormatter::shared(c.style, c.language, zone(c.zone)).string(evening), c.expected);
    }
}

TEST(DateFormatter, SharedFormattersAreKeptPerStyleLanguageAndZone)
{
    const auto& a = DateFormatter::shared(Style::shortTime, "en", zone("UTC"));
    EXPECT_EQ(&a, &DateFormatter::shared(Style::shortTime, "en", zone("UTC")));
    EXPECT_NE(&a, &DateFormatter::shared(Style::shortTime, "zh-Hans", zone("UTC")));
    EXPECT_NE(&a, &DateFormatter::shared(Style::abbreviatedDate, "en", zone("UTC")));
    EXPECT_NE(&a, &DateFormatter::shared(Style::shortTime, "en", zone("Asia/Shanghai")));
    EXPECT_EQ(a.languageTag(), "en");
    EXPECT_EQ(a.timeZone().identifier(), "UTC");
}

TEST(DateFormatter, OddInputStaysReadable)
{
    const DateFormatter english(Style::abbreviatedDate, "en", zone("UTC"));
    // An empty or malformed tag falls back to English rather than failing.
    EXPECT_EQ(DateFormatter(Style::abbreviatedDate, "", zone("UTC")).string(evening), "Dec 14, 2026");
    EXPECT_EQ(DateFormatter(Style::abbreviatedDate, "@@not a tag@@", zone("UTC")).string(evening),
              "Dec 14, 2026");
    // Not-a-number is the reference date; infinities are clamped, never undefined behaviour.
    EXPECT_EQ(english.string(Date{std::numeric_limits<double>::quiet_NaN()}), "Jan 1, 2001");
    EXPECT_FALSE(english.string(Date{std::numeric_limits<double>::infinity()}).empty());
    EXPECT_FALSE(english.string(Date{-std::numeric_limits<double>::infinity()}).empty());
    // A daylight-saving day in New York: 1:30 local occurs twice; both are written as read.
    const DateFormatter time(Style::shortTime, "en", zone("America/New_York"));
    EXPECT_EQ(time.string(*kit::iso8601::parseDateTime("2026-11-01T05:30:00Z")), "1:30" + nnbsp + "AM");
    EXPECT_EQ(time.string(*kit::iso8601::parseDateTime("2026-11-01T06:30:00Z")), "1:30" + nnbsp + "AM");
}

TEST(DateFormatter, OneFormatterServesSeveralThreads)
{
    const auto& formatter = DateFormatter::shared(Style::abbreviatedDate, "zh-Hans", zone("Asia/Shanghai"));
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                const Date day = evening.addingTimeInterval(86400.0 * (i % 2));
                const std::string expected = i % 2 ? "2026年12月16日" : "2026年12月15日";
                wrong[std::size_t(t)] += formatter.string(day) != expected;
            }
        });
    for (auto& thread : threads)
        thread.join();
    for (int count : wrong)
        EXPECT_EQ(count, 0);
}

} // namespace
