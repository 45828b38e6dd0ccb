#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

namespace sorelle_test {

// The exit code (0-255) of `body` run in a copy of this test program started afresh, -1 where it did not
// exit. For what is process-wide and never goes back (the allocator's arenas and thresholds), so each case
// starts as the program does: a forked child would inherit the arenas of every thread the tests before it
// made, and a thread it starts would take one of those. The copy runs only the calling test, up to this
// call (GoogleTest's re-executing death-test child).
inline int inFreshProcess(const std::function<int()>& body)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int code = -1;
    EXPECT_EXIT(
        std::_Exit(std::clamp(body(), 0, 255)),
        [&code](int status) {
            code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return true;
        },
        "");
    GTEST_FLAG_SET(death_test_style, style);
    return code;
}

} // namespace sorelle_test
