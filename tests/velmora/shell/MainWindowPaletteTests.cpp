// The main window's controls in the theme's accent, read from the pixels the program's window draws: a
// switch that is on, an alert's default button and the evening review's scales, set and unset.
#include "velmora/tools/ToolsHarness.hpp"

#include "kit/ui/Graphics.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/sheets/ReviewScale.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include "TestPaths.hpp"

namespace {

using velmora::DazirTheme;

// The kit's own accent, which no control of the window may show.
const kit::Color kitBlue = kit::EnvironmentValues::defaultAccentColor();

kit::Color over(kit::Color paint, double opacity, kit::Color ground)
{
    return kit::Color::rgb(ground.red + (paint.red - ground.red) * opacity,
                           ground.green + (paint.green - ground.green) * opacity,
                           ground.blue + (paint.blue - ground.blue) * opacity);
}

// How many half-point samples of `frame` are `colour`.
int samplesOf(const kit::Image& image, const kit::Rect& frame, kit::Color colour, double tolerance = 0.03)
{
    int hits = 0;
    for (double y = frame.y; y < frame.maxY(); y += 0.5) {
        for (double x = frame.x; x < frame.maxX(); x += 0.5) {
            hits += kit_harness::near(image.pixelAt(x, y), colour, tolerance);
        }
    }
    return hits;
}

std::shared_ptr<kit::Image> shoot(kit::ViewHost& host, const std::string& name)
{
    auto image = kit::Graphics::render(host, 2, DazirTheme::ink());
    if (image) {
        const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "palette";
        std::filesystem::create_directories(folder);
        kit::Graphics::writePNG(*image, (folder / (name + ".png")).string());
    }
    return image;
}

} // namespace

TEST(MainWindowPalette, TheLabsSwitchesAndAnAlertsDefaultButtonAreTheThemesTeal)
{
    tools_test::ToolsHarness h;
    h.resize({1360, 860});
    h.model().auroraFollowsFeedback = true;
    h.window().peerKeyChanged(true);
    h.window().keyDown(kit::KeyEvent(kit::Key::character, "l", kit::Modifiers{.command = true}));
    h.update();
    ASSERT_TRUE(h.find("labPanel"));
    kit::ViewQuery query = kit::ViewQuery::byText("工作时显示极光");
    query.role = kit::Role::toggle;
    const auto toggle = h.host().find(query);
    ASSERT_TRUE(toggle);
    auto image = shoot(h.host(), "lab-switch");
    ASSERT_TRUE(image);
    EXPECT_GE(samplesOf(*image, toggle->frame, DazirTheme::sea()), 20) << "the switch that is on";
    EXPECT_EQ(samplesOf(*image, toggle->frame, kitBlue), 0);

    h.model().storageError = std::string("保存失败：磁盘已满");
    h.update();
    const auto retry = h.findText("重试");
    ASSERT_TRUE(retry);
    image = shoot(h.host(), "storage-alert");
    ASSERT_TRUE(image);
    EXPECT_GE(samplesOf(*image, retry->frame, DazirTheme::sea()), 20) << "the alert's default button";
    EXPECT_EQ(samplesOf(*image, retry->frame, kitBlue), 0);
}

// A set rating's slider is the accent at full strength; an unset one is the muted colour at 0.55.
TEST(MainWindowPalette, AReviewScaleIsTealWhenSetAndMutedWhenNot)
{
    struct Case {
        std::optional<std::int64_t> value;
        kit::Color filled;
        const char* name;
    };
    const kit::Color unsetTrack = over(DazirTheme::muted(), 0.55, DazirTheme::ink());
    for (const Case& c : {Case{7, DazirTheme::sea(), "review-scale-set"},
                          Case{std::nullopt, unsetTrack, "review-scale-unset"}}) {
        SCOPED_TRACE(c.name);
        std::optional<std::int64_t> value = c.value;
        velmora::ReviewScale scale{"精力", "低", "高",
                                   kit::Binding<std::optional<std::int64_t>>{
                                       [&value] { return value; }, [&value](auto v) { value = v; }}};
        kit_harness::Stage stage([&scale] { return kit::View(scale).padding(20); }, {360, 140});
        const auto slider = stage.get(kit::ViewQuery::byRole(kit::Role::slider));
        auto image = shoot(*stage.host, c.name);
        ASSERT_TRUE(image);
        // The filled part of the track, left of the knob.
        const kit::Rect filled{slider.frame.x + 4, slider.frame.y, slider.frame.width * 0.25,
                               slider.frame.height};
        EXPECT_GE(samplesOf(*image, filled, c.filled, 0.04), 4);
        EXPECT_EQ(samplesOf(*image, filled, kitBlue, 0.04), 0);
        EXPECT_EQ(samplesOf(*image, filled, over(kitBlue, 0.55, DazirTheme::ink()), 0.04), 0);
    }
}
