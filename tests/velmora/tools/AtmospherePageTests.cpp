// The weather and play page and its developers' cloud and sky section, in the program as the user runs it,
// driven by clicks on the page's controls.
#include "ToolsHarness.hpp"

#include "velmora/tools/AtmospherePage.hpp"
#include "velmora/tools/WorldAtmosphereControls.hpp"

#include <gtest/gtest.h>

using tessavin::WorldWeatherPreset;
using tools_test::ToolsHarness;

namespace {

// Clicks through the weather page in the running tools panel and checks both what the page shows
// and what the model holds afterwards. Each test starts a fresh harness, opens the page with
// openWeather, finds a control by its label, clicks it and reads the model's properties back.
// State the page needs beforehand, such as reduced motion or the developer flag, goes into the
// model before the page opens. These titles stand in the order of allWorldWeatherPresetCases,
// because the tests pair title and preset by index alone.
const std::vector<std::string> presetTitles{"自然流转", "晴空", "海雾", "阴云", "细雨",
                                            "雷雨",     "飘雪", "夕照", "星夜"};

// The return type has to be void, because ASSERT_TRUE can only stand in a function that returns
// nothing.
void openWeather(ToolsHarness& h)
{
    h.openTools();
    h.clickText("天气");
    ASSERT_TRUE(h.hasText("天气与演奏"));
}

// A label can belong to a plain text or a group as well as to the control, so those roles are
// passed over and the first remaining view wins. With nothing but passive views the result is
// empty, which the tests use as proof that a button is absent.
std::optional<kit::ViewInfo> control(ToolsHarness& h, const std::string& label)
{
    for (const auto& view : h.withText(label)) {
        if (view.role != kit::Role::none && view.role != kit::Role::text && view.role != kit::Role::group) {
            return view;
        }
    }
    return std::nullopt;
}

/// The control labelled `label`, scrolled into the panel's sight.
std::optional<kit::ViewInfo> labelled(ToolsHarness& h, const std::string& label)
{
    const auto found = control(h, label);
    if (!found) {
        return std::nullopt;
    }
    // The lookup is handed over with the view, since a frame measured before scrolling no longer
    // tells where the control is.
    return h.inSight(*found, [&h, label] { return control(h, label); });
}

/// Clicks a slider's track at its leading or trailing end.
void clickSliderEnd(ToolsHarness& h, const std::string& label, bool trailing)
{
    const auto slider = labelled(h, label);
    ASSERT_TRUE(slider) << label;
    // One point inside the edge keeps the press on the track: a slider from x 20 to 220 is pressed
    // at 219 or at 21. The callers expect the exact limit of the range from such a press.
    const kit::Point at{trailing ? slider->frame.maxX() - 1 : slider->frame.x + 1, slider->frame.center().y};
    h.host().pointerPressed(at);
    h.host().pointerReleased(at);
    h.update();
}

TEST(WeatherAndPlayPage, NineTilesThreeToARowInTheOrderOfThePresets)
{
    ToolsHarness h;
    openWeather(h);
    std::vector<kit::Rect> frames;
    for (const auto& title : presetTitles) {
        frames.push_back(h.needText(title).frame);
    }
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Each tile is compared with the first tile of its row and the top tile of its column.
        // Index 5, for example, is row 1, column 2, so its y is checked against tile 3 and its x
        // against tile 2.
        const std::size_t row = i / 3, column = i % 3;
        EXPECT_NEAR(frames[i].y, frames[row * 3].y, 0.5) << presetTitles[i] << " shares its row";
        EXPECT_NEAR(frames[i].x, frames[column].x, 0.5) << presetTitles[i] << " shares its column";
        if (column > 0) {
            EXPECT_GT(frames[i].x, frames[i - 1].x);
        }
        if (row > 0) {
            EXPECT_GT(frames[i].y, frames[i - 3].y);
        }
    }
}

TEST(WeatherAndPlayPage, LightningOnlyForTheStormAndTheNextMomentOnlyForTheLivingWeather)
{
    ToolsHarness h;
    openWeather(h);
    for (std::size_t i = 0; i < presetTitles.size(); ++i) {
        h.clickText(presetTitles[i]);
        const auto preset = tessavin::allWorldWeatherPresetCases()[i];
        EXPECT_EQ(h.model().worldWeatherPreset.get(), preset) << presetTitles[i];
        // Comparing two booleans covers both directions: the button must be there for the storm
        // and must be gone for every other preset.
        EXPECT_EQ(labelled(h, "试看雷光").has_value(), preset == WorldWeatherPreset::storm)
            << presetTitles[i];
        EXPECT_EQ(labelled(h, "跳到下一段时光").has_value(), preset == WorldWeatherPreset::living)
            << presetTitles[i];
    }
    EXPECT_TRUE(h.panelOpen());
}

TEST(WeatherAndPlayPage, TheAppsReduceMotionPausesTheLightningButton)
{
    struct Case {
        bool appReduces;
        bool enabled;
        const char* help;
    };
    for (const Case& c : {Case{false, true, "试看雷光"}, Case{true, false, "低动态模式下暂停雷光。"}}) {
        ToolsHarness h;
        // Set before the page opens, so that the page is first built with the reduced motion
        // already in force.
        h.model().reducedMotion = c.appReduces;
        openWeather(h);
        h.clickText("雷雨");
        const auto bolt = labelled(h, "试看雷光");
        ASSERT_TRUE(bolt);
        EXPECT_EQ(bolt->enabled, c.enabled);
        EXPECT_EQ(bolt->help, c.help);
        EXPECT_NEAR(bolt->opacity, c.enabled ? 1 : 0.45, 0.01);
        // The disabled button is clicked too. Its token has to stay at 0, while the enabled one
        // counts exactly one press.
        h.click(*bolt);
        EXPECT_EQ(h.model().worldLightningPreviewToken.get(), c.enabled ? 1 : 0);
    }
}

TEST(WeatherAndPlayPage, ThreePressesMoveTheWeather720SecondsAndTheOffsetOutlivesThePage)
{
    ToolsHarness h;
    openWeather(h);
    for (int i = 0; i < 3; ++i) {
        // The button is looked up again for each press, because the page may be laid out anew in
        // between. Three presses make 720, so one is worth 240 seconds.
        h.click(*labelled(h, "跳到下一段时光"));
    }
    EXPECT_DOUBLE_EQ(h.model().worldWeatherOffset.get(), 720);
    // Closing and reopening shows that the offset lives in the model and does not start over with
    // the page.
    h.click(h.need("closeToolsPanel"));
    openWeather(h);
    EXPECT_DOUBLE_EQ(h.model().worldWeatherOffset.get(), 720);
}

TEST(WeatherAndPlayPage, ThePaceRunsFromOneToTwelveInWholeSteps)
{
    ToolsHarness h;
    openWeather(h);
    EXPECT_TRUE(h.hasText("1×"));
    clickSliderEnd(h, "天气时间流速", true);
    EXPECT_DOUBLE_EQ(h.model().worldWeatherPace.get(), 12);
    EXPECT_TRUE(h.hasText("12×"));
    const auto slider = labelled(h, "天气时间流速");
    ASSERT_TRUE(slider && slider->numeric);
    EXPECT_DOUBLE_EQ(slider->numeric->step, 1);
    // Counting in a double is exact here because whole numbers this small have no rounding error,
    // so all twelve paces are visited.
    for (double pace = 1; pace <= 12; ++pace) {
        EXPECT_EQ(velmora::AtmospherePage::paceText(pace), std::to_string(int(pace)) + "×");
    }
    clickSliderEnd(h, "世界音量", true);
    EXPECT_DOUBLE_EQ(h.model().soundVolume.get(), 0.5) << "the volume stops at 0.5";
}

TEST(WeatherAndPlayPage, TheInstrumentSwitchBringsTheSoundAndThePageSaysWhatItWaitsFor)
{
    ToolsHarness h;
    openWeather(h);
    const auto toggle = labelled(h, "键盘演奏");
    ASSERT_TRUE(toggle);
    h.click(*toggle);
    // One click has to set two properties, as the instrument could not be heard with the sound
    // off.
    EXPECT_TRUE(h.model().worldInstrumentEnabled.get());
    EXPECT_TRUE(h.model().soundEnabled.get());
    h.model().worldInstrumentReady = false;
    EXPECT_TRUE(h.hasText("正在准备琴音…"));
    // With the sound off the page stops announcing the preparation and offers to turn the sound on
    // instead, although the instrument is still not ready.
    h.model().soundEnabled = false;
    EXPECT_FALSE(h.hasText("正在准备琴音…"));
    h.clickText("开启声音");
    EXPECT_TRUE(h.model().soundEnabled.get());
    EXPECT_FALSE(h.hasText("开启声音"));
    h.model().worldInstrumentReady = true;
    EXPECT_FALSE(h.hasText("正在准备琴音…"));
}

TEST(CloudAndSkyControls, AbsentWithoutDeveloperToolsAndRevealedFoldedByAnAltPress)
{
    ToolsHarness h;
    openWeather(h);
    EXPECT_FALSE(h.find("cloudDebugSection"));
    h.click(h.need("closeToolsPanel"));
    h.clickHolding(h.need("moreTools"), kit::Modifiers{.option = true});
    h.clickText("天气");
    ASSERT_TRUE(h.find("cloudDebugSection"));
    // The reset button is part of the unfolded section, so its absence shows that the section
    // starts folded.
    EXPECT_FALSE(h.hasText("恢复默认")) << "folded";
}

TEST(CloudAndSkyControls, ReadTheLaunchValuesAndTheirExtremesAndRestoreThem)
{
    ToolsHarness h;
    // Setting the flag directly spares this test the Alt press that the test above goes through.
    h.model().developerToolsVisible = true;
    openWeather(h);
    h.click(*labelled(h, "云与天空 · 调试"));
    ASSERT_TRUE(h.hasText("恢复默认"));
    struct Case {
        const char* label;
        const char* atLaunch;
        const char* lowest;
        const char* highest;
    };
    const std::vector<Case> cases{{"数量", "100%", "25%", "175%"},
                                  {"体积", "100%", "55%", "160%"},
                                  {"云层高度", "50%", "0%", "100%"},
                                  {"演变速度", "100%", "0%", "200%"},
                                  {"天空光", "100%", "35%", "180%"}};
    for (const auto& c : cases) {
        EXPECT_EQ(labelled(h, c.label)->value, c.atLaunch) << c.label;
    }
    // The leading end comes first and the trailing end last, so all five sliders stand at their
    // highest value when the reset is clicked. Each one must then really move to get back to its
    // launch value.
    for (const auto& c : cases) {
        clickSliderEnd(h, c.label, false);
        EXPECT_EQ(labelled(h, c.label)->value, c.lowest) << c.label;
        clickSliderEnd(h, c.label, true);
        EXPECT_EQ(labelled(h, c.label)->value, c.highest) << c.label;
    }
    h.clickText("恢复默认");
    for (const auto& c : cases) {
        EXPECT_EQ(labelled(h, c.label)->value, c.atLaunch) << c.label;
    }
    EXPECT_TRUE(h.hasText("恢复默认")) << "still unfolded";
}

} // namespace
