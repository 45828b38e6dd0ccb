/*
 * Follows an AppModel through launch, ticks and system events, and checks the helpers that turn a
 * snapshot into shown text. The launch tests vary what lies on disk or who already holds the
 * record, then look at whether the model has a writer, is read-only or reports a storage error.
 * The later tests advance the manual clock or inject an event and then read the model's state;
 * advancing alone does nothing until tick is called. Saves complete through the main queue, so
 * their results are awaited with settle or drainSaves.
 */
#include "velmora/app/AppModelFixture.hpp"
#include "velmora/app/SnapshotPresentation.hpp"

#include <fstream>
#include <limits>

namespace {

using app_test::ModelFixture;
using app_test::settle;
using tessavin::SessionPhase;

TEST(AppModelLaunch, AFirstLaunchStartsTheDefaultRecordWithAWriterAndANewSea)
{
    // The expected seed is r + 1, so these two values cover both ends: 0 gives 1, and max - 1
    // gives max. With max itself the expected sum would wrap round to 0.
    for (std::uint64_t r : {std::uint64_t{0}, std::numeric_limits<std::uint64_t>::max() - 1}) {
        ModelFixture fixture;
        fixture.nextRandom = r;
        auto model = fixture.launch();
        EXPECT_TRUE(model->hasWriter());
        EXPECT_FALSE(model->recordReadOnly);
        EXPECT_FALSE(model->storageError.get());
        EXPECT_EQ(model->snapshot.get().settings.workMinutes(), 40);
        EXPECT_EQ(model->snapshot.get().settings.restMinutes(), 8);
        EXPECT_EQ(model->snapshot.get().settings.dayStartHour(), 4);
        EXPECT_EQ(model->ecosystem.get().seed, r + 1);
        EXPECT_EQ(model->engine().snapshot().ecosystem->seed, r + 1);
        EXPECT_EQ(fixture.keepsakes->startedWritable, true);
    }
}

TEST(AppModelLaunch, ASecondInstanceRunsReadOnlyAndWritesNothing)
{
    ModelFixture fixture;
    auto first = fixture.launch();
    // The second model gets doubles of its own, otherwise its paused history and its start would
    // be mixed up with those of the first.
    auto secondMuse = std::make_shared<app_test::RecordingMuse>();
    auto secondKeepsakes = std::make_shared<app_test::RecordingKeepsakes>();
    auto environment = fixture.environment();
    environment.subsystems.muse = secondMuse;
    environment.subsystems.keepsakes = secondKeepsakes;
    auto second = velmora::AppModel::make(std::move(environment));
    EXPECT_TRUE(second->recordReadOnly);
    EXPECT_FALSE(second->hasWriter());
    EXPECT_TRUE(secondMuse->historyPaused);
    EXPECT_EQ(secondKeepsakes->startedWritable, false);
    EXPECT_EQ(second->recordRetryRoute(), velmora::RecordRetryRoute::reopen);

    // A change is kept in memory and reported unsaved, and the owner is still there.
    bool answered = false, saved = true;
    fixture.clock->advance(40);
    second->mutableEngine().addTask("写信", fixture.clock->now());
    second->changed([&](bool ok) { answered = true, saved = ok; });
    // The callback has already run when changed returns, so no settle is needed.
    EXPECT_TRUE(answered);
    EXPECT_FALSE(saved);
    // The attempt is stamped even though nothing was saved: 100 at launch plus the 40 advanced
    // gives 140.
    EXPECT_EQ(second->lastSaveUptime(), fixture.clock->uptime());
    EXPECT_FALSE(second->recordOwnerExited);

    // Reopening while the owner runs keeps the window read-only with the toast.
    second->reopenRecord();
    EXPECT_EQ(second->toast.get(), "另一个Sorelle仍在使用这份记录。");

    // Once the owner is gone the probe notices and a reopen takes the record over.
    first.reset();
    // The owner's exit is noticed by this call, not by the reset itself; the flag was still false
    // after the earlier changed.
    second->changed();
    EXPECT_TRUE(second->recordOwnerExited);
    second->reopenRecord();
    EXPECT_TRUE(second->hasWriter());
    EXPECT_FALSE(second->recordReadOnly);
    EXPECT_EQ(second->toast.get(), "已重新载入记录，之后会正常保存。");
}

TEST(AppModelLaunch, AnUnreadableRecordIsKeptAndExplained)
{
    ModelFixture fixture;
    // An ofstream creates no folders, and no model has run yet to make this one.
    std::filesystem::create_directories(fixture.recordURL.parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // launch reads it.
    std::ofstream(fixture.recordURL) << "{ this is not a record";
    auto model = fixture.launch();
    ASSERT_TRUE(model->storageError.get());
    EXPECT_TRUE(model->storageError.get()->starts_with("记录暂时无法读取，原文件已保留。\n"));
    EXPECT_GT(model->storageError.get()->size(), std::string("记录暂时无法读取，原文件已保留。\n").size());
    // No writer and yet not read-only: this state differs from that of a second instance, which
    // has recordReadOnly set.
    EXPECT_FALSE(model->hasWriter());
    EXPECT_FALSE(model->recordReadOnly);
    std::ifstream kept(fixture.recordURL);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "{ this is not a record");
}

TEST(AppModelLaunch, OldReviewsInThePreferencesBecomeRecordReviewsOnce)
{
    ModelFixture fixture;
    // Of these four entries two become reviews. The second keeps its day but loses both values, as
    // 2.5 is no whole rating and 7 is no text. The key without a year and the value that is no
    // dictionary are passed over.
    fixture.defaults->setObject("review.2025-02-27", {{"score", 4}, {"note", "海很平静"}});
    fixture.defaults->setObject("review.2025-02-28", {{"score", 2.5}, {"note", 7}});
    fixture.defaults->setObject("review.02-28", {{"score", 3}});
    fixture.defaults->setString("review.2025-02-26", "not a dictionary");
    {
        auto model = fixture.launch();
        const auto& reviews = model->snapshot.get().eveningReviews;
        ASSERT_EQ(reviews.size(), 2u);
        auto byDay = [&](const std::string& key) {
            return *std::find_if(reviews.begin(), reviews.end(), [&](auto& r) { return r.dayKey == key; });
        };
        EXPECT_EQ(byDay("2025-02-27").rating, 4);
        EXPECT_EQ(byDay("2025-02-27").note, "海很平静");
        EXPECT_EQ(byDay("2025-02-28").rating, std::nullopt);
        EXPECT_EQ(byDay("2025-02-28").note, "");
        // Gets the imported reviews onto disk before the block ends and the model lets go of the
        // record, so the next launch starts from them.
        app_test::drainSaves(*model);
    }
    auto again = fixture.launch();
    // The old entries are still in the preferences, so a second import would show here as more
    // than two reviews.
    EXPECT_EQ(again->snapshot.get().eveningReviews.size(), 2u);
    EXPECT_TRUE(fixture.defaults->contains("review.2025-02-27"));
}

TEST(AppModelTick, TheSecondPassRunsOncePerSecondAndSavesAfterThirtySeconds)
{
    ModelFixture fixture;
    auto model = fixture.launch();
    // Drops what the launch recorded, so that the count of two below covers this test's ticks
    // alone.
    fixture.muse->calls.clear();
    model->tick(); // first pass: uptime 100 > 30 since 0, so it saves
    EXPECT_EQ(model->lastSaveUptime(), 100);
    fixture.clock->advance(0.2);
    const auto shownNow = model->now.get();
    model->tick(); // same second: headband and world only
    EXPECT_EQ(model->now.get(), shownNow);
    EXPECT_EQ(std::count(fixture.muse->calls.begin(), fixture.muse->calls.end(), "tick"), 2);
    // The uptime goes from 100.2 to 120.2, only 20.2 after the last save, so nothing is saved. The
    // next advance reaches 131.2, which is 31.2 after it and past the thirty seconds.
    fixture.clock->advance(20);
    model->tick();
    EXPECT_EQ(model->lastSaveUptime(), 100);
    fixture.clock->advance(11);
    model->tick();
    EXPECT_EQ(model->lastSaveUptime(), fixture.clock->uptime());

    // A full second passes below, yet the shown time stays put while the window is hidden.
    model->isWindowVisible = false;
    const auto frozen = model->now.get();
    fixture.clock->advance(1);
    model->tick();
    EXPECT_EQ(model->now.get(), frozen);
}

TEST(AppModelTick, TheWorkTimerReachingItsEndToastsSavesAndPlaysTheCue)
{
    ModelFixture fixture;
    // Set before the launch; the "Glass" expected at the end depends on it.
    fixture.defaults->setBool("stopCueSound", true);
    auto model = fixture.launch();
    model->openIntention(std::nullopt, std::nullopt, std::nullopt);
    // The spaces around the intention are there to be trimmed, and the 1 is the length of the work
    // in minutes, which the 61 seconds below overrun.
    model->start("  写完第三章  ", "一段", "打开文档", 1, std::nullopt);
    ASSERT_EQ(model->snapshot.get().phase, SessionPhase::working);
    EXPECT_EQ(model->snapshot.get().intention, "写完第三章");
    EXPECT_FALSE(model->showIntent);

    fixture.clock->advance(61);
    model->tick();
    const auto phase = model->snapshot.get().phase;
    ASSERT_TRUE(phase == SessionPhase::wrapUp || phase == SessionPhase::resting) << static_cast<int>(phase);
    if (phase == SessionPhase::wrapUp) {
        EXPECT_EQ(model->toast.get(), "快到休息时间了，给回来留下一句话。");
        // The toast outlives the first 4 seconds and is gone after 2 more, 6 in all.
        fixture.clock->advance(4);
        model->tick();
        EXPECT_TRUE(model->toast.get());
        fixture.clock->advance(2);
        model->tick();
        EXPECT_FALSE(model->toast.get());
    }
    // The save happened at the change of phase. The wrap-up branch has moved the clock 6 seconds
    // since then, the resting branch not at all.
    EXPECT_EQ(model->lastSaveUptime(), fixture.clock->uptime() - (phase == SessionPhase::wrapUp ? 6 : 0));
    EXPECT_TRUE(settle([&] { return !model->storageError.get(); }));

    // Work turning into rest by the engine's own tick plays the stop cue: the glow and "Glass".
    for (int i = 0; i < 400 && model->snapshot.get().phase != SessionPhase::resting; ++i) {
        fixture.clock->advance(1);
        model->tick();
    }
    ASSERT_EQ(model->snapshot.get().phase, SessionPhase::resting);
    EXPECT_EQ(model->stopCueToken.get(), 1);
    EXPECT_EQ(fixture.sound->played, std::vector<std::string>{"Glass"});
}

// Sleep and lock are tracked apart, and the system counts as awake again only once both have
// ended. Each injected event still moves the presence serial, even one that changes nothing else.
TEST(AppModelEvents, SleepAndLockPauseTheRoundAndTheSleepDelayWaitsForTheSave)
{
    ModelFixture fixture;
    auto model = fixture.launch();
    model->start("写信", "", "", 40, std::nullopt);
    const auto before = model->presenceSerial();

    fixture.events->inject(kit::SystemEvent::willSleep);
    EXPECT_FALSE(model->isSystemAwake);
    EXPECT_EQ(model->snapshot.get().phase, SessionPhase::paused);
    // The system's sleep is held back until the model reports that it is ready, which arrives
    // through the main queue.
    EXPECT_TRUE(settle([&] { return fixture.events->sleepPreparationsFinished() == 1; }));
    EXPECT_EQ(fixture.muse->calls.back(), "record systemSleep");

    fixture.events->inject(kit::SystemEvent::screenLocked); // asleep and locked: released once
    EXPECT_EQ(std::count(fixture.muse->calls.begin(), fixture.muse->calls.end(), "disconnect"), 1);
    fixture.events->inject(kit::SystemEvent::didWake);
    // Awake again but still locked, so the unlock below has to come first.
    EXPECT_FALSE(model->isSystemAwake);
    fixture.events->inject(kit::SystemEvent::screenUnlocked);
    EXPECT_TRUE(model->isSystemAwake);
    fixture.events->inject(kit::SystemEvent::screenUnlocked); // no lock before: only the counter
    fixture.events->inject(kit::SystemEvent::screensDidSleep);
    EXPECT_TRUE(model->isSystemAwake);
    // Six events so far: sleep, lock, wake, two unlocks and the screens going dark.
    EXPECT_EQ(model->presenceSerial(), before + 6);

    fixture.events->inject(kit::SystemEvent::willTerminate);
    EXPECT_EQ(fixture.protection->stops, 1);
    EXPECT_EQ(fixture.muse->calls.back(), "shutdown");
}

TEST(AppModelPresentation, RemainingTimeAndSameMinuteComparisons)
{
    using velmora::SnapshotPresentation::remainingText;
    // Seconds are rounded up, so 59.2 becomes a full minute and 0.4 still shows one second.
    // Negative values stop at zero, minutes do not roll over into hours, and missing or non-finite
    // values give a dash. The last row shows the upper limit on the minutes.
    const struct {
        std::optional<double> seconds;
        const char* text;
    } cases[] = {{59.2, "01:00"},
                 {0.4, "00:01"},
                 {0, "00:00"},
                 {-3, "00:00"},
                 {7200, "120:00"},
                 {std::nullopt, "—"},
                 {std::numeric_limits<double>::infinity(), "—"},
                 {std::nan(""), "—"},
                 {1e300, "100000000:00"}};
    for (const auto& c : cases) {
        EXPECT_EQ(remainingText(c.seconds), c.text);
    }

    tessavin::SessionSnapshot a;
    a.workSessions.resize(1);
    // 125 and 179 seconds both lie in minute 2, so they present the same although lastUpdated
    // differs too; 180 starts minute 3.
    a.workSessions[0].workSeconds = 125;
    auto b = a;
    b.lastUpdated = kit::Date{99};
    b.workSessions[0].workSeconds = 179;
    EXPECT_TRUE(velmora::SnapshotPresentation::presentsSame(a, b));
    b.workSessions[0].workSeconds = 180;
    EXPECT_FALSE(velmora::SnapshotPresentation::presentsSame(a, b));
    a.workSessions[0].workSeconds = 1e300; // a hand-edited record: compared as doubles, no overflow
    // Neighbouring doubles near 1e300 are about 1.5e284 apart, so adding 1e285 really gives
    // another value.
    b.workSessions[0].workSeconds = 1e300 + 1e285;
    EXPECT_FALSE(velmora::SnapshotPresentation::presentsSame(a, b));
    b.workSessions.push_back({});
    EXPECT_FALSE(velmora::SnapshotPresentation::presentsSame(a, b));
}

} // namespace
