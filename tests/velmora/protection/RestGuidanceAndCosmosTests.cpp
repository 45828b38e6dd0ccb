/*
 * Checks two rest preferences: which guidance a stored activity choice leads to, and whether the
 * cosmos switch and the settings reader agree on a stored value. The first is a pure table of
 * inputs and results. The second joins a temporary store to both the toggle and the global
 * settings reader, then changes the store by a click and by a direct write, comparing both sides
 * after each. The reader is global state, so the test detaches it before its store goes away.
 */
#include "kit/foundation/Defaults.hpp"
#include "kit/ui/Graphics.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/protection/RestCosmosToggle.hpp"
#include "velmora/app/RestGuidance.hpp"
#include "velmora/world/planet/RestCosmosSettings.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include "TestPaths.hpp"

namespace {

using velmora::RestGuidance;

// Matching is exact: a capital letter, a trailing space or an empty choice falls back to the
// prompt. The breathing flag matters for "breathe", which gives breathing when it is true and the
// prompt when it is false.
TEST(RestGuidance, ResolvesTheChosenActivityExactly)
{
    struct Row {
        const char* choice;
        bool breathingGuidance;
        RestGuidance expected;
    };
    for (const auto& row : std::vector<Row>{{"breathe", true, RestGuidance::breathing},
                                            {"breathe", false, RestGuidance::prompt},
                                            {"walk", true, RestGuidance::awayFromScreen},
                                            {"water", false, RestGuidance::awayFromScreen},
                                            {"lookAway", true, RestGuidance::awayFromScreen},
                                            {"quiet", true, RestGuidance::quiet},
                                            {"Walk", true, RestGuidance::prompt},
                                            {"", true, RestGuidance::prompt},
                                            {"walk ", true, RestGuidance::prompt}}) {
        EXPECT_EQ(velmora::RestGuidanceRules::resolve(row.choice, row.breathingGuidance), row.expected)
            << row.choice << " " << row.breathingGuidance;
    }
}

TEST(RestCosmosToggle, TheSwitchWritesThePreferenceAndOnlyABooleanTurnsItOff)
{
    kit_harness::Language chinese("zh_CN.UTF-8");
    testing_support::TemporaryFolder folder;
    kit::Defaults store("org.sorelle.velmora.cosmos-tests", folder.path());
    // The lambda refers to the local store, so it must not stay installed after this test; the
    // last line replaces it with an empty one.
    velmora::RestCosmosSettings::setStore([&](const std::string& key) { return store.boolValue(key); });

    // The toggle is built from the store on each rebuild, so a write that bypasses the switch
    // shows after an invalidate.
    kit_harness::Stage stage(
        [&] { return velmora::RestCosmosToggle{velmora::RestCosmosToggle::preference(store)}.body(); },
        {360, 120});
    auto toggle = stage.byId("restCosmos");
    EXPECT_EQ(toggle.value, "1") << "a fresh suite shows the switch on";
    EXPECT_TRUE(velmora::RestCosmosSettings::isEnabled());

    const auto folderOut = std::filesystem::path(SORELLE_TEST_OUTPUT) / "protection";
    std::filesystem::create_directories(folderOut);
    ASSERT_TRUE(kit::Graphics::writePNG(*stage.render(2), (folderOut / "cosmos-row.png").string()));

    stage.host->pointerPressed(toggle.frame.center());
    stage.host->pointerReleased(toggle.frame.center());
    stage.host->update();
    EXPECT_EQ(store.boolValue("restCosmos"), false);
    EXPECT_FALSE(velmora::RestCosmosSettings::isEnabled());
    EXPECT_EQ(stage.byId("restCosmos").value, "0");

    // The word "false" is stored as text, not as a boolean. It replaces the false that the click
    // wrote, and both the switch and the settings go back to on.
    store.setString("restCosmos", "false");
    stage.host->invalidate();
    stage.host->update();
    EXPECT_EQ(stage.byId("restCosmos").value, "1") << "a stored text reads on";
    EXPECT_TRUE(velmora::RestCosmosSettings::isEnabled());
    velmora::RestCosmosSettings::setStore({});
}

} // namespace
