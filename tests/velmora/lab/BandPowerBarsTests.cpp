// The five band bars: shares of the total, their percentages and bar heights as laid out and drawn.
#include "kit/ui/Graphics.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/lab/BandPowerBars.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

using tessavin::EEGBandPowers;
using velmora::BandPowerBars;
using velmora::DazirTheme;

// The drawn height of each bar: the run of bar-coloured pixels in the middle of each fifth of the width.
std::array<double, 5> drawnHeights(const kit::Image& image, double scale, double width)
{
    // The bar colour is translucent, so the pixels hold its blend with the ink background, and
    // that blend is what has to be matched.
    const kit::Color bar = kit_harness::over(DazirTheme::sea().opacity(0.55), DazirTheme::ink());
    // Five columns with four gaps of 12 between them: for a width of 400, (400 - 48) / 5 = 70.4
    // points.
    const double column = (width - 4 * 12) / 5;
    std::array<double, 5> heights{};
    for (int i = 0; i < 5; ++i) {
        // The middle of column i in pixels. For i = 1 at scale 4: (82.4 + 35.2) * 4 = 470.4, cut
        // to 470.
        const int px = static_cast<int>((i * (column + 12) + column / 2) * scale);
        int run = 0;
        for (int py = 0; py < image.pixelHeight(); ++py) {
            run += kit_harness::near(image.pixel(px, py), bar, 0.03);
        }
        // Pixels back to points, so the result compares with barHeight.
        heights[static_cast<std::size_t>(i)] = run / scale;
    }
    return heights;
}

TEST(BandPowerBars, EachBandShowsItsShareInPercentOverABarOnOneBaseline)
{
    kit_harness::Language chinese("zh_CN.UTF-8");
    // A full share is 75 points high and a share of 0 still gets 3. For {1, 1, 2, 0, 0} the total
    // is 4, so the shares 25%, 25% and 50% give 18.75, 18.75 and 37.5. An infinite band makes all
    // the shares 0, and a total as small as 4e-300 must still divide properly.
    struct Case {
        const char* name;
        EEGBandPowers bands;
        std::string texts;
        std::array<double, 5> heights;
    } cases[] = {
        {"no power", {0, 0, 0, 0, 0}, "0% δ 1–4 0% θ 4–8 0% α 8–13 0% β 13–30 0% γ 30–45", {3, 3, 3, 3, 3}},
        {"one two",
         {1, 1, 2, 0, 0},
         "25% δ 1–4 25% θ 4–8 50% α 8–13 0% β 13–30 0% γ 30–45",
         {18.75, 18.75, 37.5, 3, 3}},
        {"all alpha",
         {0, 0, 4e-300, 0, 0},
         "0% δ 1–4 0% θ 4–8 100% α 8–13 0% β 13–30 0% γ 30–45",
         {3, 3, 75, 3, 3}},
        {"an infinite band",
         {1, std::numeric_limits<double>::infinity(), 1, 1, 1},
         "0% δ 1–4 0% θ 4–8 0% α 8–13 0% β 13–30 0% γ 30–45",
         {3, 3, 3, 3, 3}},
    };
    constexpr double width = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fractions = BandPowerBars::fractions(c.bands);
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_NEAR(BandPowerBars::barHeight(fractions[i]), c.heights[i], 1e-9) << i;
        }
        // A line under the bars shows where their frame of 115 points ends.
        kit_harness::Stage stage(
            [bands = c.bands, width] {
                // With a spacing of 0, the top of "under" is exactly the bottom of the bars.
                return kit::VStack({kit::View(BandPowerBars{bands}), kit::Text("under")}, 0)
                    .frame(width, 160, kit::Alignment::top());
            },
            {width, 160});
        // The chart is found as one element by its description, and its text joins the percentages
        // and labels of the five bands.
        const auto whole = stage.get(kit::ViewQuery::byText("1至45Hz五频段相对功率；频段比例不是专注程度"));
        EXPECT_EQ(whole.text, c.texts);
        EXPECT_NEAR(stage.get(kit::ViewQuery::byText("under")).frame.minY(), 115, 0.5);
        const auto image = stage.render(4);
        const auto heights = drawnHeights(*image, 4, width);
        for (std::size_t i = 0; i < 5; ++i) {
            // Wider than the check on barHeight, since edges fall on whole pixels: 0.6 points are
            // 2.4 pixels at scale 4.
            EXPECT_NEAR(heights[i], c.heights[i], 0.6) << "bar " << i;
        }
    }
}

} // namespace
