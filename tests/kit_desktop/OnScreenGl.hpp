#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

// Ends a test that needs on-screen OpenGL where the display offers none: a
// skip on the headless platform, a failure in the run on a private X server
// that sets SORELLE_REQUIRE_ONSCREEN_GL, where the tests must show their frames.
#define END_WITHOUT_ONSCREEN_GL(why)                                                                         \
    do {                                                                                                     \
        if (std::getenv("SORELLE_REQUIRE_ONSCREEN_GL")) {                                                    \
            FAIL() << "no on-screen OpenGL 4.5 on this display: " << (why);                                  \
        } else {                                                                                             \
            GTEST_SKIP() << "no on-screen OpenGL 4.5 here: " << (why);                                       \
        }                                                                                                    \
    } while (0)
