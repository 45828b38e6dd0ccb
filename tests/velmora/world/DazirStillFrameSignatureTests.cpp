/*
 * Pins down when two still-frame signatures match: uniforms may differ by a small allowance that
 * grows with their size, while a real change in a field breaks the match. The float comparison is
 * tested alone first, then whole signatures, by altering copies of one filled-in base.
 */
#include "velmora/world/frame/DazirStillFrameSignature.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using namespace velmora;

TEST(DazirStillFrameSignatureTest, UniformFloatsAgreeWithinTheirTolerance)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        float a, b;
        bool agree;
    };
    // At 1000 the allowance is 0.01, so 0.009 apart agrees and 0.02 does not. Subtraction alone
    // cannot settle the last rows: inf - inf is NaN, and NaN never equals itself.
    const Row rows[] = {
        {0.5f, 0.500009f, true},
        {0.5f, 0.50002f, false},
        {0, 0.00001f, true},
        {-0.3f, -0.30002f, false},
        {1000, 1000.009f, true},
        {1000, 1000.02f, false},
        {0.99999f, 1.00001f, false},
        {nan, nan, true},
        {nan, 0, false},
        {0, nan, false},
        {inf, inf, true},
        {inf, -inf, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(DazirStillFrameSignature::floatsAgree(row.a, row.b), row.agree) << row.a << " " << row.b;
    }
}

TEST(DazirStillFrameSignatureTest, EveryFieldTakesPart)
{
    DazirStillFrameSignature base;
    DazirUniforms u{};
    u.life = {0.2f, 0.4f, 0.5f, 12};
    base.setUniforms(u);
    base.size = {1360, 860};
    base.presentationTime = 40;
    base.volcano = "eruption";
    // Filled so that the removals below leave something different: pop_back needs an element, and
    // clear on an empty list would change nothing.
    base.instances.resize(2);
    base.settlements.resize(1);
    EXPECT_FALSE(base.matches(std::nullopt));
    EXPECT_TRUE(base.matches(base));

    const std::function<void(DazirStillFrameSignature&)> changes[] = {
        [](auto& s) { s.uniforms[71] += 0.001f; }, // life.w, the scene time
        [](auto& s) { s.size[0] = 1361; },           [](auto& s) { s.catalog.speed = 1.5f; },
        [](auto& s) { s.presentationTime.reset(); }, [](auto& s) { s.instances.pop_back(); },
        [](auto& s) { s.settlements.clear(); },      [](auto& s) { s.volcano = "another"; },
        [](auto& s) { s.echo[1] = 0.5f; },           [](auto& s) { s.growth = 1; },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        // A fresh copy each time, so a mismatch comes from this one change.
        DazirStillFrameSignature changed = base;
        changes[i](changed);
        EXPECT_FALSE(base.matches(changed)) << i;
        EXPECT_FALSE(changed.matches(base)) << i;
    }
    DazirStillFrameSignature jitter = base;
    jitter.uniforms[71] += 0.0001f; // 12 × 0.00001 = 0.00012 allowed
    EXPECT_TRUE(base.matches(jitter));
    // The earlier nudge to life.w stays but is within its allowance, so life.x alone causes the
    // mismatch.
    jitter.uniforms[68] += 0.0001f; // life.x, 0.2: below magnitude 1 the allowance is 0.00001
    EXPECT_FALSE(base.matches(jitter));
}

} // namespace
