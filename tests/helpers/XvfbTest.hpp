#pragma once

// A test on a private X server with its own connection to it (see XvfbProgram.hpp); skipped where Xvfb is
// missing. `Base` is the GoogleTest fixture it extends (testing::Test, or testing::TestWithParam<…>).
#include "helpers/PrivateXServer.hpp"
#include "helpers/XvfbProgram.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace sorelle_test {

template <class Base = testing::Test> struct XvfbTest : Base {
    PrivateXServer server;
    std::optional<XSide> x;

    void SetUp() override
    {
        if (server.display().empty()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        x.emplace(server.display());
        ASSERT_TRUE(x->ok());
    }
};

} // namespace sorelle_test
