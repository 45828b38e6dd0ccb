/*
 * Checks the light that accompanies a focus round, from the record to the directions it shines in.
 * A snapshot is reduced to a small input of round state, counted seconds and declared seconds. The
 * presentation takes that input frame by frame, keeps a smooth clock and a fading level, and
 * derives breath, sweep, sunrise and ripple from the clock through stateless functions. The basis
 * turns progress into unit vectors around the view, and a stored setting decides whether the light
 * is on.
 */
#include "WorldTestNumbers.hpp"

#include "kit/foundation/Defaults.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "tessavin/world/FocusLight.hpp"
#include "tessavin/world/FocusLightBasis.hpp"
#include "tessavin/world/FocusLightInput.hpp"
#include "tessavin/world/FocusLightPresentation.hpp"
#include "tessavin/world/VelmoraInstance.hpp"
#include "tessavin/world/FocusLightSetting.hpp"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

using namespace tessavin;
using Round = WorkingAuroraInput::Round;

using world_test::inf;
using world_test::nan;

TEST(FocusLight, RippleTable)
{
    struct Row {
        double counted;
        double declared;
        double expected;
    };
    // A ripple climbs evenly from 0 to 1 over 14 s and then is gone: 307 is 7 s past the
    // five-minute mark, so 7/14 = 0.5, and 314 gives 0. The end ripple is timed to finish with the
    // round, so for 600 s it starts at 586 and 590 gives 4/14. No ripple starts at the declared
    // end itself, which is why 610 of 600 gives 0. A declared length that is not usable leaves the
    // five-minute ripples alone.
    const std::vector<Row> rows = {
        {150, 1500, 0},
        {300, 1500, 0},
        {307, 1500, 0.5},
        {314, 1500, 0},
        {1493, 1500, 0.5},
        {1500, 1500, 0},
        {1507, 1500, 0},
        {1200, 1500, 0},
        {1210, 1500, 10.0 / 14},
        {590, 600, 4.0 / 14},
        {600, 600, 0},
        {610, 600, 0},
        {307, 600, 0.5},
        {303, 320, 0},
        {313, 320, 0.5}, // a five-minute ripple 6 s before the end ripple is dropped
        {307, 10, 0.5},
        {7, 10, 0}, // declared 10 s: only the five-minute ripples count
        {0, 1500, 0},
        {-5, 1500, 0},
        {nan, 1500, 0},
        {inf, 1500, 0},
        {307, nan, 0.5},
        {307, -1, 0.5},
    };
    for (const Row& row : rows) {
        EXPECT_NEAR(FocusLight::ripple(row.counted, row.declared), row.expected, 1e-12)
            << row.counted << " of " << row.declared;
    }
}

TEST(FocusLight, SunriseBreathAndStrength)
{
    EXPECT_EQ(FocusLight::sunriseEnvelope(0), 0);
    EXPECT_EQ(FocusLight::sunriseEnvelope(1), 0);
    // Progress that is NaN counts as finished: the glow is gone, the angle below is at its last
    // value of 2.0, and the sweep is complete.
    EXPECT_EQ(FocusLight::sunriseEnvelope(nan), 0);
    for (const double s : {0.125, 0.3, 0.5}) {
        EXPECT_EQ(FocusLight::sunriseEnvelope(s), 1) << s;
    }
    // The glow reaches full strength within the first eighth, so half of that time gives half the
    // glow.
    EXPECT_NEAR(FocusLight::sunriseEnvelope(0.0625), 0.5, 1e-12);
    EXPECT_NEAR(FocusLight::sunriseAngle(0), -0.12, 1e-12);
    EXPECT_NEAR(FocusLight::sunriseAngle(nan), 2.0, 1e-12);
    EXPECT_NEAR(FocusLight::sunriseAngle(3), 2.0, 1e-12);

    EXPECT_NEAR(FocusLight::breath(0), 0, 1e-12);
    EXPECT_NEAR(FocusLight::breath(5), 1, 1e-12);
    EXPECT_NEAR(FocusLight::breath(20), 0, 1e-12);
    // With no usable time the breath rests at its middle, the value that reduced motion shows as
    // well.
    EXPECT_EQ(FocusLight::breath(nan), 0.5);
    EXPECT_EQ(FocusLight::sweep(0), 0);
    EXPECT_EQ(FocusLight::sweep(-3), 0);
    EXPECT_EQ(FocusLight::sweep(10), 0.5);
    EXPECT_EQ(FocusLight::sweep(nan), 1);

    // Strength grows from 0.4 to 1 with the share of the round done: 750 of 1500 s gives 0.4 + 0.6
    // · 0.5 = 0.7. Beyond the declared end it stays at 1, and unusable numbers fall back to 0.4.
    EXPECT_EQ(FocusLight::strength(0, 1500), 0.4);
    EXPECT_EQ(FocusLight::strength(1500, 1500), 1.0);
    EXPECT_EQ(FocusLight::strength(3000, 1500), 1.0);
    EXPECT_NEAR(FocusLight::strength(750, 1500), 0.7, 1e-12);
    for (const auto& [c, d] :
         {std::pair{600.0, 0.0}, {600.0, -5.0}, {600.0, nan}, {nan, 1500.0}, {-60.0, 1500.0}}) {
        EXPECT_EQ(FocusLight::strength(c, d), 0.4);
    }
}

SessionSnapshot working(double workSeconds, SessionPhase phase = SessionPhase::working)
{
    SessionSnapshot s;
    s.phase = phase;
    // Set whatever the phase is, so that passing `paused` gives a round held out of work and not
    // one with no origin.
    s.previousPhase = SessionPhase::working;
    s.sessionID = *kit::UUID::parse("33333333-3333-3333-3333-333333333333");
    s.cycleWorkMinutes = 25;
    WorkSessionRecord round;
    round.id = *s.sessionID;
    round.workSeconds = workSeconds;
    s.workSessions.push_back(round);
    return s;
}

TEST(FocusLightInput, FromTheRecord)
{
    EXPECT_EQ(FocusLightInput::from(working(90)), (FocusLightInput{Round::running, 90, 1500}));
    EXPECT_EQ(FocusLightInput::from(working(90, SessionPhase::paused)),
              (FocusLightInput{Round::held, 90, 1500}));
    EXPECT_EQ(FocusLightInput::from(working(nan)), (FocusLightInput{Round::running, 0, 1500}));
    EXPECT_EQ(FocusLightInput::from(working(-4)), (FocusLightInput{Round::running, 0, 1500}));
    // The round is still in the record during the rest, but the phase alone turns the input off,
    // its seconds included.
    EXPECT_EQ(FocusLightInput::from(working(90, SessionPhase::resting)), FocusLightInput::off);
    EXPECT_EQ(FocusLightInput::off, (FocusLightInput{Round::none, 0, 0}));
}

// Sixty frames a second against once-a-second inputs: the shown clock runs smoothly and never far ahead.
TEST(FocusLightPresentation, ShownClockTimeline)
{
    FocusLightPresentation p;
    p.advance({Round::running, 100, 1500}, true, 1.0 / 60, false);
    EXPECT_EQ(p.shownSeconds, 100) << "the first input sets the clock";
    // The counted seconds stay at 100 while 30 frames add 0.5 s, which is how the clock moves
    // between two inputs.
    for (int frame = 0; frame < 30; ++frame) {
        p.advance({Round::running, 100, 1500}, true, 1.0 / 60, false);
    }
    EXPECT_NEAR(p.shownSeconds, 100.5, 1e-9);
    // Another 2 s of frames would bring the clock to 102.5 if it were not held.
    for (int frame = 0; frame < 120; ++frame) {
        p.advance({Round::running, 100, 1500}, true, 1.0 / 60, false);
    }
    EXPECT_EQ(p.shownSeconds, 101.5) << "held to 1.5 s ahead of the counted seconds";

    struct Row {
        const char* what;
        double shown;
        FocusLightInput input;
        double elapsed;
        double expected;
    };
    // Most rows preset the clock and pass no time, so the correction shows by itself. A small lead
    // is trimmed, but a large one means the count was set back, and the clock follows it down.
    // Falling behind is not eased: from 90 the clock goes straight to 100.
    const std::vector<Row> rows = {
        {"3 s ahead is held to 1.5 s", 103, {Round::running, 100, 1500}, 0, 101.5},
        {"4.5 s ahead is still held", 104.5, {Round::running, 100, 1500}, 0, 101.5},
        {"more than 4.5 s ahead jumps back (a reset)", 104.6, {Round::running, 100, 1500}, 0, 100},
        {"behind the counted seconds jumps forward", 90, {Round::running, 100, 1500}, 0.1, 100},
        {"held keeps the clock still", 100.7, {Round::held, 100, 1500}, 0.5, 100.7},
        {"none leaves the clock as it was", 55, {Round::none, 0, 0}, 0.5, 55},
        {"elapsed not finite counts as 0", 100.2, {Round::running, 100, 1500}, nan, 100.2},
    };
    for (const Row& row : rows) {
        FocusLightPresentation q;
        q.shownSeconds = row.shown;
        q.advance(row.input, true, row.elapsed, false);
        EXPECT_NEAR(q.shownSeconds, row.expected, 1e-12) << row.what;
    }
}

TEST(FocusLightPresentation, LevelFadesWithItsTimeConstant)
{
    FocusLightPresentation p;
    // One time constant of 1.7 s covers 1 - 1/e of the way, about 63%.
    p.advance({Round::running, 0, 1500}, true, 1.7, false);
    EXPECT_NEAR(p.level, 1 - std::exp(-1.0), 1e-12);
    p.settle({Round::running, 750, 1500}, true, false);
    EXPECT_EQ(p.level, 1);
    EXPECT_NEAR(p.strength, 0.7, 1e-12);
    // Held: the level falls with τ 1.7 s; the strength and clock stay.
    p.advance({Round::held, 750, 1500}, true, 1.7, false);
    EXPECT_NEAR(p.level, std::exp(-1.0), 1e-12);
    EXPECT_EQ(p.shownSeconds, 750);
    // Switched off: it fades to exactly 0 once below 0.002.
    for (int i = 0; i < 20 && p.level > 0; ++i) {
        p.advance({Round::running, 750, 1500}, false, 1.0, false);
    }
    EXPECT_EQ(p.level, 0);
    EXPECT_EQ(p.declaredSeconds, 1500);

    FocusLightPresentation reduced;
    // No time passes in this frame, so the full level comes from the reduced motion flag. The
    // moving parts then hold still values although the clock is at 5 s.
    reduced.advance({Round::running, 5, 1500}, true, 0, true);
    EXPECT_EQ(reduced.level, 1);
    EXPECT_EQ(reduced.breath(), 0.5);
    EXPECT_EQ(reduced.sweep(), 1);
    EXPECT_EQ(reduced.sunrise(), 0);
    EXPECT_EQ(reduced.ripple(), 0);

    FocusLightPresentation rising;
    // The sweep lasts 20 s, so 2.5 s is 0.125 of it, exactly where the sunrise glow reaches its
    // full value.
    rising.settle({Round::running, 2.5, 1500}, true, false);
    EXPECT_EQ(rising.sweep(), 0.125);
    EXPECT_EQ(rising.sunrise(), 1);
    rising.settle({Round::running, 307, 1500}, true, false);
    EXPECT_NEAR(rising.ripple(), 0.5, 1e-12);
}

float length(const FocusLightBasis::Vector& v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

TEST(FocusLightBasis, OrthonormalWithFallbacks)
{
    // The eye stands at z = 3 and looks at the origin, so forward is -z, and right is forward ×
    // up.
    const FocusLightBasis basis({0, 0, 3}, {0, 0, 0}, {0, 1, 0});
    EXPECT_EQ(basis.forward, (FocusLightBasis::Vector{0, 0, -1}));
    EXPECT_EQ(basis.right, (FocusLightBasis::Vector{1, 0, 0}));
    EXPECT_EQ(basis.up, (FocusLightBasis::Vector{0, 1, 0}));

    // Eye and target coincide, so no view direction can be computed and forward falls back to -z.
    // A NaN target gets the same fallback further down.
    const FocusLightBasis degenerate({1, 2, 3}, {1, 2, 3}, {0, 1, 0});
    EXPECT_EQ(degenerate.forward, (FocusLightBasis::Vector{0, 0, -1}));
    // The view runs along the given up vector, so their cross product is zero and gives no right
    // vector; a substitute must still yield a unit one.
    const FocusLightBasis alongUp({0, 0, 0}, {0, 5, 0}, {0, 1, 0});
    EXPECT_EQ(alongUp.right, (FocusLightBasis::Vector{1, 0, 0}));
    const FocusLightBasis sideways({0, 0, 0}, {2, 0, 0}, {1, 0, 0}); // up along the view
    EXPECT_EQ(sideways.right, (FocusLightBasis::Vector{0, 0, 1}));
    const FocusLightBasis broken({0, 0, 0}, {nan, 0, 0}, {0, 1, 0});
    EXPECT_EQ(broken.forward, (FocusLightBasis::Vector{0, 0, -1}));

    // The sun starts just below straight ahead and climbs to 2.0 rad; every direction is a unit vector.
    // Along forward the unnormalised direction has cos θ; across, sin θ times |(0.62, 0.78)|.
    const auto along = [](double theta) {
        // 0.9928 is 0.62² + 0.78², the squared length of the sideways part. The sign is negative
        // because forward is -z here and the checks read the z component.
        return -std::cos(theta) /
               std::sqrt(std::pow(std::cos(theta), 2) + 0.9928 * std::pow(std::sin(theta), 2));
    };
    const auto start = basis.sunDirection(0);
    EXPECT_NEAR(start[2], along(-0.12), 1e-6);
    EXPECT_LT(start[1], 0);
    const auto end = basis.sunDirection(1);
    EXPECT_NEAR(end[2], along(2.0), 1e-6);
    EXPECT_EQ(basis.sunDirection(nan), end);
    // The basis works in floats, hence a tolerance of 1e-6 where the double-based tests use 1e-12.
    for (double s = 0; s <= 1; s += 0.1) {
        EXPECT_NEAR(length(basis.sunDirection(s)), 1, 1e-6);
        EXPECT_NEAR(length(basis.glowDirection(static_cast<float>(s) - 0.5f, static_cast<float>(s))), 1,
                    1e-6);
    }
    // The second argument is held to at most 1, and NaN counts as 1 too.
    EXPECT_EQ(basis.glowDirection(0, std::nanf("")), basis.glowDirection(0, 1));
    EXPECT_EQ(basis.glowDirection(0, 7), basis.glowDirection(0, 1));
}

TEST(FocusLightSetting, OnUnlessTurnedOff)
{
    // A folder of this run's own: with one fixed name, two runs side by side emptied each other's.
    const testing_support::TemporaryFolder folder;
    kit::Defaults store("focus-light", folder.path());
    // The store is still empty here. The steps below build on each other, and the Boolean replaces
    // the string under the same key.
    EXPECT_TRUE(FocusLightSetting::enabled(store));
    store.setString("focusLightEnabled", "no");
    EXPECT_TRUE(FocusLightSetting::enabled(store)) << "a value that is not a Boolean counts as absent";
    store.setBool("focusLightEnabled", false);
    EXPECT_FALSE(FocusLightSetting::enabled(store));
}

} // namespace
