// The world response panel over a real model: which items each policy shows, the wear warning, the
// language of its literals, the preview sliders and the source dot.
#include "velmora/settings/SettingsStage.hpp"

#include "velmora/settings/WorldEcosystemControls.hpp"

using namespace kit;
using namespace velmora;
using tessavin::WorldInputPolicy;

namespace {

// Shows the world response panel on a stage of its own and checks which controls, texts and values
// appear as the model changes. PanelStage joins three inputs: a launched model, a wear reading and
// a console callback, the last two handed to the panel as closures. Tests usually set the policy
// first, open the panel, unfold its details and then look items up by identifier or text. Changes
// to the model redraw the panel by themselves, while a change to the wear reading needs an
// explicit invalidation.
struct PanelStage {
    app_test::ModelFixture fixture;
    // Initialised from the fixture, so it must stay declared after it.
    std::shared_ptr<AppModel> model = fixture.launch();
    // Three states: empty means no reading, false means not worn and true means worn.
    std::optional<bool> wear;
    int consoleOpens = 0;
    std::unique_ptr<kit_stage::QtStage> stage;

    // The view closure captures this object, so a stage must stay where it is once opened. The
    // tall default leaves room for the unfolded details without any scrolling in these tests.
    void open(Size size = {420, 900})
    {
        stage = std::make_unique<kit_stage::QtStage>(
            [this, size] {
                // Built anew with the view; its closures read the current field instead of a copy
                // taken at opening.
                WorldEcosystemControls::Headband headband{[this] { return wear; },
                                                          [this] { ++consoleOpens; }};
                return View(WorldEcosystemControls{model, headband})
                    .padding(16)
                    .frame(size.width, size.height, Alignment::topLeading());
            },
            size, DazirTheme::ink());
        stage->host().invalidateOn(model->willChange);
        stage->settle();
    }
    // Settles before searching, so a check placed right after a change to the model sees the
    // redrawn panel.
    bool has(const std::string& id)
    {
        stage->settle();
        return stage->host().find(ViewQuery::byIdentifier(id)).has_value();
    }
    bool hasText(const std::string& text)
    {
        stage->settle();
        return stage->host().find(ViewQuery::byText(text)).has_value();
    }
    // The details start folded, and their rows can't be found until this click.
    void expand()
    {
        stage->click("worldSourceDetails");
        stage->settle();
    }
};

} // namespace

// Walks the policies through folded, unfolded and ended preview, with a fresh panel for each so
// that neither folding nor the console count carries over.
TEST(WorldEcosystemControls, ItemsFollowThePolicy)
{
    const auto zh = settings_test::language("zh");
    struct Case {
        WorldInputPolicy policy;
        bool policyInfo, eyeDim, console, eegLine, bodyLines, trend, pulse, chooseHint;
    };
    // Automatic shows what EEG and body show together. Natural shows none of these items, only the
    // hint to choose a source.
    const std::vector<Case> cases = {
        {WorldInputPolicy::natural, false, false, false, false, false, false, false, true},
        {WorldInputPolicy::eeg, true, true, true, true, false, true, false, false},
        {WorldInputPolicy::body, true, false, true, false, true, false, true, false},
        {WorldInputPolicy::automatic, true, true, true, true, true, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(toString(c.policy)));
        PanelStage p;
        p.model->worldInputPolicy = c.policy;
        // The trend, pulse and fault controls belong to the preview, so it must be on for the
        // table to tell the policies apart.
        p.model->worldInputPreview = true;
        p.open();
        EXPECT_EQ(p.hasText(L10n::text("只轻调光、动作与声音；缺失时回到自然")), c.policyInfo);
        EXPECT_EQ(p.has("eyeDimScope"), c.eyeDim);
        EXPECT_EQ(p.has("openMuseConsole"), c.console);
        // Expected under every policy in the table, unlike the checks around it.
        EXPECT_TRUE(p.hasText("头带每次手动连接；未连接时世界保持自然"));
        EXPECT_FALSE(p.has("worldInputPreview")) << "folded at first";
        p.expand();
        EXPECT_EQ(p.has("worldEEGStatus"), c.eegLine);
        EXPECT_EQ(p.has("worldMotionStatus"), c.bodyLines);
        EXPECT_EQ(p.has("worldPulseStatus"), c.bodyLines);
        EXPECT_EQ(p.has("worldPreviewTrend"), c.trend);
        EXPECT_EQ(p.has("worldPreviewPulse"), c.pulse);
        // Shares the pulse column because both controls appear under the same policies.
        EXPECT_EQ(p.has("worldPreviewMoving"), c.pulse);
        EXPECT_EQ(p.hasText("选择 EEG 或身体来源来测试响应。"), c.chooseHint);
        EXPECT_TRUE(p.has("worldPreviewFault"));
        EXPECT_TRUE(p.hasText("velmora-world-input-1.0.1"));
        settings_test::picture(p.stage->host(),
                               std::string("world-response-") + std::string(toString(c.policy)) + "-zh");
        if (c.console) {
            // Clicked only where the button exists. The count of one shows that the click reached
            // the closure given to the panel.
            p.stage->click("openMuseConsole");
            EXPECT_EQ(p.consoleOpens, 1);
        }
        // Ending the preview must clear the model's flag and also take the preview rows away,
        // though the details were left unfolded.
        p.stage->click("endWorldPreview");
        EXPECT_FALSE(p.model->worldInputPreview.get());
        EXPECT_FALSE(p.has("worldPreviewFault"));
    }
}

// Tests the rule as a plain function first, then the same rule through a shown panel.
TEST(WorldEcosystemControls, WearWarningTruthTable)
{
    struct Case {
        WorldInputPolicy policy;
        bool preview;
        std::string state;
        std::optional<bool> wear;
        bool shown;
    };
    // The warning needs a body or automatic policy, no preview, the state "connected" and a wear
    // reading other than true. An empty reading warns just like false. The five hidden rows each
    // differ from the second row in one value, so a failure points at the condition that broke.
    const std::vector<Case> cases = {
        {WorldInputPolicy::body, false, "connected", std::nullopt, true},
        {WorldInputPolicy::body, false, "connected", false, true},
        {WorldInputPolicy::automatic, false, "connected", false, true},
        {WorldInputPolicy::body, false, "connected", true, false},
        {WorldInputPolicy::body, true, "connected", false, false},
        {WorldInputPolicy::body, false, "recovering", false, false},
        {WorldInputPolicy::eeg, false, "connected", false, false},
        {WorldInputPolicy::natural, false, "connected", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WorldEcosystemControls::showsWearWarning(c.policy, c.preview, c.state, c.wear), c.shown)
            << toString(c.policy) << c.preview << c.state;

    const auto zh = settings_test::language("zh");
    PanelStage p;
    p.model->worldInputPolicy = WorldInputPolicy::body;
    // Set before opening; with the wear reading still empty, the first check expects the warning.
    p.fixture.muse->stateText = "connected";
    p.open();
    EXPECT_TRUE(p.has("wearWarning"));
    p.wear = true;
    // The wear field lies outside the model, so changing it triggers no redraw and the panel has
    // to be invalidated by hand.
    p.stage->host().invalidate();
    EXPECT_FALSE(p.has("wearWarning")) << "wear confirmed";
    p.wear = false;
    // With wear back at false the warning would return, so its absence here is due to the preview.
    // No manual invalidation is needed, since this is a change to the model.
    p.model->worldInputPreview = true;
    EXPECT_FALSE(p.has("wearWarning")) << "hidden while previewing";
}

// Covers an explicit choice of English and a choice that follows the system, each in its own block
// so that the first language object is gone before the second is made.
TEST(WorldEcosystemControls, LiteralsFollowTheResolvedLanguage)
{
    {
        const auto en = settings_test::language("en");
        AppLocalization::shared().setLanguage(AppLanguage::english);
        PanelStage p;
        p.model->worldInputPolicy = WorldInputPolicy::automatic;
        p.open();
        EXPECT_TRUE(p.hasText("A world of its own"));
        EXPECT_EQ(p.stage->byId("worldInputPolicy").value, "EEG first, allow body fallback");
        EXPECT_EQ(p.stage->byId("worldSource").text, "Natural rhythm");
        EXPECT_TRUE(p.hasText("Open device and quality panel"));
        EXPECT_TRUE(p.hasText(L10n::catalog().at("头带每次手动连接；未连接时世界保持自然")));
        // Even with the preview switched on, the reason and the gains below are still those of the
        // natural world, with every gain at 1.00.
        p.model->worldInputPreview = true;
        p.expand();
        EXPECT_EQ(p.stage->byId("worldReason").text, "The natural world always runs.");
        EXPECT_EQ(p.stage->byId("worldGains").text, "Local light 1.00× · Motion 1.00× · Sound 1.00×");
        settings_test::picture(p.stage->host(), "world-response-automatic-en");
    }
    {
        // Following the system, whose first preferred language is Chinese.
        kit_harness::Language system("zh_CN.UTF-8", L10n::catalog());
        // Leaves the decision to the system language set up just above, so Chinese must appear
        // without being chosen.
        AppLocalization::shared().setLanguage(AppLanguage::system);
        PanelStage p;
        p.model->worldInputPolicy = WorldInputPolicy::eeg;
        p.open();
        EXPECT_TRUE(p.hasText("海洋自有生命"));
        EXPECT_EQ(p.stage->byId("worldInputPolicy").value, "EEG · 实验");
        p.expand();
        EXPECT_EQ(p.stage->byId("worldGains").text, "局部光 1.00× · 动作 1.00× · 音量 1.00×");
    }
}

TEST(WorldEcosystemControls, SlidersFormatsAndTheSourceDot)
{
    const auto zh = settings_test::language("zh");
    PanelStage p;
    p.model->worldInputPolicy = WorldInputPolicy::automatic;
    p.model->worldInputPreview = true;
    p.open();
    p.expand();
    EXPECT_EQ(p.stage->byId("worldPreviewPulseValue").text, "68 bpm");
    EXPECT_EQ(p.stage->byId("worldPreviewTrendValue").text, "0.50");
    const auto pulse = p.stage->byId("worldPreviewPulse").frame;
    // Ends 60 beyond the right edge, so the value must stop at its upper limit of 130; the drag
    // back past the left edge must stop at 45.
    p.stage->input->drag(pulse.center(), {pulse.x + pulse.width + 60, pulse.center().y});
    p.stage->settle();
    EXPECT_DOUBLE_EQ(p.model->worldPreviewPulse.get(), 130);
    p.stage->input->drag(p.stage->byId("worldPreviewPulse").frame.center(), {pulse.x - 60, pulse.center().y});
    p.stage->settle();
    EXPECT_DOUBLE_EQ(p.model->worldPreviewPulse.get(), 45);
    EXPECT_EQ(p.stage->byId("worldPreviewPulseValue").text, "45 bpm");
    // Two decimals are shown, so 0.256 has to appear rounded as 0.26.
    p.model->worldPreviewTrend = 0.256;
    EXPECT_EQ(p.stage->byId("worldPreviewTrendValue").text, "0.26");

    // The dot follows the router's snapshot, not the switch.
    EXPECT_TRUE(p.has("worldSourceDot-live"));
    // A hand-made snapshot put straight into the model, so dot, source and reason can be checked
    // without depending on what the router would produce.
    tessavin::WorldInputSnapshot fromPreview;
    fromPreview.isPreview = true;
    fromPreview.source = tessavin::WorldInputSource::previewBody;
    fromPreview.reason = tessavin::WorldInputReason::previewRequired;
    p.model->worldInput = fromPreview;
    EXPECT_TRUE(p.has("worldSourceDot-preview"));
    EXPECT_EQ(p.stage->byId("worldSource").text, "合成试映 · 身体");
    EXPECT_EQ(p.stage->byId("worldReason").text, "输入来源不匹配，未应用到正式世界。");
    // The switch goes off but the snapshot still says preview, and the dot has to keep to the
    // snapshot.
    p.model->worldInputPreview = false;
    EXPECT_TRUE(p.has("worldSourceDot-preview")) << "still the snapshot's word";
    // Two different reasons deliberately expect one wording, so a separate text for either would
    // fail here.
    EXPECT_EQ(WorldEcosystemControls::reasonText(tessavin::WorldInputReason::originMismatch, true),
              WorldEcosystemControls::reasonText(tessavin::WorldInputReason::previewRequired, true));
    // Goes through the complete list of reasons with both values of the language argument, so a
    // newly listed reason without a text is caught.
    for (const auto reason : tessavin::allWorldInputReasons) {
        EXPECT_FALSE(WorldEcosystemControls::reasonText(reason, true).empty());
        EXPECT_FALSE(WorldEcosystemControls::reasonText(reason, false).empty());
    }
}
