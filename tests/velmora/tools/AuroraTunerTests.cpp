// The aurora tuner over a real model, driven by real clicks and drags: which rows show, what the presets,
// switches, sliders and the reset button change, what reaches the world view and what is stored; and the
// value texts of its rows.
#include "velmora/lab/LabStage.hpp"

#include "tessavin/world/AuroraResponse.hpp"
#include "velmora/viewkit/MainWorldView.hpp"
#include "velmora/tools/AuroraTuningControls.hpp"

using kit::Role;
using velmora::AuroraTuningControls;
using velmora::RestBreathingStyle;

namespace {

// Shows the aurora tuner over a launched model and follows each change along its whole path: from
// a click or drag to the model, from there to the row's text, to the stored defaults and to the
// settings the world view hands on. The stage adds two readers for this, one for the text beside a
// row's title and one for the scene settings. Tests that need a certain starting style or manual
// input set it in the model before show. A language object is made first and kept for the test,
// since the rows are found by their Chinese titles.
struct TunerStage : lab_test::LabStage {
    void show()
    {
        open([this] { return kit::View(AuroraTuningControls{model.get()}); }, {340, 1100});
    }
    /// The value text at the end of the slider row titled `title`.
    std::string rowValue(const std::string& title)
    {
        const kit::Rect label = need(Role::text, title).frame;
        for (const auto& text : host().findAll(kit::ViewQuery::byRole(Role::text))) {
            const double y = text.frame.center().y;
            // Rows are told apart by geometry alone: the value is the first text to the right of
            // the title whose centre lies within the title's height. For a title from y 100 to
            // 116, a text centred at 108 counts and one centred at 132 belongs to another row.
            if (text.frame.x > label.maxX() && y > label.y && y < label.maxY()) {
                return text.text;
            }
        }
        // Throwing names the missing row, where an empty string would only show up as a puzzling
        // mismatch.
        throw std::runtime_error("no value for " + title);
    }
    /// What the main window's world view hands the renderer now.
    velmora::AuroraSceneSettings handed()
    {
        // The view is built afresh on each call, so the result reflects the model at that moment
        // and must be asked for again after a change.
        return velmora::MainWorldView::mainWindow(*model, 0, true, true).body().aurora;
    }
};

TEST(AuroraTuner, ValueTextsOfItsRows)
{
    const auto zh = lab_test::language("zh");
    struct Case {
        std::string shown, expected;
    };
    // The values sit on or beside the limits. Percentages and minutes are cut, not rounded, so
    // 0.999 gives 99% and 12.9 gives 12 minutes. Both 0.4 and 0.6 still count as neutral, and 0.33
    // already belongs to the middle latitudes. The texts are made while the table is built, thus
    // before the language changes to English below.
    const std::vector<Case> cases{
        {AuroraTuningControls::percentText(0.999), "99%"},
        {AuroraTuningControls::percentText(1), "100%"},
        {AuroraTuningControls::percentText(0.75), "75%"},
        {AuroraTuningControls::percentText(0), "0%"},
        {AuroraTuningControls::signalWord(0.39), "偏低"},
        {AuroraTuningControls::signalWord(0.4), "中性"},
        {AuroraTuningControls::signalWord(0.6), "中性"},
        {AuroraTuningControls::signalWord(0.61), "偏高"},
        {AuroraTuningControls::latitudeWord(0.32), "近极区"},
        {AuroraTuningControls::latitudeWord(0.33), "中纬度"},
        {AuroraTuningControls::latitudeWord(0.66), "中纬度"},
        {AuroraTuningControls::latitudeWord(0.85), "环星"},
        {AuroraTuningControls::minutesText(12.9), "12 分钟"},
        {AuroraTuningControls::minutesText(0), "0 分钟"},
        {AuroraTuningControls::gainText(1), "1.00×"},
        {AuroraTuningControls::gainText(2), "2.00×"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.shown, c.expected);
    }
    const auto en = lab_test::language("en");
    EXPECT_EQ(AuroraTuningControls::minutesText(25), velmora::L10n::format("{0} 分钟", 25));
    EXPECT_NE(AuroraTuningControls::signalWord(0.9), "偏高") << "the words follow the interface language";
}

TEST(AuroraTuner, ManualInputShowsItsRowsAndTurnsTheAuroraPreviewOn)
{
    const auto zh = lab_test::language("zh");
    TunerStage s;
    // Any style but aurora would do as a start; it makes the later switch to aurora visible and
    // brings up the note with its button.
    s.model->restBreathingStyle = RestBreathingStyle::softTide;
    s.show();
    const std::string styleNote = "当前使用其他呼吸样式，选择极光后可预览这些光带参数。";
    EXPECT_TRUE(s.shows(styleNote));
    EXPECT_TRUE(s.control(Role::button, "启用极光样式"));
    for (const char* manualRow : {"初现", "舒展", "盛放", "模拟趋势", "模拟持续"}) {
        EXPECT_FALSE(s.shows(manualRow)) << manualRow << " shows only with the manual input";
    }
    EXPECT_FALSE(s.handed().enabled) << "no aurora outside a rest yet";

    // This one switch changes three properties: the manual input, the preview and the breathing
    // style. The checks below take them one by one.
    s.flip("手动模拟输入");
    EXPECT_TRUE(s.model->auroraManual.get());
    EXPECT_TRUE(s.model->auroraPreview.get()) << "the manual input brings the preview";
    EXPECT_EQ(s.model->restBreathingStyle.get(), RestBreathingStyle::aurora);
    EXPECT_FALSE(s.shows(styleNote));
    EXPECT_FALSE(s.control(Role::button, "启用极光样式"));
    for (const char* manualRow : {"初现", "舒展", "盛放", "模拟趋势", "模拟持续"}) {
        EXPECT_TRUE(s.shows(manualRow)) << manualRow;
    }
    EXPECT_EQ(s.rowValue("模拟趋势"), "中性");
    EXPECT_EQ(s.rowValue("模拟持续"), "0 分钟");
    EXPECT_TRUE(s.handed().enabled);
    EXPECT_EQ(s.model->activePreviewLabel(), "手动极光预览 · 不计入记录");

    // Switching off is not the mirror of switching on. Only the manual input goes back, while the
    // preview and the aurora style stay, and the label changes to that of the plain preview.
    s.flip("手动模拟输入");
    EXPECT_FALSE(s.model->auroraManual.get());
    EXPECT_TRUE(s.model->auroraPreview.get()) << "turning it off leaves the preview as it is";
    EXPECT_EQ(s.model->restBreathingStyle.get(), RestBreathingStyle::aurora);
    EXPECT_FALSE(s.shows("盛放"));
    EXPECT_EQ(s.model->activePreviewLabel(), "极光画面预览");
    // By now both switches have been on and one has been turned off again, so neither change may
    // have left a key behind. The strength and minutes set by the presets are stored, in contrast.
    for (const char* key : {"auroraManual", "auroraPreview"}) {
        EXPECT_FALSE(s.fixture.defaults->contains(key)) << key << " is never stored";
    }

    // The button is only there while another style is chosen, so the style is moved away from
    // aurora first.
    s.model->restBreathingStyle = RestBreathingStyle::off;
    s.clickButton("启用极光样式");
    EXPECT_EQ(s.model->restBreathingStyle.get(), RestBreathingStyle::aurora);
    EXPECT_EQ(s.fixture.defaults->stringValue("restBreathingStyle"), "aurora");
}

TEST(AuroraTuner, EachPresetSetsItsStrengthAndTheWorldViewFollows)
{
    const auto zh = lab_test::language("zh");
    struct Case {
        const char* preset;
        double signal, minutes;
        const char* word;
        const char* duration;
    };
    // The expected words follow from the limits of signalWord: 0.35 lies below 0.4 and reads low,
    // while 0.65 and 0.9 lie above 0.6 and read high.
    for (const Case& c : {Case{"盛放", 0.9, 25, "偏高", "25 分钟"}, Case{"初现", 0.35, 0, "偏低", "0 分钟"},
                          Case{"舒展", 0.65, 12, "偏高", "12 分钟"}}) {
        SCOPED_TRACE(c.preset);
        // A new stage for each preset keeps the values of the one before from making a check pass.
        TunerStage s;
        // The preset buttons show only with the manual input, so it has to be on before the click.
        s.model->auroraManual = true;
        s.model->restBreathingStyle = RestBreathingStyle::softTide;
        s.show();
        s.clickButton(c.preset);
        EXPECT_TRUE(s.model->auroraPreview.get());
        EXPECT_DOUBLE_EQ(s.model->auroraManualSignal.get(), c.signal);
        EXPECT_DOUBLE_EQ(s.model->auroraManualMinutes.get(), c.minutes);
        EXPECT_EQ(s.model->restBreathingStyle.get(), RestBreathingStyle::aurora);
        EXPECT_EQ(s.rowValue("模拟趋势"), c.word);
        EXPECT_EQ(s.rowValue("模拟持续"), c.duration);
        EXPECT_EQ(s.fixture.defaults->doubleValue("auroraManualSignal"), c.signal);
        EXPECT_EQ(s.fixture.defaults->doubleValue("auroraManualMinutes"), c.minutes);
        const velmora::AuroraSceneSettings scene = s.handed();
        EXPECT_TRUE(scene.enabled);
        // The model keeps minutes and the response is given them times 60, so the 25 minutes of
        // the first preset become 1500.
        EXPECT_EQ(scene.response, tessavin::AuroraResponse::relative(c.signal, c.minutes * 60))
            << "the manual input drives the aurora the renderer draws";
    }
}

TEST(AuroraTuner, LookSlidersAreStoredAndTheResetRestoresOnlyTheLook)
{
    const auto zh = lab_test::language("zh");
    TunerStage s;
    s.model->auroraManual = true;
    s.show();
    EXPECT_EQ(s.rowValue("发光增益"), "1.00×");
    EXPECT_EQ(s.rowValue("发生纬度"), "环星");
    EXPECT_EQ(s.rowValue("光幕层次"), "75%");
    s.slideToEnd(s.need(Role::slider, "发光增益"), true);
    EXPECT_DOUBLE_EQ(s.model->auroraIntensity.get(), 2);
    EXPECT_EQ(s.rowValue("发光增益"), "2.00×");
    s.slideToEnd(s.need(Role::slider, "圈层高度"), false);
    EXPECT_DOUBLE_EQ(s.model->auroraAltitude.get(), 0);
    EXPECT_EQ(s.rowValue("圈层高度"), "0%");
    s.slideToEnd(s.need(Role::slider, "发生纬度"), false);
    EXPECT_EQ(s.rowValue("发生纬度"), "近极区");
    s.slideToEnd(s.need(Role::slider, "色彩丰富"), true);
    EXPECT_EQ(s.rowValue("色彩丰富"), "100%");
    EXPECT_EQ(s.fixture.defaults->doubleValue("auroraIntensity"), 2);
    EXPECT_EQ(s.fixture.defaults->doubleValue("auroraAltitude"), 0);
    EXPECT_DOUBLE_EQ(s.handed().intensity, 2) << "the look reaches the world view as it is set";
    EXPECT_DOUBLE_EQ(s.handed().ring, 0);

    // The preset gives signal, minutes and preview values that differ from their start, and the
    // style is then moved off aurora. Otherwise a reset that wrongly touched them could go
    // unnoticed.
    s.clickButton("盛放");
    s.model->restBreathingStyle = RestBreathingStyle::softTide;
    s.clickButton("恢复画面默认值");
    // Default-constructed settings serve as the reference, which ties the tuner's reset to the
    // defaults of the scene itself. Only the nine look fields are compared; enabled and response
    // depend on the previews and the input, which the reset leaves alone.
    const velmora::AuroraSceneSettings fresh;
    const velmora::AuroraSceneSettings look = s.handed();
    EXPECT_EQ(std::vector<double>({look.altitude, look.span, look.folds, look.chroma, look.flow, look.ring,
                                   look.layers, look.rays, look.intensity}),
              std::vector<double>({fresh.altitude, fresh.span, fresh.folds, fresh.chroma, fresh.flow,
                                   fresh.ring, fresh.layers, fresh.rays, fresh.intensity}));
    EXPECT_EQ(s.fixture.defaults->doubleValue("auroraIntensity"), 1) << "each default is stored";
    EXPECT_EQ(s.fixture.defaults->doubleValue("auroraRing"), 0.85);
    EXPECT_TRUE(s.model->auroraManual.get()) << "the reset leaves the previews";
    EXPECT_TRUE(s.model->auroraPreview.get());
    EXPECT_DOUBLE_EQ(s.model->auroraManualSignal.get(), 0.9) << "and the manual input";
    EXPECT_DOUBLE_EQ(s.model->auroraManualMinutes.get(), 25);
    EXPECT_EQ(s.model->restBreathingStyle.get(), RestBreathingStyle::softTide) << "and the breathing style";
}

TEST(LabPictures, TheAuroraTunerInChineseAndEnglish)
{
    for (const std::string code : {"zh", "en"}) {
        // Made inside the loop, so each language covers the building of its own stage and both of
        // its pictures.
        const auto language = lab_test::language(code);
        TunerStage s;
        s.model->restBreathingStyle = RestBreathingStyle::softTide;
        s.show();
        s.picture("aurora-tuner-" + code);
        // The title is translated first, because the stage looks for the text as shown and that
        // differs between the two languages.
        s.flip(velmora::L10n::text("手动模拟输入"));
        s.clickButton(velmora::L10n::text("舒展"));
        s.picture("aurora-tuner-manual-" + code);
    }
}

} // namespace
