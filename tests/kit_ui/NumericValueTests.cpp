// Controls whose value is a number list it as one (current, range, step), and
// a number set through the listing moves the control as a person's own
// adjustment does: in range, on its steps, told to the owner as an edit.
#include "FakeTextEngine.hpp"

#include "helpers/VariableBinding.hpp"
#include "kit/ui/Button.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/ViewHost.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kit;

namespace {

using sorelle_test::bind;

// Rebuilds before looking, because the tests change plain variables the host cannot observe. A
// missing id throws, which fails the test instead of dereferencing an empty result.
ViewInfo listed(ViewHost& host, const std::string& id)
{
    host.invalidate();
    host.update();
    const auto v = host.find(ViewQuery::byIdentifier(id));
    if (!v)
        throw std::runtime_error("nothing listed as " + id);
    return *v;
}

// Comparisons with this value are false, so an ordinary clamp to a range would let it through; a
// control has to turn it away explicitly.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(NumericValue, ControlsListTheirNumberAndWhetherItCanBeSet)
{
    // The bindings and closures refer to these variables, so they are declared before the host and
    // outlive it.
    double volume = 0.3, free = 2.5, minutes = 25, fixed = 0.6, off = 0.5, level = 0.2;
    ViewHost host(
        [&] {
            return VStack({Slider(bind(volume), {0, 1, 0.1, {}}).accessibilityIdentifier("stepped"),
                           Slider(bind(free), {-5, 5, std::nullopt, {}}).accessibilityIdentifier("free"),
                           Slider({[&] { return fixed; }, {}}).accessibilityIdentifier("shown"),
                           Slider(bind(off)).disabled(true).accessibilityIdentifier("disabled"),
                           Stepper(Text("时长"), bind(minutes), 5, 60, 5).accessibilityIdentifier("stepper"),
                           ProgressView(0.7).accessibilityIdentifier("progress"),
                           ProgressView(1.4).accessibilityIdentifier("overfull"),
                           ProgressView().accessibilityIdentifier("turning"),
                           Button("保存", [] {}).accessibilityIdentifier("button"),
                           Text("25:00").accessibilityIdentifier("text"),
                           HStack({Text("亮度"), Slider(bind(level), {0, 1, 0.1, {}})})
                               .accessibilityElement(AccessibilityChildren::combine)
                               .accessibilityIdentifier("row")});
        },
        std::make_shared<FakeTextEngine>());
    struct Case {
        const char* id;
        bool numeric;
        double current, minimum, maximum, step;
        bool settable;
    };
    // A step of 0 means the value moves freely or cannot be set. The slider with a getter but no
    // setter and the disabled one still list their number, without a way to adjust it. Progress of
    // 1.4 is listed as 1, and progress without a value has no number at all.
    const Case cases[] = {
        {"stepped", true, 0.3, 0, 1, 0.1, true}, {"free", true, 2.5, -5, 5, 0, true},
        {"shown", true, 0.6, 0, 1, 0, false},    {"disabled", true, 0.5, 0, 1, 0, false},
        {"stepper", true, 25, 5, 60, 5, true},   {"progress", true, 0.7, 0, 1, 0, false},
        {"overfull", true, 1, 0, 1, 0, false},   {"turning", false, 0, 0, 0, 0, false},
        {"button", false, 0, 0, 0, 0, false},    {"text", false, 0, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        const ViewInfo v = listed(host, c.id);
        ASSERT_EQ(v.numeric.has_value(), c.numeric) << c.id;
        if (!c.numeric)
            continue;
        EXPECT_DOUBLE_EQ(v.numeric->current, c.current) << c.id;
        EXPECT_DOUBLE_EQ(v.numeric->minimum, c.minimum) << c.id;
        EXPECT_DOUBLE_EQ(v.numeric->maximum, c.maximum) << c.id;
        EXPECT_DOUBLE_EQ(v.numeric->step, c.step) << c.id;
        EXPECT_EQ(bool(v.numeric->adjust), c.settable) << c.id;
    }
    EXPECT_EQ(listed(host, "progress").value, "70%") << "the text stays as it was";
    const ViewInfo row = listed(host, "row");
    EXPECT_EQ(row.role, Role::slider);
    // The combined row takes over the role and number of the slider inside it. Adjusting the row
    // goes through to that slider's binding, where 0.52 lands on the nearest 0.1 step, 0.5.
    row.numeric->adjust(0.52);
    EXPECT_NEAR(level, 0.5, 1e-9) << "set through the row, the slider moves";
}

TEST(NumericValue, ASetSliderLandsOnItsStepsWithinItsRangeAsOneEdit)
{
    struct Case {
        double target;
        double expected;
        const char* edits; // what the owner hears: b(egan), e(nded)
    };
    const Case cases[] = {
        {0.34, 0.3, "be"},     // nearest step below
        {0.36, 0.4, "be"},     // nearest step above
        {7, 1, "be"},          // clamped to the top
        {-2, 0, "be"},         // and to the bottom
        {0.5, 0.5, "be"},      // already there: an edit, but no change
        {notANumber, 0.5, ""}, // not a number: nothing happens
    };
    for (const auto& c : cases) {
        double volume = 0.5;
        int changes = 0;
        std::string edits;
        ViewHost host(
            [&] {
                // The callback gets true when an edit begins and false when it ends, so one
                // complete edit reads "be" and a second one would read "bebe".
                SliderOptions o{0, 1, 0.1, [&](bool editing) { edits += editing ? 'b' : 'e'; }};
                return Slider({[&] { return volume; },
                               [&](double v) {
                                   volume = v;
                                   ++changes;
                               }},
                              o)
                    .accessibilityIdentifier("volume");
            },
            std::make_shared<FakeTextEngine>());
        listed(host, "volume").numeric->adjust(c.target);
        EXPECT_NEAR(volume, c.expected, 1e-9) << c.target;
        EXPECT_EQ(edits, c.edits) << c.target;
        // The setter runs once when the value moves and not at all when it stays at 0.5. The case
        // that sets 0.5 thus reports an edit with no change, and a move over several steps arrives
        // as a single change.
        EXPECT_EQ(changes, std::abs(c.expected - 0.5) > 1e-9 ? 1 : 0) << c.target;
        EXPECT_NEAR(listed(host, "volume").numeric->current, c.expected, 1e-9) << c.target;
    }
}

TEST(NumericValue, ASetStepperMovesByWholeStepsFromWhereItIsAsItsArrowsWould)
{
    struct Case {
        double start;
        double target;
        double expected;
    };
    // The distance is rounded to whole steps of 5 from the start: 37 - 25 = 12 is 2.4 steps, so
    // two, giving 35; 13 is 2.6, so three, giving 40. From 23 to 40 is 3.4 steps, so three, giving
    // 38 and not a multiple of 5.
    const Case cases[] = {
        {25, 37, 35},         // two steps up, the nearest
        {25, 38, 40},         // three
        {25, 100, 60},        // clamped to the top
        {25, -10, 5},         // and to the bottom
        {23, 40, 38},         // off its grid: steps from where it is
        {25, notANumber, 25}, // not a number: nothing happens
    };
    for (const auto& c : cases) {
        double minutes = c.start;
        ViewHost host(
            [&] { return Stepper(Text("时长"), bind(minutes), 5, 60, 5).accessibilityIdentifier("s"); },
            std::make_shared<FakeTextEngine>());
        listed(host, "s").numeric->adjust(c.target);
        EXPECT_DOUBLE_EQ(minutes, c.expected) << c.start << " to " << c.target;
        // Lists the control again, so the number it reports is checked along with the variable
        // behind it.
        EXPECT_DOUBLE_EQ(listed(host, "s").numeric->current, c.expected);
    }
}
