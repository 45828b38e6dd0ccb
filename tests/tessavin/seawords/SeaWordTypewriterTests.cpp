/*
 * Checks when each character of a text appears, how many are visible at a given time, how long
 * typing takes and how long the finished text is held.
 */
#include "tessavin/seawords/SeaWordTypewriter.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace tessavin;

namespace {

void expectTimes(std::string_view text, const std::vector<double>& expected)
{
    const std::vector<double> times = SeaWordTypewriter::revealTimes(text);
    // Guards the indexing below; a mismatch leaves this helper only, so the caller goes on to its
    // next text.
    ASSERT_EQ(times.size(), expected.size()) << text;
    for (std::size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(times[i], expected[i], 1e-12) << text << " character " << i;
}

std::string repeated(std::string_view piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

} // namespace

TEST(SeaWordTypewriter, RevealTimes)
{
    // A wide character takes 0.04, and a pause mark adds 0.16 before the next one: 0.08 + 0.04 +
    // 0.16 = 0.28.
    expectTimes("海浪，风", {0, 0.04, 0.08, 0.28});
    expectTimes("Hi, sea", {0, 0.028, 0.056, 0.244, 0.272, 0.300, 0.328});
    expectTimes("", {});
    expectTimes("a", {0});
    // e + combining acute is one character and takes one step.
    expectTimes("e\u0301x", {0, 0.028});
    // A full-width comma is wide and a pause; an em dash is a narrow pause.
    expectTimes("a—b", {0, 0.028, 0.216});
}

TEST(SeaWordTypewriter, VisibleCountAndDuration)
{
    EXPECT_EQ(SeaWordTypewriter::visibleCount("海浪，风", 0), 1u);
    EXPECT_EQ(SeaWordTypewriter::visibleCount("海浪，风", 0.04), 2u) << "a character shows at its own time";
    // Just short of the fourth character's time, 0.28, so three show.
    EXPECT_EQ(SeaWordTypewriter::visibleCount("海浪，风", 0.279), 3u);
    EXPECT_EQ(SeaWordTypewriter::visibleCount("海浪，风", 10), 4u);
    EXPECT_EQ(SeaWordTypewriter::visibleCount("海浪，风", -0.01), 0u);
    // NaN must count as nothing shown, like a time before zero.
    EXPECT_EQ(SeaWordTypewriter::visibleCount("海浪，风", std::numeric_limits<double>::quiet_NaN()), 0u);
    EXPECT_EQ(SeaWordTypewriter::visibleCount("", 5), 0u);

    EXPECT_DOUBLE_EQ(SeaWordTypewriter::typingDuration(""), 0);
    // Typing ends 0.028 after the last character's reveal time, even when that character is wide;
    // so the two-character text below gives 0.04 + 0.028 = 0.068.
    EXPECT_DOUBLE_EQ(SeaWordTypewriter::typingDuration("海"), 0.028);
    EXPECT_DOUBLE_EQ(SeaWordTypewriter::typingDuration("a"), 0.028);
    EXPECT_NEAR(SeaWordTypewriter::typingDuration("海。"), 0.068, 1e-12) << "no pause after the last mark";
}

TEST(SeaWordTypewriter, Holds)
{
    struct Row {
        std::string text;
        double hold;
    };
    // Empty text and ten wide characters both hold for 8. A hundred narrow characters hold for
    // less than thirty wide ones, so the count alone does not decide.
    const std::vector<Row> rows{
        {"", 8},
        {repeated("海", 10), 8},
        {repeated("海", 30), 11.4},
        {repeated("海", 40), 12},
        {repeated("a", 100), 10.5},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(SeaWordTypewriter::hold(row.text), row.hold, 1e-9) << row.text.size() << " bytes";
}
