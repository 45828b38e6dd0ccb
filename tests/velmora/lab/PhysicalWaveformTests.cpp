// The raw-sample curve: where each sample lands for automatic and fixed scales, the cases that leave the
// centre line alone (too few samples, a mean or half range that is not finite), and a tone as drawn.
#include "helpers/NonFinite.hpp"
#include "kit/ui/Graphics.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/lab/PhysicalWaveform.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using velmora::DazirTheme;
using velmora::PhysicalWaveform;

using sorelle_test::inf;
using sorelle_test::nan;

TEST(PhysicalWaveform, SamplesLandAroundTheirMeanWithTheLargestSwingAtTheLimits)
{
    // The origin is off zero and the sides differ, so a forgotten offset or swapped axes would
    // show: the 0.94 of the first case must land at 20 + 50 * 0.94 = 67.
    const kit::Rect bounds{10, 20, 200, 50};
    struct Case {
        const char* name;
        std::vector<double> samples;
        std::optional<double> half;
        // Larger values lie higher, that is at a smaller y. The limits 0.06 and 0.94 leave 0.44 of
        // the height on either side of the centre, so a swing of 50 in a half range of 100 reaches
        // 0.5 - 0.44 * 0.5 = 0.28.
        std::vector<kit::Point> points; // in fractions of the bounds
    } cases[] = {
        {"auto scale", {1, 3}, std::nullopt, {{0, 0.94}, {1, 0.06}}},
        {"two equal samples stay on the centre line", {7, 7}, std::nullopt, {{0, 0.5}, {1, 0.5}}},
        {"fixed range cuts a larger swing", {250, -250, 0}, 100, {{0, 0.06}, {0.5, 0.94}, {1, 0.5}}},
        {"fixed range keeps its scale", {50, -50}, 100, {{0, 0.28}, {1, 0.72}}},
        {"huge opposite samples", {1e308, -1e308}, std::nullopt, {{0, 0.06}, {1, 0.94}}},
    };
    // One vector serves every case, so a trace that appended to the earlier points instead of
    // replacing them would fail the size check from the second case on.
    std::vector<kit::Point> points;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(PhysicalWaveform::trace(c.samples, c.half, bounds, points));
        ASSERT_EQ(points.size(), c.points.size());
        for (std::size_t k = 0; k < points.size(); ++k) {
            EXPECT_NEAR(points[k].x, bounds.x + bounds.width * c.points[k].x, 1e-9) << k;
            EXPECT_NEAR(points[k].y, bounds.y + bounds.height * c.points[k].y, 1e-9) << k;
        }
    }
}

TEST(PhysicalWaveform, TooFewSamplesOrANonFiniteMeanOrHalfRangeLeaveTheCentreLineAlone)
{
    struct Case {
        const char* name;
        // Three times 1.7e308 already overflows as a sum. With one sign turned the sum is 1.7e308
        // and the mean about 0.57e308, both finite, but the first sample then lies about 2.27e308
        // from the mean, beyond what a double holds.
        std::vector<double> samples;
        std::optional<double> half;
    } cases[] = {
        {"none", {}, std::nullopt},
        {"one", {5}, std::nullopt},
        {"the sum overflows", {1.7e308, 1.7e308, 1.7e308}, std::nullopt},
        {"not a number", {1, nan, 2}, std::nullopt},
        {"an infinity", {1, inf}, std::nullopt},
        {"the deviation overflows", {-1.7e308, 1.7e308, 1.7e308}, std::nullopt},
        {"an infinite fixed range", {1, 2}, inf},
        {"a fixed range not a number", {1, 2}, nan},
    };
    // A point left in beforehand shows that a refused trace empties its output, so a caller can't
    // draw stale points.
    std::vector<kit::Point> points{{1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(PhysicalWaveform::trace(c.samples, c.half, {0, 0, 100, 40}, points));
        EXPECT_TRUE(points.empty());

        // As drawn: the centre line and nothing in sea.
        kit_harness::Stage stage([c] { return kit::View(PhysicalWaveform(c.samples, c.half)); }, {100, 40});
        const auto image = stage.render(2);
        EXPECT_TRUE(kit_harness::near(image->pixelAt(50, 20),
                                      kit_harness::over(DazirTheme::line(), DazirTheme::ink()), 0.02));
        // Rows are sampled at their middles, 0.5 to 39.5; only 19.5 and 20.5 are close enough to
        // the centre line to be excused from being plain background.
        for (double y = 0.5; y < 40; y += 1) {
            EXPECT_TRUE(kit_harness::near(image->pixelAt(30, y), DazirTheme::ink(), 0.02) ||
                        std::abs(y - 20) < 1.5)
                << "drawn at " << y;
        }
    }
}

TEST(PhysicalWaveform, ATenHertzToneOfFiftyMicrovoltsFillsTheMiddleOfItsPlotFromEndToEnd)
{
    std::vector<double> tone;
    for (int k = 0; k < 256; ++k) {
        // Ten whole cycles fit the 256 samples, so the mean is zero up to rounding, and the
        // extremes are really sampled: k = 32 is 1.25 cycles (+50) and k = 96 is 3.75 cycles
        // (-50).
        tone.push_back(50 * std::sin(2 * std::numbers::pi * 10 * k / 256.0));
    }
    const double w = 300, h = 43;
    kit_harness::Stage stage([tone] { return kit::View(PhysicalWaveform(tone, 100)); }, {w, h});
    const auto image = stage.render(2);
    // The extremes start inside out, so a picture without a single curve pixel fails the checks
    // below instead of passing by default.
    double top = h, bottom = 0, left = w, right = 0;
    for (int py = 0; py < image->pixelHeight(); ++py) {
        for (int px = 0; px < image->pixelWidth(); ++px) {
            const kit::Color c = image->pixel(px, py);
            // Strongly sea: the curve, not the faint centre line.
            if (c.green - DazirTheme::ink().green > 0.35) {
                // At scale 2 a pixel covers half a point, from py / 2 to (py + 1) / 2; the near
                // edge counts for top and left, the far edge for bottom and right.
                top = std::min(top, py / 2.0);
                bottom = std::max(bottom, (py + 1) / 2.0);
                left = std::min(left, px / 2.0);
                right = std::max(right, (px + 1) / 2.0);
            }
        }
    }
    // Half of the fixed range gives 0.28 and 0.72 as in the table above; 0.03 of 43 points leaves
    // about 1.3 points for the width of the stroke.
    EXPECT_NEAR(top / h, 0.28, 0.03);
    EXPECT_NEAR(bottom / h, 0.72, 0.03);
    EXPECT_LT(left, 1.5);
    EXPECT_GT(right, w - 1.5);
}

} // namespace
