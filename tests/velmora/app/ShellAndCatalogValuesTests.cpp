/*
 * Checks two settings types by comparing whole values. Preferences are read back from a defaults
 * store in a temporary folder after each change to it, and world catalog settings are filled with
 * altered values, then stripped of their developer overrides. Whole-value equality means that a
 * field changed by mistake fails the test as well.
 */
#include "kit/foundation/Defaults.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "velmora/app/ShellPreferences.hpp"
#include "velmora/values/WorldCatalogSettings.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ShellPreferences, OnlyStoredBooleansCount)
{
    testing_support::TemporaryFolder folder;
    kit::Defaults defaults("shell", folder / "config");
    EXPECT_EQ(velmora::ShellPreferences::load(defaults), velmora::ShellPreferences{});
    defaults.setBool("hideInterface", true);
    defaults.setString("developerToolsVisible", "true"); // a text is not a Boolean
    // The text under developerToolsVisible reads as false, the same as an absent key, while
    // hideInterface beside it still counts.
    EXPECT_EQ(velmora::ShellPreferences::load(defaults), (velmora::ShellPreferences{true, false}));
    defaults.setBool("developerToolsVisible", true);
    EXPECT_EQ(velmora::ShellPreferences::load(defaults), (velmora::ShellPreferences{true, true}));
}

TEST(WorldCatalogSettings, DroppingDeveloperOverridesKeepsTheLivingWorld)
{
    velmora::WorldCatalogSettings changed;
    changed.enabled = true;
    changed.zone = "reef";
    changed.selected = 12;
    changed.inspect = changed.isolate = changed.paused = changed.forceDetail = true;
    changed.speed = 2;
    changed.timeOffset = 30;
    changed.inspectionDistance = 3;
    changed.inspectionAngle = 1;
    changed.luminousDrift = false;
    changed.glowStrength = 0.2f;
    changed.scenicSite = 2;
    changed.ecosystemEnabled = true;
    changed.ecosystemSamples.resize(2);
    changed.settled = {{12, 0.5f}};
    changed.localGlowGain = 0.3f;
    changed.localMotionGain = 0.4f;
    changed.localPulsePhase = 0.6f;

    // Starts from the defaults and copies over just the six fields that must survive; the others
    // set above, such as zone, speed and glowStrength, must return to their default values.
    velmora::WorldCatalogSettings expected;
    expected.ecosystemEnabled = true;
    expected.ecosystemSamples = changed.ecosystemSamples;
    expected.settled = changed.settled;
    expected.localGlowGain = 0.3f;
    expected.localMotionGain = 0.4f;
    expected.localPulsePhase = 0.6f;
    EXPECT_EQ(changed.withoutDeveloperOverrides(), expected);
    // Settings with nothing overridden come through unchanged.
    EXPECT_EQ(velmora::WorldCatalogSettings{}.withoutDeveloperOverrides(), velmora::WorldCatalogSettings{});
}

} // namespace
