// The sea-words layer over a real model: where the card goes, what the scheduler is told, the two-second
// beat shared with the phase changes, switching sea words off, and the card giving way to a rest world.
#include "velmora/app/AppModelFixture.hpp"

#include "support/doubles/ManualTimers.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/seawords/SeaWordsLayer.hpp"
#include "velmora/seawords/SeaWordsPreferences.hpp"
#include "velmora/seawords/SeaWordsStage.hpp"

#include <gtest/gtest.h>

using namespace velmora;
using tessavin::SeaWordContext;
using tessavin::SeaWordMoment;
using tessavin::SessionPhase;

namespace {

tessavin::SeaWordCorpus onePerMomentCorpus()
{
    std::vector<tessavin::SeaWord> words;
    for (SeaWordMoment moment : tessavin::allSeaWordMoments) {
        const std::string id(tessavin::toString(moment));
        words.push_back({id, "海" + id, "Sea " + id, tessavin::SeaWordOrigin::original, {moment}, {}, {}});
    }
    return tessavin::SeaWordCorpus(words);
}

struct Tick {
    SeaWordContext context;
    double elapsed;
    std::optional<SeaWordMoment> moment;
};

struct LayerRig {
    app_test::ModelFixture fixture;
    std::shared_ptr<AppModel> model = fixture.launch();
    testing_support::ManualTimers timers;
    /// The wall clock: the timers' time from the fixture's start, moved by `wallShift`.
    double wallShift = 0;
    kit::Date start = fixture.clock->now();
    SeaWordsPreferences preferences{nullptr};
    SeaWordsStage stage{onePerMomentCorpus(),
                        SeaWordsStage::Services{nullptr, [] { return std::uint64_t{5}; }, [] { return true; },
                                                [] { return "zh-Hans"; }}};
    std::vector<Tick> ticks;
    /// Calendar and language look-ups made to build the scheduler's context.
    int lookUps = 0;
    bool forwardTicks = false;
    std::unique_ptr<SeaWordsLayer> layer;

    LayerRig()
    {
        SeaWordsLayer::Services services;
        services.model = model;
        services.stage = &stage;
        services.preferences = &preferences;
        services.now = [this] { return wallNow(); };
        services.hour = [this](kit::Date) {
            ++lookUps;
            return 10;
        };
        services.language = [this] {
            ++lookUps;
            return std::string("zh-Hans");
        };
        services.card.uptime = [this] { return timers.now(); };
        services.card.after = [this](double delay, std::function<void()> job) {
            timers.after(delay, std::move(job));
        };
        services.card.nextTurn = [](std::function<void()> job) { job(); };
        services.card.systemReduceMotion = [] { return false; };
        services.tickStage = [this](const SeaWordContext& context, double elapsed,
                                    std::optional<SeaWordMoment> moment, kit::Date now) {
            ticks.push_back({context, elapsed, moment});
            if (forwardTicks) {
                stage.tick(context, elapsed, moment, now);
            }
        };
        layer = std::make_unique<SeaWordsLayer>(std::move(services));
    }
    kit::Date wallNow() const { return start.addingTimeInterval(timers.now() + wallShift); }
    void setPhase(SessionPhase phase)
    {
        auto snapshot = model->snapshot.get();
        snapshot.phase = phase;
        model->snapshot = snapshot;
    }
};

TEST(SeaWordsLayer, TheCardSitsOverTheFreePartOfTheWindow)
{
    struct Row {
        const char* what;
        kit::Size window;
        bool panel;
        bool compact;
        SeaWordsLayer::Placement expected;
    } rows[] = {
        {"1360 x 860 beside the session panel", {1360, 860}, true, false, {412, 948, 560, 111.8}},
        {"the same without the panel", {1360, 860}, false, false, {0, 1360, 560, 111.8}},
        {"a low window keeps 104 of top padding", {1000, 600}, false, false, {0, 1000, 560, 104}},
        {"compact ignores the panel", {700, 600}, true, true, {0, 700, 440, 52}},
        {"too narrow beside the panel: the 240 floor", {600, 860}, true, false, {412, 188, 240, 111.8}},
        {"too narrow when compact: the 240 floor", {260, 500}, false, true, {0, 260, 240, 52}},
    };
    for (const Row& row : rows) {
        const auto place = SeaWordsLayer::placement(row.window, row.panel, row.compact);
        EXPECT_DOUBLE_EQ(place.inset, row.expected.inset) << row.what;
        EXPECT_DOUBLE_EQ(place.column, row.expected.column) << row.what;
        EXPECT_DOUBLE_EQ(place.maxWidth, row.expected.maxWidth) << row.what;
        EXPECT_NEAR(place.topPadding, row.expected.topPadding, 1e-9) << row.what;
    }
}

TEST(SeaWordsLayer, AnyOfTheNineSheetsCountsAsASheetOverTheSea)
{
    LayerRig rig;
    AppModel& model = *rig.model;
    const auto sheetOpen = [&] { return SeaWordsLayer::context(model, rig.preferences, 10, "en").sheetOpen; };
    EXPECT_FALSE(sheetOpen()) << "nothing open";
    struct Row {
        const char* what;
        std::function<void(bool)> set;
    } rows[] = {
        {"intent", [&](bool on) { model.showIntent = on; }},
        {"recovery", [&](bool on) { model.showRecovery = on; }},
        {"settings", [&](bool on) { model.showSettings = on; }},
        {"review", [&](bool on) { model.showReview = on; }},
        {"footprints", [&](bool on) { model.showFootprints = on; }},
        {"wrap-up", [&](bool on) { model.showWrapUp = on; }},
        {"headband console", [&](bool on) { rig.fixture.muse->console = on; }},
        {"lab", [&](bool on) { model.showLab = on; }},
        {"preparing to exit", [&](bool on) { model.isPreparingToExit = on; }},
    };
    for (const Row& row : rows) {
        row.set(true);
        EXPECT_TRUE(sheetOpen()) << row.what;
        row.set(false);
        EXPECT_FALSE(sheetOpen()) << row.what << " closed again";
    }
    model.isWindowVisible = false;
    EXPECT_FALSE(SeaWordsLayer::context(model, rig.preferences, 10, "en").worldVisible);
    model.isRestWorldVisible = true;
    EXPECT_TRUE(SeaWordsLayer::context(model, rig.preferences, 10, "en").worldVisible) << "the rest world";
    model.isSystemAwake = false;
    EXPECT_FALSE(SeaWordsLayer::context(model, rig.preferences, 10, "en").worldVisible) << "asleep";
}

TEST(SeaWordsLayer, PhaseChangesTickAtOnceAndShareTheBeatsQuietTime)
{
    LayerRig rig;
    rig.layer->appear();
    rig.timers.advance(2);
    ASSERT_EQ(rig.ticks.size(), 1u);
    EXPECT_NEAR(rig.ticks[0].elapsed, 2, 1e-6);
    EXPECT_FALSE(rig.ticks[0].moment);

    rig.timers.advance(0.7);
    rig.setPhase(SessionPhase::working);
    ASSERT_EQ(rig.ticks.size(), 2u);
    EXPECT_NEAR(rig.ticks[1].elapsed, 0.7, 1e-6);
    EXPECT_EQ(rig.ticks[1].moment, SeaWordMoment::roundStart);
    EXPECT_EQ(rig.ticks[1].context.phase, SessionPhase::working) << "the context carries the new phase";
    rig.timers.advance(1.3);
    ASSERT_EQ(rig.ticks.size(), 3u) << "the beat keeps its own rhythm";
    EXPECT_NEAR(rig.ticks[2].elapsed, 1.3, 1e-6);

    // A pause of 180 s is a return; the pause's start is forgotten once it ends.
    rig.setPhase(SessionPhase::paused);
    EXPECT_FALSE(rig.ticks.back().moment);
    rig.timers.advance(180);
    rig.setPhase(SessionPhase::working);
    EXPECT_EQ(rig.ticks.back().moment, SeaWordMoment::returning);
    rig.setPhase(SessionPhase::paused);
    rig.timers.advance(60);
    rig.setPhase(SessionPhase::working);
    EXPECT_FALSE(rig.ticks.back().moment) << "a one-minute pause is no return";

    // A wall clock set back is passed on for one tick as it is.
    const std::size_t before = rig.ticks.size();
    rig.wallShift = -3600;
    rig.timers.advance(2);
    ASSERT_GT(rig.ticks.size(), before);
    EXPECT_LT(rig.ticks[before].elapsed, -3000);

    rig.layer->disappear();
    const std::size_t away = rig.ticks.size();
    rig.setPhase(SessionPhase::paused);
    rig.timers.advance(10);
    EXPECT_EQ(rig.ticks.size(), away) << "off screen nothing ticks and no phase is seen";
}

// While no one can see the sea and the stage has no line up and no moment waiting, a tick would change
// nothing: the beat stops (no timer, no look-ups) and starts again when one of those inputs changes.
TEST(SeaWordsLayer, AnUnseenSeaWithNothingToServeStopsTheBeatUntilAnInputChanges)
{
    struct Row {
        const char* unseen;
        std::function<void(AppModel&, bool)> hide;
    };
    const std::vector<Row> rows{
        {"the window hidden", [](AppModel& model, bool hidden) { model.isWindowVisible = !hidden; }},
        {"the system asleep", [](AppModel& model, bool hidden) { model.isSystemAwake = !hidden; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.unseen);
        LayerRig rig;
        rig.forwardTicks = true;
        rig.layer->appear();
        rig.timers.advance(2);
        ASSERT_EQ(rig.ticks.size(), 1u);
        row.hide(*rig.model, true);
        const std::size_t ticksBefore = rig.ticks.size();
        const int lookUpsBefore = rig.lookUps;
        rig.timers.advance(60);
        EXPECT_EQ(rig.ticks.size() - ticksBefore, 0u) << "ticks in 60 unseen seconds";
        EXPECT_EQ(rig.lookUps - lookUpsBefore, 0) << "look-ups in 60 unseen seconds";
        EXPECT_EQ(rig.timers.pending(), 0u) << "a timer left to wake the program";

        // A phase change while unseen is still handed over at once; the moment it leaves waiting keeps
        // the beat going until the scheduler lets it go (12 s at work), then the beat stops again.
        rig.setPhase(SessionPhase::working);
        ASSERT_EQ(rig.ticks.size(), ticksBefore + 1);
        EXPECT_EQ(rig.ticks.back().moment, SeaWordMoment::roundStart);
        ASSERT_TRUE(rig.stage.state().pending);
        rig.timers.advance(14);
        EXPECT_FALSE(rig.stage.state().pending);
        const std::size_t afterMoment = rig.ticks.size();
        EXPECT_GE(afterMoment - ticksBefore, 7u) << "the waiting moment was ticked every two seconds";
        rig.timers.advance(30);
        EXPECT_EQ(rig.ticks.size(), afterMoment) << "nothing waits any more";
        // Back to the phase the model's own engine holds, so showing the window republishes no change.
        rig.setPhase(SessionPhase::idle);
        ASSERT_EQ(rig.ticks.size(), afterMoment + 1);
        EXPECT_FALSE(rig.ticks.back().moment);
        rig.timers.advance(10);
        EXPECT_EQ(rig.ticks.size(), afterMoment + 1) << "a phase change with no moment wakes no beat";

        // Seen again: the beat comes back with its own rhythm, and the unseen span is no quiet time.
        rig.timers.advance(0.5);
        row.hide(*rig.model, false);
        rig.timers.advance(2);
        ASSERT_EQ(rig.ticks.size(), afterMoment + 2);
        EXPECT_NEAR(rig.ticks.back().elapsed, 2, 1e-6);
        EXPECT_TRUE(rig.ticks.back().context.worldVisible);
        rig.timers.advance(4);
        EXPECT_EQ(rig.ticks.size(), afterMoment + 4);
    }
}

// A line on screen is put away by the first tick that sees the sea hidden, and only then does the beat
// rest; a rest world keeps the sea seen, so its beat goes on.
TEST(SeaWordsLayer, ALineOnScreenIsPutAwayBeforeTheBeatRests)
{
    LayerRig rig;
    rig.forwardTicks = true;
    rig.layer->appear();
    // A line the scheduler let through (an acceptance line would be pinned and stay).
    SeaWordContext seen;
    seen.phase = SessionPhase::idle;
    seen.hour = 10;
    seen.worldVisible = true;
    for (int draw = 0; !rig.stage.showing().get() && draw < 500; ++draw) {
        rig.stage.tick(seen, 0, SeaWordMoment::afterRound, rig.wallNow());
    }
    ASSERT_TRUE(rig.stage.showing().get());
    rig.model->isWindowVisible = false;
    rig.timers.advance(2);
    EXPECT_FALSE(rig.stage.showing().get()) << "the hidden context dismissed the line";
    const std::size_t dismissedAt = rig.ticks.size();
    rig.timers.advance(20);
    EXPECT_EQ(rig.ticks.size(), dismissedAt);

    rig.model->isRestWorldVisible = true;
    rig.timers.advance(6);
    EXPECT_EQ(rig.ticks.size(), dismissedAt + 3) << "a rest world is a sea the user sees";
}

TEST(SeaWordsLayer, SwitchingSeaWordsOffPutsEvenAPinnedLineAway)
{
    LayerRig rig;
    rig.layer->appear();
    rig.stage.presentForAcceptance("ambient", SeaWordMoment::ambient);
    ASSERT_TRUE(rig.stage.showing().get());
    ASSERT_TRUE(rig.layer->card());
    rig.preferences.setEnabled(false);
    EXPECT_FALSE(rig.stage.showing().get());
    EXPECT_FALSE(rig.layer->card());
    rig.preferences.setEnabled(true);
    EXPECT_FALSE(rig.stage.showing().get()) << "switching on waits for the scheduler";
}

TEST(SeaWordsLayer, ARestWorldHidesTheCardAndItsReturnPlaysTheLineAfresh)
{
    LayerRig rig;
    rig.forwardTicks = true;
    rig.layer->appear();
    rig.stage.presentForAcceptance("ambient", SeaWordMoment::ambient);
    const SeaWordsCardSequence* first = rig.layer->card();
    ASSERT_TRUE(first);
    rig.timers.advance(1);
    EXPECT_GT(first->look().typed, 0u);

    rig.model->isRestWorldVisible = true;
    EXPECT_FALSE(rig.layer->card()) << "the rest panel shows the line instead";
    rig.timers.advance(4);
    EXPECT_TRUE(rig.stage.showing().get()) << "the stage keeps its line; ticks go on";
    EXPECT_GE(rig.ticks.size(), 2u);

    rig.model->isRestWorldVisible = false;
    ASSERT_TRUE(rig.layer->card());
    EXPECT_EQ(rig.layer->card()->look().typed, 1u) << "a fresh sequence from the first character";

    // The card's end reaches the stage, and its dismissal too.
    rig.timers.advance(30);
    EXPECT_FALSE(rig.stage.showing().get()) << "finished";
    EXPECT_FALSE(rig.layer->card());
}

} // namespace
