/*
 * Covers the path from the day's record and the input streams to the simulated world and out to
 * its feed. WorldLifeCues turns record entries into cues, WorldInputPreview makes synthetic
 * inputs, and updateWorld() passes both kinds of material to the director, whose state goes to the
 * feed while a world is shown. The first tests check cues and preview inputs on their own; the
 * later ones drive a whole model through WorldFixture, advancing the clock by hand before most
 * updates.
 */
#include "velmora/app/AppModelFixture.hpp"
#include "velmora/app/WorldLifeCues.hpp"

#include <algorithm>
#include <cmath>

namespace {

using app_test::ModelFixture;
using records_test::uuid;
using tessavin::SessionPhase;
using tessavin::WorldEvent;
using tessavin::WorldLifeCue;
using tessavin::WorldLifeTheme;

constexpr const char* today = "2025-03-01";

// A record for today with two completed tasks, the first marked important and the second not.
// Tests add their own events, rounds and phase. The date given to the constructor and the day key
// name the same day.
tessavin::SessionSnapshot dayRecord()
{
    tessavin::SessionSnapshot record(records_test::local(app_test::testCalendar(), 2025, 3, 1, 10),
                                     app_test::testCalendar());
    record.dayKey = today;
    record.tasks = {tessavin::DailyTask{uuid(1), "重要", true, std::nullopt, true, std::nullopt},
                    tessavin::DailyTask{uuid(2), "日常", true, std::nullopt, false, std::nullopt}};
    return record;
}

// The date is 9:00 on 1 March 2025 even when another dayKey is passed, so a case for another day
// differs in its key alone.
WorldEvent event(std::string id, WorldEvent::Kind kind, std::string dayKey = today,
                 std::optional<kit::UUID> task = std::nullopt)
{
    WorldEvent made;
    made.id = std::move(id);
    made.kind = kind;
    made.date = records_test::local(app_test::testCalendar(), 2025, 3, 1, 9);
    made.taskID = task;
    made.dayKey = std::move(dayKey);
    return made;
}

// n becomes the identifier, which lets a test predict the cue id. An unfinished round is one with
// no completedAt.
tessavin::WorkSessionRecord round(std::uint64_t n, std::string dayKey, bool completed)
{
    tessavin::WorkSessionRecord made;
    made.id = uuid(n);
    made.dayKey = std::move(dayKey);
    if (completed) {
        made.completedAt = records_test::local(app_test::testCalendar(), 2025, 3, 1, 9);
    }
    return made;
}

TEST(WorldLifeCues, EachRecordEntryGivesItsCueOrNone)
{
    using Kind = WorldEvent::Kind;
    struct Row {
        const char* name;
        WorldEvent event;
        // Empty when the event must give no cue.
        std::optional<WorldLifeTheme> theme;
    };
    // A completed task gives a cue only if its id leads to an important task in the record. Id 2
    // is found but unimportant, id 3 is not in the record, and the fourth event carries no id, so
    // none of them counts.
    const Row rows[] = {
        {"important task", event("task:1", Kind::taskCompleted, today, uuid(1)),
         WorldLifeTheme::importantWork},
        {"unimportant task", event("task:2", Kind::taskCompleted, today, uuid(2)), std::nullopt},
        {"vanished task", event("task:3", Kind::taskCompleted, today, uuid(3)), std::nullopt},
        {"task without id", event("task:4", Kind::taskCompleted), std::nullopt},
        {"rest", event("rest:1", Kind::restCompleted), WorldLifeTheme::recovery},
        {"minimum", event("minimum:1", Kind::minimumAchieved), WorldLifeTheme::importantWork},
        {"exercise", event("life:1", Kind::exercise), WorldLifeTheme::movement},
        {"meditation", event("life:2", Kind::meditation), WorldLifeTheme::meditation},
        {"milestone", event("life:3", Kind::milestone), std::nullopt},
        {"other day", event("rest:2", Kind::restCompleted, "2025-02-28"), std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto record = dayRecord();
        record.worldEvents = {row.event};
        const auto cues = velmora::WorldLifeCues::collect(record, app_test::testCalendar());
        if (row.theme) {
            ASSERT_EQ(cues.size(), 1u);
            // The cue keeps the event's own id, so the same entry has the same cue id whenever the
            // record is read again.
            EXPECT_EQ(cues[0], (WorldLifeCue{row.event.id, *row.theme, today}));
        } else {
            EXPECT_TRUE(cues.empty());
        }
    }
}

TEST(WorldLifeCues, TodaysFinishedRoundsAndTheClosedDayFollowTheEventsInOrder)
{
    auto record = dayRecord();
    record.worldEvents = {event("rest:1", WorldEvent::Kind::restCompleted)};
    // Rounds 10 and 13 qualify. Round 11 is finished but belongs to the day before, and round 12
    // is today's but unfinished.
    record.workSessions = {round(10, today, true), round(11, "2025-02-28", true), round(12, today, false),
                           round(13, today, true)};
    // The ended phase is what adds the day-closed cue, placed after the events and rounds.
    record.phase = SessionPhase::ended;
    const auto cues = velmora::WorldLifeCues::collect(record, app_test::testCalendar());
    const std::vector<WorldLifeCue> expected{
        {"rest:1", WorldLifeTheme::recovery, today},
        {"round:" + uuid(10).uuidString(), WorldLifeTheme::importantWork, today},
        {"round:" + uuid(13).uuidString(), WorldLifeTheme::importantWork, today},
        {std::string("day-closed-") + today, WorldLifeTheme::dayClosed, today},
    };
    EXPECT_EQ(cues, expected);
}

TEST(WorldLifeCues, OnlyTheNewestEventsAndRoundsAreLookedAt)
{
    // The list holds 200 events and 50 rounds, more than the limits of 128 and 32, and all of them
    // qualify, so the limits alone decide what is left.
    auto record = dayRecord();
    for (int i = 0; i < 200; ++i) {
        record.worldEvents.push_back(event("rest:" + std::to_string(i), WorldEvent::Kind::restCompleted));
    }
    for (std::uint64_t i = 0; i < 50; ++i) {
        record.workSessions.push_back(round(100 + i, today, true));
    }
    const auto cues = velmora::WorldLifeCues::collect(record, app_test::testCalendar());
    ASSERT_EQ(cues.size(), 128u + 32u);
    // 200 - 128 = 72, so the oldest event kept is rest:72. For rounds 50 - 32 = 18, and numbering
    // starts at 100, so the oldest kept is 118. Within each group the order stays oldest to
    // newest.
    EXPECT_EQ(cues.front().id, "rest:72");
    EXPECT_EQ(cues[127].id, "rest:199");
    EXPECT_EQ(cues[128].id, "round:" + uuid(118).uuidString());
    EXPECT_EQ(cues.back().id, "round:" + uuid(149).uuidString());
}

TEST(WorldInputPreview, FaultsBreakTheirOwnStreamAndStaleMovesEveryStampBack)
{
    using Fault = velmora::WorldInputPreview::Fault;
    // The expected flags and end times for one fault. The row names the fault, and the flags show
    // which stream it reaches.
    struct Row {
        Fault fault;
        bool connected, eegUsable, motionFresh, pulseValid;
        double windowEnd, sampleEnd;
    };
    // Disconnection reaches all three streams; the next three faults spoil one flag each. Stale
    // leaves the flags true and shows only in the times, which lie ten seconds back: 1224 instead
    // of 1234, and 1224.75 instead of 1234.75.
    const Row rows[] = {
        {Fault::clean, true, true, true, true, 1234, 1234.75},
        {Fault::disconnected, false, true, true, true, 1234, 1234.75},
        {Fault::eegRejected, true, false, true, true, 1234, 1234.75},
        {Fault::motionStale, true, true, false, true, 1234, 1234.75},
        {Fault::pulseMissing, true, true, true, false, 1234, 1234.75},
        {Fault::stale, true, true, true, true, 1224, 1224.75},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.fault));
        const velmora::WorldInputPreview preview{row.fault, 0.7, true, 72};
        // The fractional time tells the two kinds of stamp apart: the EEG and pulse windows end on
        // the whole second, 1234, while the motion sample ends at 1234.75 itself.
        const auto inputs = preview.inputs(1234.75);
        EXPECT_EQ(inputs.eeg.identity, velmora::WorldInputPreview::identity());
        EXPECT_EQ(inputs.eeg.identity.streamID, "world-input-preview");
        EXPECT_EQ(inputs.eeg.identity.calibrationID, "preview");
        EXPECT_EQ(inputs.eeg.identity.origin, tessavin::WorldInputOrigin::synthetic);
        EXPECT_EQ(inputs.eeg.connected, row.connected);
        EXPECT_EQ(inputs.motion.connected, row.connected);
        EXPECT_EQ(inputs.pulse.connected, row.connected);
        EXPECT_EQ(inputs.eeg.feedbackUsable, row.eegUsable);
        EXPECT_EQ(inputs.motion.isFresh, row.motionFresh);
        EXPECT_EQ(inputs.pulse.isValid, row.pulseValid);
        EXPECT_EQ(inputs.eeg.relativeTrend, 0.7);
        EXPECT_TRUE(inputs.motion.moving);
        EXPECT_EQ(inputs.pulse.bpm, 72);
        EXPECT_EQ(inputs.eeg.windowEnd, row.windowEnd);
        EXPECT_EQ(inputs.pulse.windowEnd, row.windowEnd);
        EXPECT_EQ(inputs.motion.sampleEnd, row.sampleEnd);
    }
}

/// The muse double also keeps the identity each world update asked the headband for.
struct IdentityMuse : app_test::RecordingMuse {
    // Mutable because worldInputs() is const in the interface but has to record its calls.
    mutable std::vector<tessavin::WorldInputIdentity> identities;
    tessavin::MuseWorldInputAdapter::Inputs worldInputs(const tessavin::WorldInputIdentity& identity,
                                                        bool connected, bool feedbackEnabled,
                                                        double at) const override
    {
        // Records the request, then lets the base double answer, so the inputs are the same as
        // without the recording.
        identities.push_back(identity);
        return RecordingMuse::worldInputs(identity, connected, feedbackEnabled, at);
    }
};

// A launched model whose headband is the recording double. The test keeps its own pointer to that
// double to read the identities afterwards.
struct WorldFixture : ModelFixture {
    std::shared_ptr<IdentityMuse> identityMuse = std::make_shared<IdentityMuse>();
    std::shared_ptr<velmora::AppModel> model;
    WorldFixture()
    {
        auto made = environment();
        // The double must be in place before make(), since the model is built from this
        // environment.
        made.subsystems.muse = identityMuse;
        model = velmora::AppModel::make(made);
    }
    /// The presentation time the director gains over one 1-second update.
    double presentationGain()
    {
        // Copied as a number, since the updates below move the director on.
        const double before = model->worldDirector().state().presentationTime;
        // The first update brings the director up to the current clock, so the gain covers just
        // the second that follows.
        model->updateWorld(clock->uptime());
        clock->advance(1);
        model->updateWorld(clock->uptime());
        return model->worldDirector().state().presentationTime - before;
    }
};

TEST(AppModelWorld, TheDirectorCountsTheSeaAsSeenOnlyWhenItIsReallyOnScreen)
{
    struct Row {
        const char* name;
        bool window, restWorld, inspect, preview, paused;
        bool seen;
    };
    // Inspection stops the count in the main window but not when a rest world is shown as well.
    // Preview input and a paused catalog stop it although the window is visible.
    const Row rows[] = {
        {"main window", true, false, false, false, false, true},
        {"nothing on screen", false, false, false, false, false, false},
        {"inspection in the main window", true, false, true, false, false, false},
        {"inspection under a rest world", true, true, true, false, false, true},
        {"rest world alone", false, true, false, false, false, true},
        {"input preview", true, false, false, true, false, false},
        {"catalog paused", true, false, false, false, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WorldFixture fixture;
        auto& model = *fixture.model;
        model.isWindowVisible = row.window;
        model.isRestWorldVisible = row.restWorld;
        auto catalog = model.worldCatalog.get();
        catalog.inspect = row.inspect;
        catalog.paused = row.paused;
        model.worldCatalog = catalog;
        model.worldInputPreview = row.preview;
        // Only whether time was gained matters here, not how much of the second was credited.
        EXPECT_EQ(fixture.presentationGain() > 0, row.seen);
    }
}

TEST(AppModelWorld, TheFeedGetsEveryUpdateWhileShownAndTheModelRepublishesOnlyChanges)
{
    WorldFixture fixture;
    auto& model = *fixture.model;
    int publications = 0;
    auto subscription = model.ecosystem.subscribe([&](const auto&) { ++publications; });
    // Launch may already have sent something, so the test counts from here.
    const auto sentBefore = fixture.feed->sent.size();
    for (int i = 0; i < 4; ++i) {
        fixture.clock->advance(0.5);
        model.updateWorld(fixture.clock->uptime());
    }
    // Four updates half a second apart give four sends, while the model's own ecosystem value is
    // not published at all. Views of the model are thus spared a refresh for mere ageing.
    EXPECT_EQ(fixture.feed->sent.size(), sentBefore + 4);
    EXPECT_EQ(fixture.feed->sent.back(), model.worldDirector().state());
    EXPECT_EQ(publications, 0); // the sea aged but shows the same history

    model.isWindowVisible = false;
    // Counted after hiding, so the comparison covers the update alone and not the change of
    // visibility.
    const auto hidden = fixture.feed->sent.size();
    model.updateWorld(fixture.clock->uptime() + 1);
    EXPECT_EQ(fixture.feed->sent.size(), hidden);
}

TEST(AppModelWorld, AnAsleepModelSendsNothingAndTellsTheRouterInputIsOff)
{
    WorldFixture fixture;
    auto& model = *fixture.model;
    // A baseline while awake: the natural policy is the reason reported, so the later change to
    // disabled comes from the sleep.
    model.updateWorld(fixture.clock->uptime());
    EXPECT_EQ(model.worldInput.get().reason, tessavin::WorldInputReason::naturalPolicy);
    fixture.events->inject(kit::SystemEvent::willSleep);
    // The event must have been handled before going on, otherwise the update below would still run
    // as awake.
    ASSERT_FALSE(model.isSystemAwake.get());
    const auto sent = fixture.feed->sent.size();
    fixture.clock->advance(0.5);
    model.updateWorld(fixture.clock->uptime());
    EXPECT_EQ(fixture.feed->sent.size(), sent);
    EXPECT_EQ(model.worldInput.get().reason, tessavin::WorldInputReason::disabled);
}

TEST(AppModelWorld, TheLiveStreamIsNamedByThisLaunchAndTheHeadbandsCalibration)
{
    WorldFixture fixture;
    auto& model = *fixture.model;
    fixture.identityMuse->generation = 3;
    model.updateWorld(fixture.clock->uptime());
    // Guards the call to back(), which is undefined on an empty vector.
    ASSERT_FALSE(fixture.identityMuse->identities.empty());
    const auto live = fixture.identityMuse->identities.back();
    EXPECT_EQ(live.origin, tessavin::WorldInputOrigin::live);
    EXPECT_EQ(live.streamID, model.worldAcquisitionIdentity());
    // The stream name is the model's acquisition identity and must parse as a UUID; the
    // calibration id is the headband's generation, 3, written as text.
    EXPECT_EQ(kit::UUID::parse(live.streamID).has_value(), true);
    EXPECT_EQ(live.calibrationID, "3");

    // In preview the headband is asked with the preview identity instead of the live one, so
    // synthetic inputs cannot be taken for the live stream.
    model.worldInputPreview = true;
    model.updateWorld(fixture.clock->uptime() + 0.5);
    EXPECT_EQ(fixture.identityMuse->identities.back(), velmora::WorldInputPreview::identity());
    EXPECT_TRUE(model.worldInput.get().isPreview);
}

TEST(AppModelWorld, TheDaysCuesReachTheDirector)
{
    WorldFixture fixture;
    auto& model = *fixture.model;
    model.updateWorld(fixture.clock->uptime()); // the cues of the launch record are worked out first
    // Works on a copy; the added events take effect when the whole record is assigned below.
    auto record = model.snapshot.get();
    record.worldEvents.push_back(event("rest:A", WorldEvent::Kind::restCompleted, record.dayKey));
    record.worldEvents.push_back(event("life:M", WorldEvent::Kind::milestone, record.dayKey));
    model.snapshot = record; // a newly published record is read again
    model.updateWorld(fixture.clock->uptime() + 0.5);
    // The consumed ids show which cues arrived. The rest must be among them, while a milestone
    // gives no cue and so must be absent.
    const auto& consumed = model.worldDirector().state().consumedCueIDs;
    EXPECT_NE(std::find(consumed.begin(), consumed.end(), "rest:A"), consumed.end());
    EXPECT_EQ(std::find(consumed.begin(), consumed.end(), "life:M"), consumed.end());
}

/// Runs the world on screen until the director has a living creature; its id, or none after an hour.
std::optional<std::string> firstCreature(WorldFixture& fixture)
{
    // 7200 steps of half a second make the hour. Small steps let the world develop as it would on
    // screen, and the search stops at the first creature.
    for (int i = 0; i < 7200; ++i) {
        fixture.clock->advance(0.5);
        fixture.model->updateWorld(fixture.clock->uptime());
        const auto& instances = fixture.model->worldDirector().state().instances;
        if (!instances.empty()) {
            return instances.front().id;
        }
    }
    return std::nullopt;
}

TEST(AppModelWorld, PresentedCreaturesAreReportedOnceWhileTheyLiveAndOnlyWhenSeen)
{
    WorldFixture fixture;
    auto& model = *fixture.model;
    // A real id is needed, because reports are kept only for creatures that are alive in the
    // director.
    const auto creature = firstCreature(fixture);
    ASSERT_TRUE(creature.has_value());

    // Reduced motion and preview are tried one at a time and undone again, so the last report
    // succeeds with neither in force.
    model.reducedMotion = true; // the user does not watch creatures come: nothing counts
    model.worldPresented({*creature});
    EXPECT_TRUE(model.worldShown().empty());
    model.reducedMotion = false;

    model.worldInputPreview = true;
    model.worldPresented({*creature});
    EXPECT_TRUE(model.worldShown().empty());
    model.worldInputPreview = false;

    // The creature is named twice and an unknown id stands between, yet the result holds one
    // entry.
    model.worldPresented({*creature, "gone-0", *creature});
    EXPECT_EQ(model.worldShown(), std::set<std::string>{*creature}); // the unknown id is pruned
}

TEST(AppModelWorld, ShowingAWorldSendsTheSeaAndTheRecordAgain)
{
    WorldFixture fixture;
    auto& model = *fixture.model;
    const auto sent = fixture.feed->sent.size();
    model.isWindowVisible = false; // nothing on screen: nothing sent
    EXPECT_EQ(fixture.feed->sent.size(), sent);
    // Without this step the time check below would pass even if showing the window did not refresh
    // now.
    fixture.clock->advance(3);
    model.isWindowVisible = true;
    // Showing the window sends the sea by itself, with no updateWorld() call from the test, and
    // does so a single time.
    EXPECT_EQ(fixture.feed->sent.size(), sent + 1);
    EXPECT_EQ(model.now.get(), fixture.clock->now());
    // The model's published value and the last one sent must both match the director, so neither
    // shows the sea from before it was hidden.
    EXPECT_EQ(model.ecosystem.get(), model.worldDirector().state());
    EXPECT_EQ(fixture.feed->sent.back(), model.worldDirector().state());
}

} // namespace
