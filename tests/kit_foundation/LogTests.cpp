/*
 * Checks what a Log writes and which lines are dropped, using LogCapture to collect the lines in
 * memory. A capture receives lines while it is in scope, so the tests create it before they log.
 * The minimum level is shared by all Log objects, and a test that changes it has to set it back.
 */
#include "kit/foundation/Log.hpp"
#include "support/doubles/LogCapture.hpp"

#include <gtest/gtest.h>
#include <regex>
#include <thread>

namespace {

TEST(Log, LinesCarryTimeSubsystemCategoryAndLevel)
{
    kit::LogCapture capture;
    kit::Log log("org.sorelle.Velmora", "persistence");
    log.notice("writer lock acquired");
    log.fault("record not loaded at launch: disk full");
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, kit::LogLevel::notice);
    EXPECT_EQ(lines[0].category, "persistence");
    EXPECT_EQ(lines[1].message, "record not loaded at launch: disk full");
    // regex_match must match the whole text, so this fixes the complete line format, with
    // milliseconds in the time.
    EXPECT_TRUE(std::regex_match(
        lines[0].text, std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z )"
                                  R"(org\.sorelle\.Velmora:persistence notice: writer lock acquired)")))
        << lines[0].text;
}

TEST(Log, TheMinimumLevelDropsLowerLinesAndCapturesNest)
{
    kit::Log log("s", "c");
    kit::LogCapture outer;
    {
        kit::LogCapture inner;
        log.debug("hidden by default");
        log.info("to inner");
        // The debug line is below the starting level, which leaves one line. It goes to the inner
        // capture alone: the outer one ends with just the two lines logged after this block.
        EXPECT_EQ(inner.lines().size(), 1u);
    }
    kit::Log::setMinimumLevel(kit::LogLevel::debug);
    log.debug("now shown");
    kit::Log::setMinimumLevel(kit::LogLevel::error);
    log.notice("dropped");
    log.error("kept");
    // Restored before the assertions, since a failing ASSERT_EQ leaves the test and would skip a
    // later reset.
    kit::Log::setMinimumLevel(kit::LogLevel::info);
    auto lines = outer.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].message, "now shown");
    EXPECT_EQ(lines[1].message, "kept");
}

TEST(Log, LinesFromManyThreadsStayWhole)
{
    kit::LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The lambda copies t, because the loop changes the variable while the thread may already
        // be running.
        threads.emplace_back([t] {
            kit::Log log("s", "thread" + std::to_string(t));
            for (int i = 0; i < 200; ++i) {
                log.info("line " + std::to_string(i));
            }
        });
    }
    // Joining first ensures that the 4 * 200 = 800 lines have been logged before they are counted.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(capture.lines().size(), 800u);
}

TEST(Log, LevelNamesRoundTrip)
{
    for (auto level : {kit::LogLevel::debug, kit::LogLevel::info, kit::LogLevel::notice, kit::LogLevel::error,
                       kit::LogLevel::fault}) {
        EXPECT_EQ(kit::parseLogLevel(kit::toString(level)), level);
    }
    EXPECT_FALSE(kit::parseLogLevel("warning"));
}

} // namespace
