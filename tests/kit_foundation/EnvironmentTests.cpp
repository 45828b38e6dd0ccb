/*
 * Checks how the base folders follow from environment variables. An environment built from a map
 * answers only from that map, while the process-backed one looks a variable up again on each call.
 */
#include "kit/foundation/Environment.hpp"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TEST(Environment, XdgFoldersUseAbsoluteVariablesAndOtherwiseTheHomeDefaults)
{
    struct Case {
        kit::Environment::Variables variables;
        std::string config, data, cache, state;
    };
    // Each folder is decided on its own. In the last row two variables are unusable and two are
    // missing, and both kinds end at the default under HOME.
    const Case cases[] = {
        {{{"HOME", "/home/ada"}},
         "/home/ada/.config",
         "/home/ada/.local/share",
         "/home/ada/.cache",
         "/home/ada/.local/state"},
        {{{"HOME", "/home/ada"},
          {"XDG_CONFIG_HOME", "/x/config"},
          {"XDG_DATA_HOME", "/x/data"},
          {"XDG_CACHE_HOME", "/x/cache"},
          {"XDG_STATE_HOME", "/x/state"}},
         "/x/config",
         "/x/data",
         "/x/cache",
         "/x/state"},
        // Empty and relative values are invalid and ignored.
        {{{"HOME", "/home/ada"}, {"XDG_CONFIG_HOME", ""}, {"XDG_DATA_HOME", "relative/data"}},
         "/home/ada/.config",
         "/home/ada/.local/share",
         "/home/ada/.cache",
         "/home/ada/.local/state"},
    };
    for (const auto& c : cases) {
        kit::Environment environment(c.variables);
        EXPECT_EQ(environment.configHome(), c.config);
        EXPECT_EQ(environment.dataHome(), c.data);
        EXPECT_EQ(environment.cacheHome(), c.cache);
        EXPECT_EQ(environment.stateHome(), c.state);
    }
}

TEST(Environment, AFixedMapHidesTheProcessAndTheProcessIsReadLive)
{
    kit::Environment fixed({{"EMPTY", ""}, {"SET", "value"}});
    EXPECT_EQ(fixed.value("SET"), "value");
    // An empty variable counts as set for value() but as absent for nonEmpty().
    EXPECT_EQ(fixed.value("EMPTY"), "");
    EXPECT_FALSE(fixed.nonEmpty("EMPTY"));
    EXPECT_FALSE(fixed.value("PATH"));
    // Without HOME the account database answers; it is always an absolute path.
    EXPECT_TRUE(fixed.home().is_absolute());

    auto process = kit::Environment::process();
    ::setenv("SORELLE_ENVIRONMENT_TEST", "one", 1);
    // The environment object was made before the variable existed, so a snapshot taken at
    // construction would miss this value and the later change to "two".
    EXPECT_EQ(process.value("SORELLE_ENVIRONMENT_TEST"), "one");
    ::setenv("SORELLE_ENVIRONMENT_TEST", "two", 1);
    EXPECT_EQ(process.value("SORELLE_ENVIRONMENT_TEST"), "two");
    ::unsetenv("SORELLE_ENVIRONMENT_TEST");
    // The variable is removed again because the process environment is shared with the other tests
    // in the same run.
    EXPECT_FALSE(process.value("SORELLE_ENVIRONMENT_TEST"));
}

} // namespace
