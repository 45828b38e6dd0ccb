/*
 * Checks how a power budget is chosen from the state of a view, and how two stateful helpers react
 * as time passes. RenderPowerPolicy::budget takes its inputs alone, so its cases sit in a table
 * where the order of rows doesn't matter. The budgets it returns are then fed to
 * RenderTargetRetention, which decides when a hidden view gives up its render targets. That class
 * and RenderIdleWatch remember earlier calls, so their tests replay ordered timelines on one
 * object, and moving a step changes what later steps must expect. Times are passed in as plain
 * seconds, so no test waits on a clock.
 */
#include "WorldTestNumbers.hpp"

#include "tessavin/world/RenderIdleWatch.hpp"
#include "tessavin/world/RenderPowerPolicy.hpp"
#include "tessavin/world/RenderTargetRetention.hpp"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

using namespace tessavin;
using Tier = RenderPowerBudget::Tier;
using Thermal = RenderPowerInputs::Thermal;

using world_test::nan;

// The baseline that the cases change: a visible key window with no other input set. Its budget is
// the ambient tier at 24 fps and 1920 wide, so a field left alone in a row adds no pressure of its
// own.
RenderPowerInputs visibleView()
{
    RenderPowerInputs in;
    in.visible = true;
    in.keyWindow = true;
    return in;
}

TEST(RenderPowerPolicy, BudgetsByTier)
{
    struct Row {
        const char* name;
        RenderPowerInputs in;
        Tier tier;
        int fps;
        int width;
        bool onlyOnChange;
        // Seconds a view stays hidden before its targets are released; nullopt means this budget
        // never starts that countdown.
        std::optional<double> release;
    };
    // Gives each row its own copy of the baseline with a few fields changed, so a row shows just
    // what sets it apart and no change leaks into the next.
    const auto with = [](auto change) {
        RenderPowerInputs in = visibleView();
        change(in);
        return in;
    };
    // The rows fix which input wins when several apply. Hidden beats the rest overlay, and away
    // beats both dragging and the overlay. Idle time counts as away from 300 s on, but only with
    // the hint enabled and neither interaction nor overlay present. The overlay narrows the width
    // to 1600 even at 0 fps. Reduced motion sets onlyOnChange in the ambient tier but not in the
    // interactive, hidden or away rows.
    const std::vector<Row> rows = {
        {"hidden on battery, low power",
         with([](auto& i) { i.visible = false, i.onBattery = true, i.lowPowerMode = true; }), Tier::hidden, 0,
         1920, false, 60.0},
        {"hidden rest overlay",
         with([](auto& i) { i.visible = false, i.restOverlay = true, i.reducedMotion = true; }), Tier::hidden,
         0, 1600, false, 60.0},
        {"away while dragging", with([](auto& i) { i.away = true, i.interacting = true; }), Tier::away, 0,
         1920, false, std::nullopt},
        {"away under a rest overlay", with([](auto& i) { i.away = true, i.restOverlay = true; }), Tier::away,
         0, 1600, false, std::nullopt},
        {"idle 299.9 s", with([](auto& i) { i.idleHintEnabled = true, i.idleSeconds = 299.9; }),
         Tier::ambient, 24, 1920, false, std::nullopt},
        {"idle 300 s", with([](auto& i) { i.idleHintEnabled = true, i.idleSeconds = 300; }), Tier::away, 0,
         1920, false, std::nullopt},
        {"idle without permission", with([](auto& i) { i.idleSeconds = 3000; }), Tier::ambient, 24, 1920,
         false, std::nullopt},
        {"idle NaN", with([](auto& i) { i.idleHintEnabled = true, i.idleSeconds = nan; }), Tier::ambient, 24,
         1920, false, std::nullopt},
        {"idle during interaction",
         with([](auto& i) { i.idleHintEnabled = true, i.idleSeconds = 600, i.interacting = true; }),
         Tier::interactive, 60, 1920, false, std::nullopt},
        {"idle under a rest overlay",
         with([](auto& i) { i.idleHintEnabled = true, i.idleSeconds = 600, i.restOverlay = true; }),
         Tier::rest, 24, 1600, false, std::nullopt},
        {"interactive", with([](auto& i) { i.interacting = true; }), Tier::interactive, 60, 1920, false,
         std::nullopt},
        {"interactive on battery", with([](auto& i) { i.interacting = true, i.onBattery = true; }),
         Tier::interactive, 30, 1920, false, std::nullopt},
        {"interactive hot", with([](auto& i) { i.interacting = true, i.thermal = Thermal::serious; }),
         Tier::interactive, 30, 1920, false, std::nullopt},
        {"interactive reduced motion", with([](auto& i) { i.interacting = true, i.reducedMotion = true; }),
         Tier::interactive, 60, 1920, false, std::nullopt},
        {"rest", with([](auto& i) { i.restOverlay = true; }), Tier::rest, 24, 1600, false, std::nullopt},
        {"rest on battery", with([](auto& i) { i.restOverlay = true, i.onBattery = true; }), Tier::rest, 15,
         1600, false, std::nullopt},
        {"rest low power", with([](auto& i) { i.restOverlay = true, i.lowPowerMode = true; }), Tier::rest, 12,
         1600, false, std::nullopt},
        {"rest on battery and critical",
         with([](auto& i) { i.restOverlay = true, i.onBattery = true, i.thermal = Thermal::critical; }),
         Tier::rest, 12, 1600, false, std::nullopt},
        {"working, not key", with([](auto& i) { i.phase = SessionPhase::working, i.keyWindow = false; }),
         Tier::working, 10, 1920, false, std::nullopt},
        {"wrap-up, not key, everything against it", with([](auto& i) {
             // Wrap-up gets the working tier just as the working phase does, provided the window
             // isn't key. With battery, low power and critical heat together the rate drops from
             // 10 to 6 fps, but not to zero.
             i.phase = SessionPhase::wrapUp, i.keyWindow = false, i.onBattery = true, i.lowPowerMode = true,
             i.thermal = Thermal::critical;
         }),
         Tier::working, 6, 1920, false, std::nullopt},
        {"working but key window", with([](auto& i) { i.phase = SessionPhase::working; }), Tier::ambient, 24,
         1920, false, std::nullopt},
        {"ambient fair", with([](auto& i) { i.thermal = Thermal::fair; }), Tier::ambient, 24, 1920, false,
         std::nullopt},
        {"ambient serious", with([](auto& i) { i.thermal = Thermal::serious; }), Tier::ambient, 12, 1920,
         false, std::nullopt},
        {"ambient on battery", with([](auto& i) { i.onBattery = true; }), Tier::ambient, 12, 1920, false,
         std::nullopt},
        {"ambient reduced motion", with([](auto& i) { i.reducedMotion = true; }), Tier::ambient, 24, 1920,
         true, std::nullopt},
        {"away with reduced motion", with([](auto& i) { i.away = true, i.reducedMotion = true; }), Tier::away,
         0, 1920, false, std::nullopt},
    };
    for (const Row& row : rows) {
        const RenderPowerBudget b = RenderPowerPolicy::budget(row.in);
        // Comparing whole budgets means a wrong value in one field fails the row. The parentheses
        // around the braces keep the preprocessor from splitting the macro's arguments at the
        // commas.
        EXPECT_EQ(b, (RenderPowerBudget{row.tier, row.fps, row.width, row.onlyOnChange, row.release}))
            << row.name;
    }
}

TEST(RenderPowerPolicy, TierNamesAndThermalRawValues)
{
    EXPECT_EQ(toString(Tier::interactive), "interactive");
    // Each tier must survive the trip to text and back, so a tier whose name the parser doesn't
    // know fails here.
    for (const Tier tier : allRenderPowerTiers) {
        EXPECT_EQ(parseRenderPowerTier(toString(tier)), tier);
    }
    // Parsing is case-sensitive, and a raw thermal value outside the known range gives nullopt
    // instead of being clamped to the nearest state.
    EXPECT_EQ(parseRenderPowerTier("Hidden"), std::nullopt);
    EXPECT_EQ(RenderPowerInputs::thermalFromRaw(2), Thermal::serious);
    EXPECT_EQ(RenderPowerInputs::thermalFromRaw(4), std::nullopt);
    EXPECT_EQ(RenderPowerInputs::thermalFromRaw(-1), std::nullopt);
    EXPECT_LT(Thermal::fair, Thermal::critical);
}

// A hidden spell starts with the first hidden update and releases once, 60 s later. Hidden at 100,
// the targets go at 160, and the update at 200 must not release them again. The visible budget at
// 210 ends the spell, so the one begun at 220 runs its own full 60 s to 280.
TEST(RenderTargetRetention, ReleasesOncePerHiddenSpell)
{
    RenderPowerInputs hiddenInputs = visibleView();
    hiddenInputs.visible = false;
    const RenderPowerBudget hidden = RenderPowerPolicy::budget(hiddenInputs);
    const RenderPowerBudget shown = RenderPowerPolicy::budget(visibleView());

    struct Step {
        double now;
        // Points at one of the two budgets above, which outlive the table.
        const RenderPowerBudget* budget;
        bool released;
        std::optional<double> untilRelease;
    };
    const std::vector<Step> timeline = {
        {100, &hidden, false, 60},
        {130, &hidden, false, 30},
        {159.9, &hidden, false, 0.1},
        {160, &hidden, true, std::nullopt},
        {200, &hidden, false, std::nullopt},
        {210, &shown, false, std::nullopt}, // a visible budget ends the spell
        {220, &hidden, false, 60},
        {280, &hidden, true, std::nullopt},
    };
    RenderTargetRetention retention;
    for (const Step& step : timeline) {
        // The update has to come first, because the remaining time is expected as it stands after
        // this step: 60 at 100, and nothing once 160 has released.
        EXPECT_EQ(retention.update(*step.budget, false, step.now), step.released) << step.now;
        const auto until = retention.secondsUntilRelease(*step.budget, step.now);
        // Stops the test on a mismatch, since both optionals are dereferenced below.
        ASSERT_EQ(until.has_value(), step.untilRelease.has_value()) << step.now;
        if (until) {
            // 160 - 159.9 isn't exactly 0.1 in floating point, hence the tolerance.
            EXPECT_NEAR(*until, *step.untilRelease, 1e-9) << step.now;
        }
    }

    RenderTargetRetention overlay;
    EXPECT_TRUE(overlay.update(hidden, true, 50)) << "a rest overlay releases at once";
    EXPECT_FALSE(overlay.update(hidden, true, 51));

    // A clock that runs back doesn't extend the spell: it starts from the earliest time seen.
    RenderTargetRetention back;
    back.update(hidden, false, 100);
    back.update(hidden, false, 90);
    EXPECT_EQ(back.hiddenSince, 90);
    // 90 + 60 = 150, so the release is due now; counted from 100 it would wait until 160.
    EXPECT_TRUE(back.update(hidden, false, 150));

    // An uptime that is not a number neither starts nor moves the spell.
    RenderTargetRetention odd;
    EXPECT_FALSE(odd.update(hidden, false, nan));
    EXPECT_FALSE(odd.hiddenSince);
    // The first usable time starts the spell, which puts the release at 160.
    EXPECT_FALSE(odd.update(hidden, false, 100));
    EXPECT_TRUE(odd.update(hidden, false, 160));
}

TEST(RenderIdleWatch, PollTimeline)
{
    struct Step {
        std::optional<double> idle;
        std::optional<double> next;
        bool changed;
        bool away;
    };
    // Below 285 s the next poll is aimed at 290, ten seconds short of the away limit: 290 - 200 =
    // 90 and 290 - 284 = 6. From 285 polls come each second so that crossing 300 is noticed
    // promptly, and from 360 they ease off to 3 s. The last row shows input returning, which ends
    // away and goes back to 290 - 12 = 278.
    const std::vector<Step> timeline = {
        {200, 90, false, false}, {284, 6, false, false}, {285, 1, false, false},
        {290, 1, false, false},  {300, 1, true, true},   {359, 1, false, true},
        {360, 3, false, true},   {4000, 3, false, true}, {12, 278, true, false}, // input again
    };
    RenderIdleWatch watch;
    for (const Step& step : timeline) {
        const auto seen = watch.observe(step.idle);
        EXPECT_EQ(seen.next, step.next) << *step.idle;
        // A change is reported on the step that enters or leaves away, not on the steps spent
        // there.
        EXPECT_EQ(seen.changed, step.changed) << *step.idle;
        EXPECT_EQ(watch.isAway, step.away) << *step.idle;
    }
}

// Losing the idle time while away ends "away" and says so, so the monitor tells the views to wake.
TEST(RenderIdleWatch, LosingTheIdleTimeWhileAwayIsReportedAsAChange)
{
    // A missing value, NaN, infinity and a negative number all count as having no idle time.
    // Infinity in particular must not pass for a very long idle.
    for (const std::optional<double> lost :
         {std::optional<double>{}, std::optional(nan), std::optional(std::numeric_limits<double>::infinity()),
          std::optional(-1.0)}) {
        RenderIdleWatch away;
        away.observe(400);
        ASSERT_TRUE(away.isAway);
        EXPECT_EQ(away.observe(lost), (RenderIdleWatch::Observation{std::nullopt, true}));
        EXPECT_FALSE(away.isAway);

        // Someone who was never away has nothing to wake from, so the same loss reports no change.
        // In both cases there is no next poll time.
        RenderIdleWatch present;
        present.observe(10);
        EXPECT_EQ(present.observe(lost), (RenderIdleWatch::Observation{std::nullopt, false}));
        EXPECT_FALSE(present.isAway);
    }
}

} // namespace
