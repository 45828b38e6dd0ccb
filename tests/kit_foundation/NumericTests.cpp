#include "helpers/NonFinite.hpp"
#include "kit/foundation/Numeric.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <type_traits>

namespace {

using sorelle_test::inf;
using sorelle_test::nan;

// Float callers stay in single precision and double callers in double: a helper that widened or narrowed
// would change the world's replay.
static_assert(std::is_same_v<decltype(kit::smoothstep(0.0f, 1.0f, 0.5f)), float>);
static_assert(std::is_same_v<decltype(kit::smoothstep(0.0, 1.0, 0.5)), double>);
static_assert(std::is_same_v<decltype(kit::smoothstepNaNToZero(0.0f, 1.0f, 0.5f)), float>);
static_assert(std::is_same_v<decltype(kit::smoothstepUnclamped(0.5f)), float>);
static_assert(std::is_same_v<decltype(kit::smoothstepUnclamped(0.5)), double>);
static_assert(std::is_same_v<decltype(kit::clamp01(0.5f)), float>);

TEST(Numeric, SmoothstepsClampOrNotAndTreatNotANumberByName)
{
    const struct {
        double e0, e1, x;
        double clamped; // smoothstep
        double guarded; // smoothstepNaNToZero
    } cases[] = {
        {0.25, 0.75, 0.5, 0.5, 0.5}, // the middle
        {0.2, 0.8, -3, 0, 0},        // below the lower edge
        {0.2, 0.8, 9, 1, 1},         // above the upper edge
        {0.8, 0.2, 0.9, 0, 0},       // reversed edges fall
        {0, 1, 0.25, 0.15625, 0.15625},
        {0.3, 0.3, 0.3, nan, 0}, // equal edges met at the edge: 0/0
        {0.2, 0.8, nan, nan, 0}, // not a number in
        {0.2, 0.8, inf, 1, 1},
    };
    for (const auto& c : cases) {
        const double clamped = kit::smoothstep(c.e0, c.e1, c.x);
        const double guarded = kit::smoothstepNaNToZero(c.e0, c.e1, c.x);
        if (std::isnan(c.clamped)) {
            EXPECT_TRUE(std::isnan(clamped)) << c.e0 << " " << c.e1 << " " << c.x;
        } else {
            EXPECT_EQ(clamped, c.clamped) << c.e0 << " " << c.e1 << " " << c.x;
        }
        EXPECT_EQ(guarded, c.guarded) << c.e0 << " " << c.e1 << " " << c.x;
    }
    // The one-argument forms: the unclamped one runs on past the ends, the clamped one stops there.
    EXPECT_EQ(kit::smoothstepUnclamped(2.0), -4.0);
    EXPECT_EQ(kit::smoothstep(2.0f), 1.0f);
    EXPECT_EQ(kit::smoothstepUnclamped(0.25), kit::smoothstep(0.0, 1.0, 0.25));
}

TEST(Numeric, ClampToTheUnitLetsNotANumberThrough)
{
    EXPECT_EQ(kit::clamp01(-0.5f), 0.0f);
    EXPECT_EQ(kit::clamp01(1.5), 1.0);
    EXPECT_EQ(kit::clamp01(0.25f), 0.25f);
    EXPECT_TRUE(std::isnan(kit::clamp01(nan)));
    EXPECT_TRUE(std::signbit(kit::clamp01(-0.0f))); // as std::clamp: −0 stays −0
}

TEST(Numeric, OptionalReadingsAreFiniteByTwoRules)
{
    const struct {
        std::optional<double> value;
        bool presentAndFinite;
        bool absentOrFinite;
    } cases[] = {{std::nullopt, false, true}, {1.5, true, true}, {nan, false, false}, {-inf, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(kit::presentAndFinite(c.value), c.presentAndFinite);
        EXPECT_EQ(kit::absentOrFinite(c.value), c.absentOrFinite);
    }
}

TEST(Numeric, MedianIsTheMiddleOrTheMeanOfTheTwoMiddles)
{
    EXPECT_EQ(kit::median({}), 0);
    EXPECT_EQ(kit::median({7}), 7);
    EXPECT_EQ(kit::median({3, 1, 2}), 2);
    EXPECT_EQ(kit::median({4, 1, 3, 2}), 2.5);
    EXPECT_EQ(kit::median({-1, 5, 5, 100}), 5);
}

} // namespace
