/*
 * Pins the numbers behind the simulated weather, its lightning and the slow automatic orbit. The
 * functions under test are static and take time as an argument, so a moment can be sampled
 * directly without stepping up to it, and in any order. Most expected values are fixed figures, so
 * a change to a formula or a table shows up here as a failure. The rest check rules that hold
 * between samples: clamped inputs match their limits, the sun's direction keeps unit length, and
 * strikes stay inside their time slots.
 */
#include "WorldTestNumbers.hpp"

#include "tessavin/world/AutonomousOrbit.hpp"
#include "tessavin/world/WorldClimate.hpp"
#include "tessavin/world/WorldLightning.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessavin {
namespace {

using Preset = WorldWeatherPreset;
using world_test::inf;
using world_test::nan;

float length(const WorldClimateState::Vector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
// For unit vectors this is the cosine of the angle between them, which is how the interpolation
// test compares directions.
float dot(const WorldClimateState::Vector& a, const WorldClimateState::Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The tolerance applies to each component by itself, and zero asks for an exact match.
void expectVector(const WorldClimateState::Vector& v, float x, float y, float z, float tolerance = 1e-5f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

TEST(WorldWeatherPreset, textsAndOrder)
{
    const char* names[] = {"living", "clear", "mist", "overcast", "rain", "storm", "snow", "sunset", "night"};
    // The count is written out, so a new preset needs both a name in the list and a higher bound
    // here. The order of the names is the order of the cases.
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(toString(allWorldWeatherPresetCases()[i]), names[i]);
        EXPECT_EQ(parseWorldWeatherPreset(names[i]), allWorldWeatherPresetCases()[i]);
    }
    EXPECT_EQ(parseWorldWeatherPreset("Living"), std::nullopt);
    EXPECT_EQ(parseWorldWeatherPreset(""), std::nullopt);
}

TEST(WorldClimate, livingAtTimeZero)
{
    const WorldClimateState s = WorldClimate::sample(0, Preset::living, 1);
    EXPECT_NEAR(s.cloudCoverage, 0.2469, 1e-4);
    EXPECT_EQ(s.rain, 0);
    EXPECT_EQ(s.snow, 0);
    EXPECT_EQ(s.storm, 0);
    EXPECT_NEAR(s.haze, 0.0772, 1e-4);
    EXPECT_NEAR(s.wind, 0.2317, 1e-4);
    expectVector(s.sunDirection, 0.248833f, 0.746500f, 0.617106f);
    expectVector(s.sunColor, 1, 0.82f, 0.62f);
    EXPECT_NEAR(s.sunIntensity, 4.117, 1e-3);
    EXPECT_NEAR(s.ambient, 0.951, 1e-3);
    EXPECT_EQ(s.cloudAngle, 0);
    EXPECT_EQ(s.cloudEvolution, 0);
}

// One turn of the sun takes 1560 s. Half a turn, at 780, gives the exact opposite of the starting
// direction, and a quarter, at 390, puts the sun on the horizon with y at 0.
TEST(WorldClimate, livingSunCirclesThePlanet)
{
    const WorldClimateState night = WorldClimate::sample(780, Preset::living, 1);
    expectVector(night.sunDirection, -0.248833f, -0.746500f, -0.617106f, 1e-4f);
    expectVector(night.sunColor, 0.5f, 0.68f, 1, 1e-4f);
    // Clouds dim the ambient light as well, so their factor is divided out to leave the night
    // level of 0.28. At a coverage of 0.93 that factor would be 1 - 0.24 = 0.76.
    EXPECT_NEAR(night.ambient / (1 - 0.24 * (night.cloudCoverage - 0.22) / 0.71), 0.28, 1e-4)
        << "no daylight";
    const WorldClimateState horizon = WorldClimate::sample(390, Preset::living, 1);
    EXPECT_NEAR(horizon.sunDirection.y, 0, 1e-4);
    const WorldClimateState back = WorldClimate::sample(1560, Preset::living, 1);
    expectVector(back.sunDirection, 0.248833f, 0.746500f, 0.617106f, 1e-4f);
    // Covers nearly two turns in steps that don't line up with the period.
    for (double t = 0; t < 3000; t += 37)
        EXPECT_NEAR(length(WorldClimate::sample(t, Preset::living, 1).sunDirection), 1, 1e-5);
}

TEST(WorldClimate, timeAndPaceAreSanitised)
{
    const WorldClimateState zero = WorldClimate::sample(0, Preset::living, 1);
    // Infinity falls back to time zero like the other unusable values; it isn't treated as a very
    // late time.
    for (double t : {-5.0, nan, inf, -inf})
        EXPECT_EQ(WorldClimate::sample(t, Preset::living, 1), zero) << t;
    // Finite times are capped at 1e9 instead.
    EXPECT_EQ(WorldClimate::sample(2e9, Preset::living, 1), WorldClimate::sample(1e9, Preset::living, 1));
    EXPECT_EQ(WorldClimate::sample(1234, Preset::living, 0), zero);
    EXPECT_EQ(WorldClimate::sample(1234, Preset::living, -3), zero);
    // Pace multiplies time and is capped at 16, so 100 s at pace 20 equals 1600 s at pace 1. A NaN
    // pace counts as 1, while zero or a negative pace holds the climate at its start.
    EXPECT_EQ(WorldClimate::sample(100, Preset::living, 20), WorldClimate::sample(1600, Preset::living, 1));
    EXPECT_EQ(WorldClimate::sample(100, Preset::living, nan), WorldClimate::sample(100, Preset::living, 1));
}

TEST(WorldClimate, fixedPresetsHoldStillButForTheClouds)
{
    const WorldClimateState storm = WorldClimate::sample(5000, Preset::storm, 1);
    // Float literals are needed for these exact comparisons, because 0.99 as a double differs from
    // the stored float.
    EXPECT_EQ(storm.cloudCoverage, 0.99f);
    EXPECT_EQ(storm.storm, 0.94f);
    EXPECT_EQ(storm.sunIntensity, 0.92f);
    const WorldClimateState night = WorldClimate::sample(5, Preset::night, 1);
    expectVector(night.sunDirection, -0.378997f, -0.468759f, -0.797888f, 0);
    for (Preset preset : allWorldWeatherPresetCases()) {
        if (preset == Preset::living)
            continue;
        WorldClimateState early = WorldClimate::sample(10, preset, 1);
        WorldClimateState late = WorldClimate::sample(98765, preset, 1);
        // Must run before the next lines copy the cloud fields over. Once those match, comparing
        // the whole state proves that nothing else moved in between.
        EXPECT_NE(early.cloudAngle, late.cloudAngle);
        early.cloudAngle = late.cloudAngle;
        early.cloudEvolution = late.cloudEvolution;
        EXPECT_EQ(early, late) << toString(preset);
    }
    const WorldClimateState later = WorldClimate::sample(1000, Preset::clear, 1);
    // The angle is 0.9 plus a sway of at most 0.14, about 1.002 at 1000 s.
    EXPECT_NEAR(later.cloudAngle, 0.9 + 0.14 * std::sin(1000.0 / 430), 1e-6);
    EXPECT_NEAR(later.cloudEvolution, 10 + 0.22 * std::sin(1000.0 / 113), 1e-5);
}

TEST(WorldClimate, interpolation)
{
    const WorldClimateState clear = WorldClimate::sample(0, Preset::clear, 1);
    const WorldClimateState storm = WorldClimate::sample(0, Preset::storm, 1);
    // Halfway between coverages of 0.2 and 0.99.
    EXPECT_NEAR(clear.interpolated(storm, 0.5f).cloudCoverage, 0.595, 1e-6);
    // The amount is clamped to 0 to 1 and NaN counts as 0, so both ends return their state
    // exactly, without rounding.
    EXPECT_EQ(clear.interpolated(storm, -1), clear);
    EXPECT_EQ(clear.interpolated(storm, 0), clear);
    EXPECT_EQ(clear.interpolated(storm, std::numeric_limits<float>::quiet_NaN()), clear);
    EXPECT_EQ(clear.interpolated(storm, 1), storm);
    EXPECT_EQ(clear.interpolated(storm, 2), storm);

    WorldClimateState down = clear;
    // Opposite suns are the hard case: their plain average is a zero vector, which has no
    // direction to normalise. The result must still be a unit vector, at right angles to both.
    down.sunDirection = {-clear.sunDirection.x, -clear.sunDirection.y, -clear.sunDirection.z};
    const WorldClimateState::Vector half = clear.interpolated(down, 0.5f).sunDirection;
    EXPECT_NEAR(length(half), 1, 1e-5);
    EXPECT_NEAR(dot(half, clear.sunDirection), 0, 1e-3) << "the table's sun is unit only to six digits";

    const WorldClimateState sunset = WorldClimate::sample(0, Preset::sunset, 1);
    const WorldClimateState::Vector between = clear.interpolated(sunset, 0.5f).sunDirection;
    EXPECT_NEAR(length(between), 1, 1e-5);
    // Equal cosines to both ends mean equal angles, so the sun turns along the arc at an even
    // rate.
    EXPECT_NEAR(dot(between, clear.sunDirection), dot(between, sunset.sunDirection), 1e-5)
        << "halfway along the arc";
}

TEST(WorldLightning, slotHashesAndStrikeTimes)
{
    EXPECT_EQ(WorldLightning::slotHash(0), 0x190ED867u);
    EXPECT_EQ(WorldLightning::slotHash(0), 420403303u);
    EXPECT_NEAR(WorldLightning::strikeTime(0), 22.14401465, 1e-8);
    EXPECT_NEAR(WorldLightning::strikeTime(1), 46.4923, 1e-4);
    // Slots are 32 s long and each strike falls 12 to 24 s into its own. Slot 1 allows 44 to 56
    // and strikes at 46.49. Strikes in neighbouring slots are therefore at least 20 s apart.
    for (std::int64_t n = 0; n < 200; ++n) {
        const double strike = WorldLightning::strikeTime(n);
        EXPECT_GE(strike, 32.0 * n + 12);
        EXPECT_LE(strike, 32.0 * n + 24);
    }
}

TEST(WorldLightning, flashAndThunder)
{
    // Before the first strike the event already carries slot 0's seed, with no age, flash or
    // thunder.
    const WorldLightningEvent before = WorldLightning::event(22.0, 1, false);
    EXPECT_EQ(before, (WorldLightningEvent{0, 0x190ED867u, 0, 0}));
    const WorldLightningEvent strike = WorldLightning::event(22.2, 1, false);
    EXPECT_EQ(strike.seed, 0x190ED867u);
    // 22.2 - 22.144 = 0.056 s after the strike, while the flash is still lit.
    EXPECT_NEAR(strike.age, 0.0560, 1e-4);
    EXPECT_NEAR(strike.flash, 0.489, 1e-3);
    // Thunder trails the light: about 3.36 s after the strike the flash is gone and the sound is
    // heard.
    const WorldLightningEvent thunder = WorldLightning::event(25.5, 1, false);
    EXPECT_EQ(thunder.flash, 0);
    EXPECT_NEAR(thunder.thunderGain, 0.64, 1e-6);
    // 40 s lies in slot 1, but that slot doesn't strike until 46.49. Until then the event stays
    // with the previous strike, so its age runs on to 40 - 22.144 = 17.86 instead of restarting at
    // 32.
    const WorldLightningEvent stillSlotZero = WorldLightning::event(40, 1, false);
    EXPECT_EQ(stillSlotZero.seed, 0x190ED867u);
    EXPECT_NEAR(stillSlotZero.age, 17.86, 1e-2);
    EXPECT_EQ(WorldLightning::event(47, 1, false).seed, WorldLightning::slotHash(1));
}

TEST(WorldLightning, weakStormsAndReducedMotionShowNothing)
{
    for (float storm : {0.0f, 0.1f, 0.24f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        const WorldLightningEvent e = WorldLightning::event(22.2, storm, false);
        EXPECT_EQ(e.flash, 0) << storm;
        EXPECT_EQ(e.thunderGain, 0) << storm;
        EXPECT_NEAR(e.age, 0.0560, 1e-4) << "seed and age still advance";
    }
    // At 25.5 s a full storm would give a thunder gain of 0.64, so this shows that reduced motion
    // silences the thunder along with the flash.
    const WorldLightningEvent reduced = WorldLightning::event(25.5, 1, true);
    EXPECT_EQ(reduced.flash, 0);
    EXPECT_EQ(reduced.thunderGain, 0);
    EXPECT_EQ(reduced.seed, 0x190ED867u);
    for (double t : {nan, -4.0, inf})
        EXPECT_EQ(WorldLightning::event(t, 1, false), WorldLightning::event(0, 1, false));
}

TEST(AutonomousOrbit, rate)
{
    EXPECT_NEAR(AutonomousOrbit::rate(0, 38, 0.3f, true, false), 0.009297, 1e-6);
    // 29 is midway between 20, where the orbit stops, and 38, and gives half the rate.
    EXPECT_NEAR(AutonomousOrbit::rate(0, 29, 0.3f, true, false), 0.004649, 1e-6);
    EXPECT_EQ(AutonomousOrbit::rate(0, 20, 0.3f, true, false), 0);
    // From here each line spoils one argument of the first call, and each is enough to stop the
    // orbit.
    EXPECT_EQ(AutonomousOrbit::rate(0, 38, 0.66f, true, false), 0);
    EXPECT_EQ(AutonomousOrbit::rate(0, 38, 0.3f, false, false), 0);
    EXPECT_EQ(AutonomousOrbit::rate(0, 38, 0.3f, true, true), 0);
    EXPECT_EQ(AutonomousOrbit::rate(nan, 38, 0.3f, true, false), 0);
    EXPECT_EQ(AutonomousOrbit::rate(0, inf, 0.3f, true, false), 0);
    EXPECT_EQ(AutonomousOrbit::rate(0, 38, std::numeric_limits<float>::infinity(), true, false), 0);
    // Negative values of the first and third arguments act as zero, unlike the non-finite ones
    // above, which stop the orbit.
    EXPECT_EQ(AutonomousOrbit::rate(-50, 38, -2.0f, true, false),
              AutonomousOrbit::rate(0, 38, 0.0f, true, false));
    // The rate tapers as the third argument grows: 0.51 still turns, more slowly than 0.3, and
    // 0.66 has stopped.
    const float zoomedIn = AutonomousOrbit::rate(0, 38, 0.51f, true, false);
    EXPECT_GT(zoomedIn, 0);
    EXPECT_LT(zoomedIn, AutonomousOrbit::rate(0, 38, 0.3f, true, false));
}

} // namespace
} // namespace tessavin
