// The lab panel over a real model, driven by real clicks: which rows each signal source and demo mode
// shows, what its pickers, sliders, toggles and buttons change in the model and the demo sensor, and the
// trace of the demo signal as drawn.
#include "LabStage.hpp"

#include "kit/ui/Graphics.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/lab/LabPanel.hpp"
#include "velmora/lab/SignalWaveform.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

using kit::Role;
using lab_test::LabStage;
using tessavin::SensorFault;
using tessavin::SensorMode;
using tessavin::SensorQuality;
using velmora::LabPanel;

namespace {

// Each instance launches its own model, so nothing a test or loop pass sets carries over to the
// next. State may be set on `model` before show(), but the helpers that look or click need show()
// first, because `stage` is null until open() builds it.
struct LabPanelStage : LabStage {
    /// With the headband card and the console sheet present, as the full application has them.
    void show(LabPanel::Parts parts = {
                  .connectionCard = [] { return kit::Text("card").accessibilityIdentifier("card"); },
                  .console = true})
    {
        // The builder captures `this`, so a LabPanelStage must stay where it is once shown.
        // `parts` is copied in, since the argument is gone by the time the window rebuilds its
        // content.
        open([this, parts] { return kit::View(LabPanel{model, parts}); }, {360, 1500});
    }
    // Looks the tree up without settling first, unlike shows() and control(). Each call in these
    // tests follows a step that has already settled the stage; keep it that way, or the answer may
    // be about an older tree.
    bool hasCard() { return host().find(kit::ViewQuery::byIdentifier("card")).has_value(); }
    // A missing picker throws in need() and so fails the test, instead of comparing as an empty
    // value.
    std::string pickerValue(const std::string& title) { return need(Role::picker, title).value; }
};

const std::string demoCaption = "合成演示 · 非真实脑电";

// Walks one panel from demo off to synthetic, to the headband and back. Each step starts from the
// state the last one left, so the blocks can't be reordered.
TEST(LabPanel, TheSignalSourceSwapsTheHeadbandRowsForTheDemoRows)
{
    // Declared before the stage, so it is destroyed after it and the Chinese titles used for
    // lookups hold for the stage's whole life.
    const auto zh = lab_test::language("zh");
    LabPanelStage s;
    s.show();
    // Demo source off: the no-headband group is the picker and the breathing button only.
    EXPECT_EQ(s.pickerValue("信号来源"), "无设备 / 演示");
    EXPECT_EQ(s.pickerValue("演示来源"), "关闭反馈");
    EXPECT_TRUE(s.control(Role::button, "无设备呼吸 / 计时训练"));
    EXPECT_FALSE(s.shows(demoCaption));
    EXPECT_FALSE(s.control(Role::slider, "模拟环境强度"));
    EXPECT_FALSE(s.control(Role::button, "打开传感器与训练"));
    EXPECT_FALSE(s.hasCard());

    // The demo source is turned on here so that the later check for `off` means something: had it
    // never been on, switching to the headband would have had nothing to change.
    s.choose("演示来源", "合成演示");
    EXPECT_EQ(s.model->sensorMode.get(), SensorMode::synthetic);
    EXPECT_TRUE(s.shows(demoCaption));

    s.segment("信号来源", "真实 Muse");
    EXPECT_TRUE(s.model->useMuse.get());
    EXPECT_TRUE(s.fixture.defaults->boolValue("useMuse").value_or(false)) << "the choice is kept";
    EXPECT_EQ(s.model->sensorMode.get(), SensorMode::off) << "a headband switches the demo source off";
    EXPECT_TRUE(s.hasCard());
    EXPECT_TRUE(s.control(Role::button, "打开传感器与训练"));
    EXPECT_FALSE(s.control(Role::picker, "演示来源"));
    EXPECT_FALSE(s.shows(demoCaption));
    EXPECT_FALSE(s.control(Role::button, "无设备呼吸 / 计时训练"));

    s.segment("信号来源", "无设备 / 演示");
    EXPECT_FALSE(s.model->useMuse.get());
    // The call log is only searched for "shutdown", so other calls before or after it do not
    // matter.
    EXPECT_NE(std::ranges::find(s.fixture.muse->calls, "shutdown"), s.fixture.muse->calls.end())
        << "leaving the headband shuts the live model down";
    EXPECT_EQ(s.pickerValue("演示来源"), "关闭反馈") << "the demo source stays off";
    EXPECT_FALSE(s.shows(demoCaption));
    EXPECT_FALSE(s.hasCard());
}

TEST(LabPanel, EachDemoModeShowsItsTraceLinesAndOnlySyntheticHasIntensityAndFaults)
{
    const auto zh = lab_test::language("zh");
    struct Case {
        const char* mode;
        SensorMode value;
        bool controls;
    };
    // A fresh stage for each mode keeps the samples and picker choices of one from standing in for
    // the other.
    for (const Case c :
         {Case{"合成演示", SensorMode::synthetic, true}, Case{"合成记录回放", SensorMode::replay, false}}) {
        SCOPED_TRACE(c.mode);
        LabPanelStage s;
        s.show();
        s.choose("演示来源", c.mode);
        EXPECT_EQ(s.model->sensorMode.get(), c.value);
        // Choosing a mode is not enough to get a trace: the preview is filled by the model's
        // once-a-second work, so the fake clock is moved on four seconds first.
        s.tick(4);
        const tessavin::SensorPreview& preview = s.model->sensorPreview;
        EXPECT_GT(preview.waveform.size(), 1u) << "the engine runs in the chosen mode";
        EXPECT_TRUE(s.shows(demoCaption));
        EXPECT_TRUE(s.shows("合成演示波形")) << "the trace";
        // The expected text is taken from the quality the engine reached, not from a fixed
        // verdict, so the check is that the panel and the preview agree.
        EXPECT_TRUE(s.shows(velmora::L10n::text(label(preview.quality))));
        EXPECT_TRUE(s.shows(velmora::L10n::resolveStatus(preview.message)));
        EXPECT_EQ(s.shows("模拟环境强度"), c.controls);
        EXPECT_EQ(s.control(Role::picker, "故障场景").has_value(), c.controls);
        EXPECT_TRUE(s.control(Role::button, "无设备呼吸 / 计时训练")) << "the button comes last, still there";
    }
}

TEST(LabPanel, TheQualityLineNamesEachVerdict)
{
    const auto zh = lab_test::language("zh");
    LabPanelStage s;
    // Set before show(), so the first build already has the demo rows that hold the quality line.
    s.model->sensorMode = SensorMode::replay;
    s.show();
    for (const auto& [quality, text] :
         std::vector<std::pair<SensorQuality, std::string>>{{SensorQuality::valid, "演示数据有效"},
                                                            {SensorQuality::degraded, "等待有效窗口"},
                                                            {SensorQuality::unavailable, "无可用数据"}}) {
        tessavin::SensorPreview preview;
        preview.quality = quality;
        preview.message = "演示数据保持中性";
        // The preview is put in by hand and no tick runs in this test, because a tick lets the
        // engine write a preview of its own. The message is the same in all three passes, so only
        // the quality can change the text looked for.
        s.model->sensorPreview = preview;
        EXPECT_TRUE(s.shows(text)) << text;
    }
}

TEST(LabPanel, TheFaultAndTheIntensityReachTheDemoSensor)
{
    const auto zh = lab_test::language("zh");
    LabPanelStage s;
    s.show();
    EXPECT_DOUBLE_EQ(s.model->demoIntensity.get(), 0.55);
    s.choose("演示来源", "合成演示");
    EXPECT_EQ(s.pickerValue("故障场景"), "正常");

    // The quietest surroundings: the trace's swing shrinks to the simulator's floor.
    const auto track = [&s] {
        // The slider is found by its place under the title: its top must lie below the title's top
        // and less than 40 points below the title's bottom. With a title from 300 to 320, a slider
        // starting between 300 and 360 qualifies. The search is repeated before each drag, so it
        // uses the current layout.
        for (const auto& slider : s.host().findAll(kit::ViewQuery::byRole(Role::slider))) {
            const auto title = s.need(Role::text, "模拟环境强度").frame;
            if (slider.frame.y > title.y && slider.frame.y < title.maxY() + 40) {
                return slider;
            }
        }
        throw std::runtime_error("no intensity slider");
    };
    s.slideToEnd(track(), false);
    EXPECT_DOUBLE_EQ(s.model->demoIntensity.get(), 0);
    // The samples on show still come from the old intensity until ticks produce new ones.
    s.tick(3);
    double swing = 0;
    for (const double sample : s.model->sensorPreview.get().waveform) {
        swing = std::max(swing, std::abs(sample));
    }
    // An empty or flat trace has a swing of 0 and would pass the upper bound below, so it is ruled
    // out here.
    EXPECT_GT(swing, 0);
    // The bound is 0.28 * 1.18 = 0.3304, with 1e-9 allowed for rounding. At full intensity the
    // trace must go above the same 0.3304, so an intensity that never reached the engine fails one
    // of the two checks.
    EXPECT_LE(swing, 0.28 * 1.18 + 1e-9);
    s.slideToEnd(track(), true);
    EXPECT_DOUBLE_EQ(s.model->demoIntensity.get(), 1);
    s.tick(3);
    double loud = 0;
    for (const double sample : s.model->sensorPreview.get().waveform) {
        loud = std::max(loud, std::abs(sample));
    }
    EXPECT_GT(loud, 0.28 * 1.18) << "the louder surroundings reach the engine";

    s.choose("故障场景", "模拟断连");
    EXPECT_EQ(s.model->sensorFault.get(), SensorFault::disconnected);
    s.tick(3);
    EXPECT_TRUE(s.model->sensorPreview.get().waveform.empty()) << "a lost link yields no samples";
    EXPECT_EQ(s.model->sensorPreview.get().quality, SensorQuality::unavailable);
    EXPECT_TRUE(s.shows("无可用数据"));
    EXPECT_EQ(s.pickerValue("故障场景"), "模拟断连");
    // All three values were changed above, so a key missing from the defaults shows that the
    // change was not written, not that nothing happened.
    for (const char* key : {"sensorFault", "demoIntensity", "sensorMode"}) {
        EXPECT_FALSE(s.fixture.defaults->contains(key))
            << key << ": the demo sensor lives only while running";
    }
}

TEST(LabPanel, BothConsoleButtonsOpenTheConsoleAndASecondPressKeepsItOpen)
{
    const auto zh = lab_test::language("zh");
    for (const bool headband : {false, true}) {
        SCOPED_TRACE(headband ? "headband" : "demo");
        LabPanelStage s;
        // Set on the model before show(), so the panel is built for this source from the start and
        // offers just the one console button clicked below.
        s.model->useMuse = headband;
        s.show();
        const std::string title = headband ? "打开传感器与训练" : "无设备呼吸 / 计时训练";
        s.clickButton(title);
        EXPECT_TRUE(s.fixture.muse->console);
        EXPECT_TRUE(s.model->showConsole());
        s.clickButton(title);
        EXPECT_TRUE(s.fixture.muse->console) << "pressing again does not close it";
    }
    // Without the console sheet neither button is offered: a press would open an empty sheet.
    for (const bool headband : {false, true}) {
        LabPanelStage s;
        s.model->useMuse = headband;
        // Empty parts replace the default argument of show(), so the panel gets neither the card
        // nor the console.
        s.show({});
        EXPECT_FALSE(s.control(Role::button, "打开传感器与训练"));
        EXPECT_FALSE(s.control(Role::button, "无设备呼吸 / 计时训练"));
        EXPECT_FALSE(s.hasCard());
        // Shows that the panel was built at all; the absences checked before it would also hold
        // for an empty window.
        EXPECT_TRUE(s.control(Role::picker, "信号来源"));
    }
}

TEST(LabPanel, ThePreviewOfTheSeasFutureShowsItsSliderWhileOnAndWritesNothing)
{
    const auto zh = lab_test::language("zh");
    LabPanelStage s;
    s.show();
    const double grown = s.model->richness();
    const std::vector<std::string> storedBefore = s.fixture.defaults->keys();
    // The preview slider is noticed by the count going up by one, so the test does not depend on
    // how many sliders the panel has otherwise.
    const auto sliders = [&s] { return s.host().findAll(kit::ViewQuery::byRole(Role::slider)).size(); };
    const std::size_t without = sliders();
    EXPECT_FALSE(s.shows("仅预览视觉，不写入任务或生活记录。"));

    s.flip("预览海洋的未来");
    EXPECT_TRUE(s.model->previewEvolution.get());
    EXPECT_EQ(sliders(), without + 1);
    EXPECT_TRUE(s.shows("仅预览视觉，不写入任务或生活记录。"));
    EXPECT_DOUBLE_EQ(s.model->richness(), 0.65) << "the sea shows the preview's value";
    // The preview's slider is taken to be the last one in the tree. A slider added after it in the
    // panel would be picked up here instead.
    const auto evolution = s.host().findAll(kit::ViewQuery::byRole(Role::slider)).back();
    // The fallback of -1 is far from 0.65, so a slider without a numeric value fails the check.
    EXPECT_NEAR(evolution.numeric ? evolution.numeric->current : -1, 0.65, 1e-9);
    s.slideToEnd(evolution, true);
    EXPECT_DOUBLE_EQ(s.model->evolutionValue.get(), 1);
    EXPECT_DOUBLE_EQ(s.model->richness(), 1);

    s.flip("预览海洋的未来");
    EXPECT_EQ(sliders(), without);
    EXPECT_FALSE(s.shows("仅预览视觉，不写入任务或生活记录。"));
    EXPECT_DOUBLE_EQ(s.model->richness(), grown) << "the grown sea again";
    s.flip("预览海洋的未来");
    const auto again = s.host().findAll(kit::ViewQuery::byRole(Role::slider)).back();
    EXPECT_NEAR(again.numeric ? again.numeric->current : -1, 1, 1e-9) << "the slider comes back where it was";
    // Compares which keys are stored, not their values: a preview setting saved under a new key
    // would show up here.
    EXPECT_EQ(s.fixture.defaults->keys(), storedBefore) << "the preview is never stored";
}

TEST(LabPanel, AuroraFollowingAndFocusGrowthAreKeptAndTheAuroraInputIsNamed)
{
    const auto zh = lab_test::language("zh");
    LabPanelStage s;
    s.show();
    EXPECT_TRUE(s.shows(velmora::L10n::resolveStatus(s.model->auroraInputLabel())));
    s.flip("工作时显示极光");
    EXPECT_FALSE(s.model->auroraFollowsFeedback.get());
    // The stored value is optional, so a key that was never written differs from `false` and
    // fails. The choice has to be saved, not merely absent.
    EXPECT_EQ(s.fixture.defaults->boolValue("auroraFollowsFeedback"), false);
    // Emptied just before the flip, so the list compared below holds only what this one click
    // sent.
    s.fixture.feed->growth.clear();
    s.flip("专注时的生长");
    EXPECT_FALSE(s.model->focusGrowth.get());
    EXPECT_EQ(s.fixture.defaults->boolValue("focusGrowth"), false);
    EXPECT_EQ(s.fixture.feed->growth, std::vector<bool>{false}) << "the world hears of it at once";
    EXPECT_TRUE(s.host().find(kit::ViewQuery::byIdentifier("focusGrowth")));
    EXPECT_TRUE(s.host().find(kit::ViewQuery::byIdentifier("worldInputPolicy")))
        << "the world response panel";
}

// The trace as drawn in a 200 × 55 frame: the centre line alone for fewer than two samples; otherwise the
// samples across the whole width, a sample beyond ±1 at the clamp's height.
TEST(SignalWaveform, TheTraceSpansTheFrameAndClampsWildSamples)
{
    const kit::Size size{200, 55};
    const auto lit = [](const kit::Image& image, double x, double y) {
        return image.pixelAt(x, y).alpha > 0.02;
    };
    const auto litRows = [&](const kit::Image& image, double x) {
        std::vector<int> rows;
        // At scale 1 a point is a pixel, so y + 0.5 reads the middle of each row. The centre of a
        // 55-point frame is 27.5, which is the middle of row 27.
        for (int y = 0; y < 55; ++y) {
            if (lit(image, x, y + 0.5)) {
                rows.push_back(y);
            }
        }
        return rows;
    };
    // The single sample is 0.9 on purpose: plotted like a normal sample it would sit near y = 6.7,
    // well away from the centre row expected here.
    for (const auto& samples : std::vector<std::vector<double>>{{}, {0.9}}) {
        const auto image = kit::Graphics::renderView(velmora::SignalWaveform{samples}, size, 1);
        ASSERT_TRUE(image);
        EXPECT_EQ(litRows(*image, 100), (std::vector<int>{27})) << samples.size() << " samples: centre only";
        EXPECT_TRUE(lit(*image, 2, 27.5));
        EXPECT_TRUE(lit(*image, 198, 27.5));
    }
    const auto image = kit::Graphics::renderView(velmora::SignalWaveform{{1.5, -3}}, size, 1);
    ASSERT_TRUE(image);
    // The height of a sample v is 0.5 - 0.42 * v of the frame, with v first held to -1..1. So 1.5
    // counts as 1 and gives 0.08, or y = 4.4, and -3 counts as -1 and gives 0.92, or y = 50.6.
    EXPECT_TRUE(lit(*image, 1, 0.08 * 55)) << "+1.5 sits at 0.08 of the height";
    EXPECT_TRUE(lit(*image, 199, 0.92 * 55)) << "−3 sits at 0.92 of the height";
    EXPECT_FALSE(lit(*image, 1, 1)) << "nothing above the clamp";
    EXPECT_FALSE(lit(*image, 199, 54)) << "nothing below it";
    const auto path = velmora::SignalWaveform::trace({1.5, -3, 0.5}, {0, 0, 100, 50});
    ASSERT_EQ(path.elements().size(), 3u);
    // Three samples over a width of 100 lie at x = 0, 50 and 100, so the first and last touch the
    // edges. The third, 0.5, needs no clamping and lands at 50 * 0.29 = 14.5.
    EXPECT_DOUBLE_EQ(path.elements()[1].p[0].x, 50);
    EXPECT_DOUBLE_EQ(path.elements()[2].p[0].y, 50 * (0.5 - 0.42 * 0.5));
    const auto broken =
        velmora::SignalWaveform::trace({std::numeric_limits<double>::quiet_NaN(), 1}, {0, 0, 100, 50});
    EXPECT_DOUBLE_EQ(broken.elements()[0].p[0].y, 25) << "a sample that is no number lies on the centre line";
}

TEST(LabPictures, TheLabInChineseAndEnglish)
{
    for (const std::string code : {"zh", "en"}) {
        const auto language = lab_test::language(code);
        LabPanelStage s;
        s.show();
        // choose() matches the text on screen, so both names go through the lookup; the Chinese
        // keys themselves would not be found in the English pass.
        s.choose(velmora::L10n::text("演示来源"), velmora::L10n::text("合成演示"));
        s.tick(4);
        s.picture("lab-demo-" + code);
        s.model->useMuse = true;
        s.picture("lab-headband-" + code);
    }
}

} // namespace
