/*
 * Checks how the application model turns the headband's state, its own settings and the phase of a
 * round into what the aurora follows and shows. Each case launches a model on fakes, changes model
 * or headband members directly, then reads a derived value back: the gate, the scene, the target
 * or a label. The order of the set-up matters, because a round settles at its start whether it
 * follows EEG or its declared time. Time passes by advancing the fixture's clock, so
 * second-by-second behaviour is tested without waiting.
 */
#include "velmora/app/AppModelFixture.hpp"

#include <functional>

namespace {

using app_test::ModelFixture;
using Input = tessavin::AuroraInputBlend::Input;
using Gate = tessavin::WorldFeedbackGate;
using tessavin::BiofeedbackCondition;
using tessavin::WorldInputPolicy;

// The base is fully built before this member's initialiser runs, so launch() can use the base's
// fakes, and the handle is released before they are destroyed.
struct AuroraFixture : ModelFixture {
    std::shared_ptr<velmora::AppModel> model = launch();

    // Puts the headband in use without touching its usable flag or its trends; a test that needs a
    // readable trend sets those itself, as startRisingEEGRound does.
    void connectHeadband(WorldInputPolicy policy = WorldInputPolicy::eeg)
    {
        // The text alone does not put the headband in use: the gate also needs useMuse, as the
        // "switch off" row below shows.
        muse->stateText = "connected";
        model->useMuse = true;
        model->worldInputPolicy = policy;
    }
    /// A usable headband whose feedback trend rises starts a round, which latches to EEG.
    void startRisingEEGRound(tessavin::PhysiologyTrend focusTrend)
    {
        // Must come before startRound: a headband connected after the start leaves the round on
        // its declared time.
        connectHeadband();
        muse->usable = true;
        muse->feedback = tessavin::PhysiologyTrend::higher;
        muse->focus = focusTrend;
        startRound(25);
    }
    /// The router names the headband's EEG as acting; the aurora steps once a second with fresh windows.
    void feedRoutedEEG(int seconds)
    {
        // The value is copied out, changed and assigned back whole, so its other fields keep what
        // the model had put there.
        auto routed = model->worldInput.get();
        routed.source = tessavin::WorldInputSource::eegExperimental;
        model->worldInput = routed;
        // The clock moves before the window end is stamped, so at each update the newest window
        // ends now and is one second later than the last; feedRoutedEEG(5) makes five such
        // updates.
        for (int second = 0; second < seconds; ++second) {
            clock->advance(1);
            muse->windowEnd = clock->uptime();
            model->updateAuroraFeedback();
        }
    }
    // Minutes may be fractional: 25.5 declares a round of 1530 s. The feedback update follows at
    // once, so the tracker has seen the new round before a test makes its first check, without a
    // tick.
    void startRound(double minutes)
    {
        model->start("写作", "一段", "打开文档", minutes, std::nullopt);
        model->updateAuroraFeedback();
    }
};

// A row checks just the gate fields it is about, so a new field in the gate needs rows of its own
// to be covered.
TEST(AppModelAurora, TheGateIsBuiltFromTheModelAndTheHeadband)
{
    struct Row {
        const char* name;
        // Takes the whole fixture because the gate draws on both the model's settings and the
        // headband's state.
        std::function<void(AuroraFixture&)> arrange;
        std::function<void(const Gate&)> check;
    };
    // The first row connects the headband but leaves useMuse as launched, so it also relies on
    // that switch being off by default.
    const Row rows[] = {
        {"switch off", [](AuroraFixture& f) { f.muse->stateText = "connected"; },
         [](const Gate& g) { EXPECT_FALSE(g.museInUse); }},
        {"connected", [](AuroraFixture& f) { f.connectHeadband(); },
         [](const Gate& g) { EXPECT_TRUE(g.museInUse); }},
        {"recovering still in use",
         [](AuroraFixture& f) {
             f.connectHeadband();
             // With the switch still on, a recovering link counts as in use, while a disconnected
             // one in the next row does not.
             f.muse->stateText = "recovering";
         },
         [](const Gate& g) { EXPECT_TRUE(g.museInUse); }},
        {"disconnected",
         [](AuroraFixture& f) {
             f.connectHeadband();
             f.muse->stateText = "disconnected";
         },
         [](const Gate& g) { EXPECT_FALSE(g.museInUse); }},
        {"closed eyes need the reference", [](AuroraFixture& f) { f.muse->closed = true; },
         [](const Gate& g) {
             // The headband reports closed eyes here, but without the reference the estimate is
             // held at false.
             EXPECT_FALSE(g.eyeReferenceReady);
             EXPECT_FALSE(g.eyesClosedEstimate);
         }},
        {"closed eyes with the reference",
         [](AuroraFixture& f) {
             f.muse->closed = true;
             f.muse->referenceReady = true;
         },
         [](const Gate& g) { EXPECT_TRUE(g.eyesClosedEstimate); }},
        {"world input preview is synthetic and previewing",
         [](AuroraFixture& f) { f.model->worldInputPreview = true; },
         [](const Gate& g) {
             EXPECT_TRUE(g.syntheticInput);
             EXPECT_TRUE(g.previewing);
         }},
        {"eye dim preview", [](AuroraFixture& f) { f.model->eyeDimPreview = true; },
         [](const Gate& g) {
             // Dimming previews the picture without inventing input, so it raises previewing
             // alone; the world input preview above raises both flags.
             EXPECT_FALSE(g.syntheticInput);
             EXPECT_TRUE(g.previewing);
         }},
        {"evolution preview", [](AuroraFixture& f) { f.model->previewEvolution = true; },
         [](const Gate& g) { EXPECT_TRUE(g.previewing); }},
        {"sensor replay", [](AuroraFixture& f) { f.model->sensorMode = tessavin::SensorMode::replay; },
         [](const Gate& g) { EXPECT_TRUE(g.previewing); }},
        {"working", [](AuroraFixture& f) { f.startRound(25); },
         [](const Gate& g) { EXPECT_EQ(g.phase, Gate::Phase::work); }},
        {"resting",
         [](AuroraFixture& f) {
             // A rest is reached from a running round, so the round has to be started first.
             f.startRound(25);
             f.model->rest();
         },
         [](const Gate& g) { EXPECT_EQ(g.phase, Gate::Phase::rest); }},
        {"idle", [](AuroraFixture&) {}, [](const Gate& g) { EXPECT_EQ(g.phase, Gate::Phase::other); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Built anew for each row, so that no switch, preview or round leaks into the next one.
        AuroraFixture fixture;
        row.arrange(fixture);
        row.check(fixture.model->feedbackGate());
    }
}

// The model compares the gate's condition with the one it last handed over, not with what the
// engine holds. The round's list of changes shows which hand-overs arrived.
TEST(AppModelAurora, TheConditionReachesTheEngineFirstAndThenOnlyOnChange)
{
    AuroraFixture fixture;
    auto& model = *fixture.model;
    // Unassigned differs from off, and that is why the first sync passes even an off condition on.
    EXPECT_EQ(model.lastCondition(), BiofeedbackCondition::unassigned);
    model.syncFeedbackCondition(); // the first hand-over always reaches the engine
    EXPECT_EQ(model.lastCondition(), BiofeedbackCondition::off);
    fixture.startRound(25);
    // Takes a new snapshot and copies the session at each call, so later checks see the changes
    // logged since. It dereferences the active session, so a round must be running when it is
    // called.
    const auto round = [&] { return *model.engine().snapshot().activeWorkSession(); };
    ASSERT_NE(model.engine().snapshot().activeWorkSession(), nullptr);
    EXPECT_EQ(round().condition, BiofeedbackCondition::off);
    // The round began with off already in force, so that is its starting condition and not a
    // change.
    EXPECT_TRUE(round().conditionChanges.empty());

    fixture.connectHeadband(WorldInputPolicy::body);
    model.syncFeedbackCondition();
    // The repeated call finds the same condition and must log nothing, so the list still holds one
    // entry.
    model.syncFeedbackCondition();
    EXPECT_EQ(model.lastCondition(), BiofeedbackCondition::body);
    ASSERT_EQ(round().conditionChanges.size(), 1u);
    EXPECT_EQ(round().conditionChanges.back().condition, BiofeedbackCondition::body);

    // The engine hears only changes: a condition it was told elsewhere stays until the gate moves.
    model.mutableEngine().setBiofeedbackCondition(BiofeedbackCondition::on);
    // The gate still yields body, which is also what was last handed over, so nothing is sent and
    // the engine's own value survives.
    model.syncFeedbackCondition();
    EXPECT_EQ(round().conditionChanges.back().condition, BiofeedbackCondition::on);
    model.auroraPreview = true;
    model.syncFeedbackCondition();
    EXPECT_EQ(round().conditionChanges.back().condition, BiofeedbackCondition::preview);
    // The three entries are body, on and preview; the sync between the last two added none.
    EXPECT_EQ(round().conditionChanges.size(), 3u);
}

// The scene says whether and how to draw, the target says which input drives it. The blocks show
// that the two can differ: a preview enables the scene while the target stays off.
TEST(AppModelAurora, TheSceneAndTargetFollowPhasePreviewAndRound)
{
    {
        AuroraFixture fixture; // idle, nothing to show
        EXPECT_FALSE(fixture.model->auroraScene().enabled);
        EXPECT_EQ(fixture.model->auroraTarget().input, Input::off);
    }
    {
        AuroraFixture fixture;
        fixture.startRound(25);
        fixture.model->rest();
        const auto scene = fixture.model->auroraScene();
        EXPECT_TRUE(scene.enabled);
        EXPECT_FALSE(scene.working);
        EXPECT_EQ(fixture.model->auroraTarget().input, Input::rest);
    }
    {
        AuroraFixture fixture;
        // No round is started, so the scene is enabled by the preview alone and does not count as
        // working.
        fixture.model->auroraPreview = true;
        const auto scene = fixture.model->auroraScene();
        EXPECT_TRUE(scene.enabled);
        EXPECT_FALSE(scene.working);
        EXPECT_EQ(fixture.model->auroraTarget().input, Input::off);
    }
    {
        AuroraFixture fixture; // a round without the headband follows its declared time
        fixture.startRound(25);
        const auto scene = fixture.model->auroraScene();
        EXPECT_TRUE(scene.enabled);
        EXPECT_TRUE(scene.working);
        EXPECT_EQ(fixture.model->auroraTarget().input, Input::declared);
    }
    {
        AuroraFixture fixture; // a round started with live EEG follows EEG
        // Connected before the start, in contrast to the block above, where the same round without
        // a headband follows declared time.
        fixture.connectHeadband();
        fixture.startRound(25);
        EXPECT_TRUE(fixture.model->auroraScene().working);
        EXPECT_EQ(fixture.model->auroraTarget().input, Input::eeg);
    }
    {
        AuroraFixture fixture;
        // Manual control needs no round: the model is idle here, yet target and scene both carry
        // the manual response.
        fixture.model->auroraManual = true;
        fixture.model->auroraManualSignal = 0.8;
        fixture.model->auroraManualMinutes = 10;
        // The setting is in minutes but the response takes seconds, so 10 becomes 600.
        const auto manual = tessavin::AuroraResponse::relative(0.8, 600);
        EXPECT_EQ(fixture.model->auroraTarget().input, Input::manual);
        EXPECT_EQ(fixture.model->auroraTarget().response, manual);
        EXPECT_EQ(fixture.model->auroraScene().response, manual);
    }
}

// Uses the plain fixture, since the desktop settings must be in the environment before the model
// is made, and AuroraFixture launches its model while being built.
TEST(AppModelAurora, TheDeclaredAuroraStepsUnderTheDesktopsReducedMotion)
{
    ModelFixture fixture;
    // The test keeps its own handle, so it can switch animations off after the model has been
    // built on the same object.
    auto desktop = std::make_shared<kit::FixedDesktopSettings>();
    auto environment = fixture.environment();
    environment.desktopSettings = desktop;
    auto model = velmora::AppModel::make(environment);
    model->start("写作", "一段", "打开文档", 25, std::nullopt);
    // One step of 1/20 of this round is 75 s, so 100 s lies a third of the way from the first step
    // to the second. At 75 s or 150 s the smooth and stepped responses could agree and the check
    // would show nothing.
    fixture.clock->advance(100);
    model->tick();
    // Checks the input on both reads, so a different response cannot come from a change of source.
    const auto counted = [&] {
        const auto input = model->auroraTarget();
        EXPECT_EQ(input.input, Input::declared);
        return input.response;
    };
    const auto before = counted();
    // Neither the clock nor the model is moved between the two reads, which leaves this setting as
    // the one cause of the difference.
    desktop->setAnimationsEnabled(false);
    const auto after = counted();
    EXPECT_NE(before, after); // 100 s of 1 500 s is no whole step of 1/20: the same round, now stepped
}

// Nine different values are used so that two settings swapped on their way to the scene would show
// up.
TEST(AppModelAurora, TheLookSettingsReachTheSceneInFieldOrder)
{
    AuroraFixture fixture;
    auto& model = *fixture.model;
    model.auroraAltitude = 0.1;
    model.auroraSpan = 0.2;
    model.auroraFolds = 0.3;
    model.auroraChroma = 0.4;
    model.auroraFlow = 0.5;
    model.auroraRing = 0.6;
    model.auroraLayers = 0.7;
    model.auroraRays = 0.8;
    model.auroraIntensity = 0.9;
    const auto scene = model.auroraScene();
    // The order here must match the order of the assignments above: folds is at index 2 and was
    // set to 0.3.
    const double looks[] = {scene.altitude, scene.span,   scene.folds, scene.chroma,   scene.flow,
                            scene.ring,     scene.layers, scene.rays,  scene.intensity};
    for (int i = 0; i < 9; ++i) {
        // Compared with a tolerance because 0.1 * 3 is not exactly the double written as 0.3.
        EXPECT_DOUBLE_EQ(looks[i], 0.1 * (i + 1)) << i;
    }
}

// The reference is ready and the eyes are closed in all rows, so the outcome turns on connection,
// scope, phase and preview. The preview row has neither headband nor scope and still dims fully.
TEST(AppModelAurora, EyeDimmingNeedsUsableFeedbackAReadyReferenceAndTheScopeUnlessPreviewed)
{
    struct Row {
        const char* name;
        bool connected;
        tessavin::EyeDimScope scope;
        bool resting;
        bool preview;
        double expected;
    };
    const Row rows[] = {
        {"preview without a headband", false, tessavin::EyeDimScope::off, false, true, 1},
        {"closed eyes at rest", true, tessavin::EyeDimScope::rest, true, false, 1},
        {"scope off", true, tessavin::EyeDimScope::off, true, false, 0},
        {"rest scope during work", true, tessavin::EyeDimScope::rest, false, false, 0},
        {"rest and work scope during work", true, tessavin::EyeDimScope::restAndWork, false, false, 1},
        {"no headband", false, tessavin::EyeDimScope::restAndWork, true, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        AuroraFixture fixture;
        fixture.muse->referenceReady = true;
        fixture.muse->closed = true;
        if (row.connected) {
            fixture.connectHeadband();
        }
        fixture.model->eyeDimScope = row.scope;
        // Every row starts a round, so a row that is not resting is tested during work rather than
        // while idle.
        fixture.startRound(25);
        if (row.resting) {
            fixture.model->rest();
        }
        fixture.model->eyeDimPreview = row.preview;
        EXPECT_EQ(fixture.model->auroraScene().eyeDim, row.expected);
    }
}

// The label depends on the round's latched input as well as on the present state, so the order of
// calls inside a row is part of the case.
TEST(AppModelAurora, TheInputLabelNamesWhatTheAuroraFollows)
{
    struct Row {
        const char* name;
        std::function<void(AuroraFixture&)> arrange;
        std::string expected;
    };
    // Minutes are rounded for display but keep a half: 2400.5 s is 40.008 minutes and reads 40,
    // while 1530 s reads 25.5.
    const Row rows[] = {
        {"manual",
         [](AuroraFixture& f) {
             f.startRound(25);
             // Manual control outranks the running round, whose declared 25 minutes are not
             // mentioned.
             f.model->auroraManual = true;
         },
         "手动模拟 · 不计入脑电或成果记录"},
        {"declared 40 minutes", [](AuroraFixture& f) { f.startRound(40); },
         "跟随本轮声明的 40 分钟 · 不读取生理信号"},
        {"declared 2400.5 s", [](AuroraFixture& f) { f.startRound(2400.5 / 60); },
         "跟随本轮声明的 40 分钟 · 不读取生理信号"},
        {"declared 1530 s", [](AuroraFixture& f) { f.startRound(25.5); },
         "跟随本轮声明的 25.5 分钟 · 不读取生理信号"},
        {"declared under the natural policy with the headband",
         [](AuroraFixture& f) {
             // The headband is connected before the start, yet the round follows declared time:
             // the natural policy keeps it from latching to EEG.
             f.connectHeadband(WorldInputPolicy::natural);
             f.startRound(40);
         },
         "跟随本轮声明的 40 分钟 · 不读取生理信号"},
        {"declared while the world input preview runs",
         [](AuroraFixture& f) {
             f.startRound(40);
             f.connectHeadband();
             // Without this line the case equals the next row, whose label adds that the headband
             // takes effect from the next round; the running preview suppresses that addition.
             f.model->worldInputPreview = true;
         },
         "跟随本轮声明的 40 分钟 · 不读取生理信号"},
        {"declared, headband connected later",
         [](AuroraFixture& f) {
             f.startRound(40);
             f.connectHeadband();
         },
         "跟随本轮声明的 40 分钟 · 不读取生理信号 · 头带下一轮起生效"},
        {"eeg round, headband lost",
         [](AuroraFixture& f) {
             f.connectHeadband();
             f.startRound(25);
             // The round has already latched to EEG, so losing the headband does not send it back
             // to declared time; the label reports neutral light instead.
             f.muse->stateText = "disconnected";
         },
         "本轮按 EEG 开始 · 头带暂不可用，保持中性光"},
        {"idle, follows declared", [](AuroraFixture&) {}, "工作时跟随每轮声明的时长 · 不读取生理信号"},
        {"idle, follows nothing", [](AuroraFixture& f) { f.model->auroraFollowsFeedback = false; },
         "工作时不显示极光"},
        {"idle with usable feedback", [](AuroraFixture& f) { f.connectHeadband(); },
         "中性光 · 当前没有可解释的 Muse 趋势"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        AuroraFixture fixture;
        row.arrange(fixture);
        EXPECT_EQ(fixture.model->auroraInputLabel(), row.expected);
    }
}

// Previews are switched on from the lowest rank to the highest and none is switched off in
// between, so each new label proves that it outranks those already running.
TEST(AppModelAurora, ThePreviewLabelNamesTheFirstRunningPreviewAndEndPreviewsStopsThemAll)
{
    AuroraFixture fixture;
    auto& model = *fixture.model;
    EXPECT_EQ(model.activePreviewLabel(), std::nullopt);
    model.sensorMode = tessavin::SensorMode::synthetic;
    EXPECT_EQ(model.activePreviewLabel(), "正在预览，不计入记录");
    model.auroraPreview = true;
    EXPECT_EQ(model.activePreviewLabel(), "极光画面预览");
    model.auroraManual = true;
    EXPECT_EQ(model.activePreviewLabel(), "手动极光预览 · 不计入记录");
    // These three go on together, so the check shows that the world input label wins but not how
    // the other two rank.
    model.worldInputPreview = true;
    model.eyeDimPreview = true;
    model.previewEvolution = true;
    EXPECT_EQ(model.activePreviewLabel(), "世界响应试映 · 合成输入，不计入记录");

    // Emptied so that the list shows what endPreviews itself sends: a single switch to off.
    fixture.muse->sensorModes.clear();
    model.endPreviews();
    EXPECT_EQ(model.activePreviewLabel(), std::nullopt);
    EXPECT_FALSE(model.feedbackGate().previewing);
    EXPECT_EQ(fixture.muse->sensorModes, std::vector<tessavin::SensorMode>{tessavin::SensorMode::off});
}

// Assigning to these observable members is enough to trigger the work: the model stores the value,
// resets the tracker and instructs the headband.
TEST(AppModelAurora, TheHeadbandSwitchAndThePolicyResetTheTrackerAndSteerTheHeadband)
{
    AuroraFixture fixture;
    auto& model = *fixture.model;
    fixture.startRisingEEGRound(tessavin::PhysiologyTrend::higher);
    fixture.feedRoutedEEG(5);
    // Stops the test unless the tracker is live, since resetting a tracker that was still neutral
    // would prove nothing.
    ASSERT_EQ(model.auroraFeedback.get().source(), tessavin::AuroraFeedbackState::Source::live);
    EXPECT_EQ(model.worldFeedbackSources(), std::vector{tessavin::WorldFeedbackSource::eeg});

    fixture.muse->feedbackEnabledWrites.clear();
    // Body does not use the headband's feedback, so the model turns it off; automatic turns it on
    // again, which gives the writes false, then true.
    model.worldInputPolicy = WorldInputPolicy::body;
    EXPECT_EQ(fixture.defaults->stringValue("worldInputPolicy"), "body");
    EXPECT_EQ(model.auroraFeedback.get(), tessavin::AuroraFeedbackState());
    EXPECT_EQ(fixture.muse->feedbackEnabledWrites, std::vector<bool>{false});
    model.worldInputPolicy = WorldInputPolicy::automatic;
    EXPECT_EQ(fixture.muse->feedbackEnabledWrites, (std::vector<bool>{false, true}));

    model.sensorMode = tessavin::SensorMode::synthetic;
    fixture.muse->sensorModes.clear();
    // The switch was already on from connectHeadband, so this also shows that assigning the same
    // value still ends the synthetic sensor mode.
    model.useMuse = true;
    EXPECT_EQ(model.sensorMode.get(), tessavin::SensorMode::off);
    EXPECT_EQ(fixture.muse->sensorModes, std::vector<tessavin::SensorMode>{tessavin::SensorMode::off});

    fixture.muse->calls.clear();
    model.useMuse = false;
    EXPECT_EQ(fixture.defaults->boolValue("useMuse"), false);
    EXPECT_EQ(fixture.muse->calls, std::vector<std::string>{"shutdown"});
    EXPECT_EQ(model.auroraFeedback.get().source(), tessavin::AuroraFeedbackState::Source::neutral);
}

// The status object is shared between environment and test, so the test reads what the tick
// published without asking the model.
TEST(AppModelAurora, TheTickHandsTheActingSourcesToTheBadge)
{
    ModelFixture fixture;
    auto status = std::make_shared<tessavin::WorldSourceStatus>();
    auto environment = fixture.environment();
    environment.sourceStatus = status;
    auto model = velmora::AppModel::make(environment);
    fixture.muse->stateText = "connected";
    fixture.muse->referenceReady = true;
    model->useMuse = true;
    model->worldInputPolicy = WorldInputPolicy::eeg;
    model->start("写作", "一段", "打开文档", 25, std::nullopt);
    // During a rest with a ready reference the acting source is the eyes, even though the policy
    // is EEG.
    model->rest();
    fixture.clock->advance(1);
    model->tick();
    EXPECT_EQ(status->sources.get(), std::vector{tessavin::WorldFeedbackSource::eyes});
    model->worldInputPreview = true; // synthetic input never counts
    fixture.clock->advance(1);
    model->tick();
    EXPECT_TRUE(status->sources.get().empty());
}

// Differs from the live case above in the focus trend alone: the feedback trend rises and the same
// five seconds are fed, but an unknown focus trend keeps the tracker from going live.
TEST(AppModelAurora, NoLiveSignalWithoutTheRoutedEEGOrAKnownTrend)
{
    AuroraFixture fixture;
    auto& model = *fixture.model;
    fixture.startRisingEEGRound(tessavin::PhysiologyTrend::unknown);
    fixture.feedRoutedEEG(5); // the focus estimate's trend is still unknown
    EXPECT_NE(model.auroraFeedback.get().source(), tessavin::AuroraFeedbackState::Source::live);
    EXPECT_EQ(model.worldFeedbackSources(),
              std::vector{tessavin::WorldFeedbackSource::eeg}); // routed, though
    model.worldInputPreview = true;
    EXPECT_TRUE(model.worldFeedbackSources().empty());
}

} // namespace
