/*
 * Checks what the model passes on to its companions, focus protection and desktop notifications,
 * as rounds, rests, pauses and sleep come and go. Starting, resting, ticking and system events
 * lead to a sync: protection receives fresh values when they differ, while notifications are
 * rearranged when the situation's key changes or the sync is forced. The fakes log what they
 * receive, and take() empties the notification log, so a check covers the calls since the previous
 * take(). The reminder for a paused round is also tested apart from the model, as is the route
 * from edited or chosen blocking rules to storage and protection.
 */
#include "kit/foundation/Json.hpp"
#include "velmora/app/AppModelFixture.hpp"
#include "velmora/l10n/L10n.hpp"

#include <fstream>
#include <limits>

namespace {

using app_test::ModelFixture;
using records_test::uuid;
using tessavin::SessionPhase;
using velmora::FocusProtectionPhase;
using velmora::StillPausedReminder;

// A scope is "work:" or "rest:" followed by an id, and no scope means that nothing is guarded. A
// pause keeps the scope of the phase it interrupted, so it needs that earlier phase to be known.
TEST(AppModelCompanion, ProtectionGuardsTheRoundOrRestAndAPauseKeepsItsScope)
{
    struct Row {
        const char* name;
        SessionPhase phase;
        // Decides the scope in the paused rows; the others leave it empty.
        std::optional<SessionPhase> previous;
        std::optional<kit::UUID> session, rest;
        std::optional<std::string> scope;
    };
    const std::string work = "work:" + uuid(1).uuidString();
    // A rest is named by its own id and falls back to the round's id when it has none. A round's
    // id alone is not enough: the returning row and the row paused from nothing both have one and
    // yield no scope.
    const Row rows[] = {
        {"working", SessionPhase::working, std::nullopt, uuid(1), std::nullopt, work},
        {"wrapping up", SessionPhase::wrapUp, std::nullopt, uuid(1), std::nullopt, work},
        {"working without round", SessionPhase::working, std::nullopt, std::nullopt, std::nullopt,
         std::nullopt},
        {"resting", SessionPhase::resting, std::nullopt, uuid(1), uuid(2), "rest:" + uuid(2).uuidString()},
        {"resting after a round without rest id", SessionPhase::resting, std::nullopt, uuid(1), std::nullopt,
         "rest:" + uuid(1).uuidString()},
        {"resting with no id", SessionPhase::resting, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"paused from work", SessionPhase::paused, SessionPhase::working, uuid(1), std::nullopt, work},
        {"paused from rest", SessionPhase::paused, SessionPhase::resting, uuid(1), uuid(2),
         "rest:" + uuid(2).uuidString()},
        {"paused from nothing", SessionPhase::paused, std::nullopt, uuid(1), std::nullopt, std::nullopt},
        {"returning", SessionPhase::returning, std::nullopt, uuid(1), std::nullopt, std::nullopt},
        {"idle", SessionPhase::idle, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    ModelFixture fixture;
    auto model = fixture.launch();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row overwrites the same four fields, so one model can serve the whole table
        // without a value carrying over.
        auto record = model->snapshot.get();
        record.phase = row.phase;
        record.previousPhase = row.previous;
        record.sessionID = row.session;
        record.restID = row.rest;
        model->snapshot = record;
        EXPECT_EQ(model->protectionScope(), row.scope);
    }
}

// The key holds what identifies a situation and leaves out the time left, so passing seconds reach
// protection without rescheduling a notification.
TEST(AppModelCompanion, EverySyncHandsProtectionItsValuesButOnlyANewSituationTouchesNotifications)
{
    ModelFixture fixture;
    auto model = fixture.launch();
    const auto launchCalls = fixture.notifications->take(); // the first sync, then the forced one at launch
    ASSERT_FALSE(launchCalls.empty());
    for (const auto& call : launchCalls) {
        EXPECT_EQ(call, "cancelPending due"); // idle: nothing to schedule
    }
    model->start("写作", "一段", "打开文档", 25, std::nullopt);
    // The pending notification is cancelled before the new one is scheduled, so two are not left
    // waiting; 25 minutes give 1500 s.
    EXPECT_EQ(fixture.notifications->take(),
              (std::vector<std::string>{"cancelPending due", "schedule workEnded 1500"}));
    // The key joins the phase, the round's id and a flag that is "true" while awake; the sleep
    // test below sees it end in "false".
    EXPECT_EQ(model->lastCompanionKey(), "work" + model->snapshot.get().sessionID->uuidString() + "true");

    const auto updates = fixture.protection->updates.size();
    fixture.clock->advance(60);
    model->tick();
    EXPECT_TRUE(fixture.notifications->take().empty()); // the same situation
    ASSERT_GT(fixture.protection->updates.size(), updates);
    const auto& last = fixture.protection->updates.back();
    EXPECT_EQ(last.phase, FocusProtectionPhase::working);
    EXPECT_EQ(last.scope, "work:" + model->snapshot.get().sessionID->uuidString());
    // 60 of the 1500 s have passed.
    EXPECT_NEAR(last.values.remainingSeconds, 1440, 1e-6);
    EXPECT_EQ(last.values.nextStep, std::nullopt);
    EXPECT_EQ(last.values.aurora, model->auroraScene());
    // update, then the rest presentation, every time
    const auto& calls = fixture.protection->calls;
    // The list must hold at least two calls for this range to be valid; the update checked above
    // supplies them.
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
              (std::vector<std::string>{"update", "rest"}));

    // Forcing skips the comparison of keys, and the new wait is the time still left, 1440 s, not
    // the full length of the round.
    model->syncCompanion(true); // forced: the notifications are arranged again
    EXPECT_EQ(fixture.notifications->take(),
              (std::vector<std::string>{"cancelPending due", "schedule workEnded 1440"}));
}

// An idle program (hidden, nothing running) syncs every second: with the phase, scope and values all as
// they were, protection is handed nothing; a round that starts hands it the new situation at once.
TEST(AppModelCompanion, SecondsThatChangeNothingHandProtectionNothing)
{
    ModelFixture fixture;
    auto model = fixture.launch();
    // A hidden window with no round is the idle state in which protection should hear nothing.
    model->isWindowVisible = false;
    const auto before = fixture.protection->updates.size();
    for (int second = 0; second < 5; ++second) {
        fixture.clock->advance(1);
        model->tick();
    }
    EXPECT_EQ(fixture.protection->updates.size() - before, 0u) << "protection updates in 5 idle seconds";

    // The update must arrive from start() itself, as no tick runs before the check.
    model->start("写作", "一段", "打开文档", 25, std::nullopt);
    ASSERT_GT(fixture.protection->updates.size(), before);
    EXPECT_EQ(fixture.protection->updates.back().phase, FocusProtectionPhase::working);
    const auto working = fixture.protection->updates.size();
    fixture.clock->advance(1);
    model->tick();
    EXPECT_EQ(fixture.protection->updates.size(), working + 1) << "the time left moves every second";
}

// Sleep treats the two companions differently during a rest: protection goes idle, but the
// notification for the end of the rest is scheduled again.
TEST(AppModelCompanion, ARestIsGuardedAndItsNotificationStaysWhileAsleep)
{
    ModelFixture fixture;
    auto model = fixture.launch();
    // Chosen before the rest begins, so that the rest is presented with breathing guidance from
    // its first sync.
    model->recoveryChoice = "breathe";
    model->start("写作", "一段", "打开文档", 25, std::nullopt);
    model->rest();
    auto calls = fixture.notifications->take();
    // Guards the index below: with fewer than two calls the unsigned subtraction would wrap
    // around.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "cancelPending due");
    // Tests for a prefix, since the length of the rest is not fixed by this test.
    EXPECT_EQ(calls.back().rfind("schedule restEnded ", 0), 0u);
    // Refers into the fake's list, so it is read before the sleep event appends another update.
    const auto& update = fixture.protection->updates.back();
    EXPECT_EQ(update.phase, FocusProtectionPhase::resting);
    EXPECT_TRUE(update.values.breathingRequested);
    EXPECT_EQ(update.values.nextStep, model->snapshot.get().nextStep); // a rest after a round
    EXPECT_EQ(fixture.protection->restPresentations.back().guidance, velmora::RestGuidance::breathing);
    EXPECT_EQ(fixture.protection->restPresentations.back().choice, "breathe");

    fixture.events->inject(kit::SystemEvent::willSleep);
    calls = fixture.notifications->take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "cancelPending due");
    EXPECT_EQ(calls.back().rfind("schedule restEnded ", 0), 0u); // scheduled even while asleep
    EXPECT_EQ(fixture.protection->updates.back().phase, FocusProtectionPhase::idle);
    // The last five characters are the key's awake flag, now "false"; that change is what made the
    // notifications be arranged anew.
    EXPECT_EQ(model->lastCompanionKey().substr(model->lastCompanionKey().size() - 5), "false");
}

// Unlike a rest, a round does not keep its notification through sleep: the pending one is
// cancelled and no call may schedule another.
TEST(AppModelCompanion, SleepingDuringWorkWithdrawsTheWorkNotificationAndSchedulesNone)
{
    ModelFixture fixture;
    auto model = fixture.launch();
    model->start("写作", "一段", "打开文档", 25, std::nullopt);
    // Discards the calls made by the start, whose own schedule entry would otherwise fail the loop
    // below.
    fixture.notifications->take();
    fixture.events->inject(kit::SystemEvent::willSleep);
    const auto calls = fixture.notifications->take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "cancelPending due");
    for (const auto& call : calls) {
        EXPECT_EQ(call.find("schedule"), std::string::npos) << call;
    }
}

// Follows one reminder through its life: created by the pause, kept by a later sync of the same
// pause, and withdrawn by sleep before it is due.
TEST(AppModelCompanion, ARoundPausedByTheLockedScreenGetsOneReminderThatSleepWithdraws)
{
    ModelFixture fixture;
    auto model = fixture.launch();
    model->lockPausesImmediately = true;
    // Half a minute would be 30 s, but the wait has a floor of 60 s, which both the schedule call
    // and the deadline show.
    model->menuBarReminderMinutes = 0.5; // below the minute: a minute
    model->start("写作", "一段", "打开文档", 25, std::nullopt);
    fixture.notifications->take();
    fixture.events->inject(kit::SystemEvent::screenLocked);
    ASSERT_EQ(model->snapshot.get().phase, SessionPhase::paused);
    // Nothing was arranged before, so nothing is withdrawn.
    EXPECT_EQ(fixture.notifications->take(),
              (std::vector<std::string>{"cancelPending due", "schedule stillPaused 60"}));
    ASSERT_TRUE(model->stillPausedReminder().has_value());
    const auto reminder = *model->stillPausedReminder();
    EXPECT_EQ(reminder.deadline, fixture.clock->now().addingTimeInterval(60));
    // The anchor joins the round's id with the moment the pause began, so a second pause in the
    // same round counts as a new one.
    EXPECT_EQ(reminder.anchor, StillPausedReminder::anchorFor(model->snapshot.get().sessionID->uuidString(),
                                                              *model->snapshot.get().phaseEnteredAt));

    fixture.clock->advance(20);
    // The deadline stays put, so after 20 s the wait is 60 - 20 = 40 s; a forced sync does not
    // start the minute again.
    model->syncCompanion(true); // the same pause: the same reminder, the rest of its wait
    EXPECT_EQ(fixture.notifications->take(),
              (std::vector<std::string>{"cancelPending due", "schedule stillPaused 40"}));
    EXPECT_EQ(model->stillPausedReminder(), reminder);

    fixture.events->inject(kit::SystemEvent::willSleep);
    EXPECT_EQ(fixture.notifications->take(),
              (std::vector<std::string>{"cancelPending due", "withdraw stillPaused"}));
    EXPECT_FALSE(model->stillPausedReminder().has_value());
}

// The plan is worked out from its arguments alone, with the present moment passed in, so no model
// or clock is needed. Its three parts are the reminder to keep, whether to withdraw the earlier
// one, and the seconds to wait if one is to be scheduled.
TEST(StillPausedReminder, PlanTable)
{
    const kit::Date now{1000};
    const StillPausedReminder pending{"S@1.0", kit::Date{1100}};
    // A deadline equal to now already counts as due. A due reminder of the same pause is kept,
    // even asleep, and is not scheduled again.
    const StillPausedReminder due{"S@1.0", kit::Date{1000}};
    using Plan = StillPausedReminder::Plan;
    struct Row {
        const char* name;
        std::optional<StillPausedReminder> current;
        // Empty when there is no pause to remind of; a reminder kept from before is then
        // withdrawn.
        std::optional<std::string> anchor;
        bool sleeping;
        double minutes;
        Plan expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A pending reminder waits for its own deadline, 1100 - 1000 = 100 s, whatever the interval
    // says. A new pause takes the interval: 5 minutes give 300 s and a deadline of 1300, while 0.2
    // minutes would be 12 s and is raised to 60, giving 1060. An interval that is not a number
    // falls back to 300 s, not to the minimum.
    const Row rows[] = {
        {"no anchor, nothing kept",
         std::nullopt,
         std::nullopt,
         false,
         5,
         {std::nullopt, false, std::nullopt}},
        {"no anchor, reminder kept", pending, std::nullopt, false, 5, {std::nullopt, true, std::nullopt}},
        {"due reminder kept", due, "S@1.0", false, 5, {due, false, std::nullopt}},
        {"due reminder kept asleep", due, "S@1.0", true, 5, {due, false, std::nullopt}},
        {"pending, asleep", pending, "S@1.0", true, 5, {std::nullopt, true, std::nullopt}},
        {"pending, awake", pending, "S@1.0", false, 5, {pending, false, 100.0}},
        {"new pause asleep", std::nullopt, "S@2.0", true, 5, {std::nullopt, false, std::nullopt}},
        {"other pause asleep", pending, "S@2.0", true, 5, {std::nullopt, true, std::nullopt}},
        // Nothing was arranged before a first pause, so nothing is withdrawn.
        {"new pause",
         std::nullopt,
         "S@2.0",
         false,
         5,
         {StillPausedReminder{"S@2.0", kit::Date{1300}}, false, 300.0}},
        {"short interval",
         pending,
         "S@2.0",
         false,
         0.2,
         {StillPausedReminder{"S@2.0", kit::Date{1060}}, true, 60.0}},
        {"interval not a number",
         std::nullopt,
         "S@2.0",
         false,
         nan,
         {StillPausedReminder{"S@2.0", kit::Date{1300}}, false, 300.0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StillPausedReminder::plan(row.current, row.anchor, row.sleeping, row.minutes, now),
                  row.expected);
    }
}

TEST(StillPausedReminder, TheAnchorWritesTheShortestExactSecondsWithAFraction)
{
    // Dates count from another epoch than Unix time, so the offset is taken off here and the
    // anchor is expected to show Unix seconds again.
    const auto at = [](double unix) { return kit::Date{unix - kit::Date::unixEpochOffset}; };
    // A whole number of seconds still gets ".0", so anchors have one form and can be compared as
    // text.
    EXPECT_EQ(StillPausedReminder::anchorFor("ID", at(1700000000)), "ID@1700000000.0");
    EXPECT_EQ(StillPausedReminder::anchorFor("", at(1700000000.25)), "@1700000000.25");
    EXPECT_EQ(StillPausedReminder::anchorFor("ID", at(0.5)), "ID@0.5");
}

// Saving cleans the lists, then hands one and the same result to the model, protection and
// storage. The sync is forced because editing rules leaves the situation's key as it was.
TEST(AppModelCompanion, SavedRulesAreNormalisedSortedStoredAppliedAndSynchronised)
{
    ModelFixture fixture;
    auto model = fixture.launch();
    fixture.notifications->take();
    auto rules = model->protectionRules.get();
    rules.enabled = true;
    // Four entries become two: spaces are trimmed, the duplicate this reveals is merged and the
    // empty one is dropped. Case is kept, and capitals sort before small letters, so Zeta precedes
    // alpha.
    rules.blockedBundleIDs = {" org.Zeta.app ", "org.alpha.app", "org.Zeta.app", ""};
    // Three entries become two: a web address is reduced to its host in small letters, and the
    // mail address is dropped because it names no site.
    rules.blockedDomains = {"https://News.example/today", "b.example", "mailto:a@b.com"};
    model->protectionRules = rules;
    model->saveProtectionRules();
    const auto& saved = model->protectionRules.get();
    EXPECT_EQ(saved.blockedBundleIDs, (std::vector<std::string>{"org.Zeta.app", "org.alpha.app"}));
    EXPECT_EQ(saved.blockedDomains, (std::vector<std::string>{"b.example", "news.example"}));
    EXPECT_EQ(fixture.protection->configured.back(), saved);
    const auto stored = fixture.defaults->dataValue("protectionRules");
    ASSERT_TRUE(stored.has_value());
    // Decoded rather than compared as bytes, so the check holds whatever the order or spacing of
    // the stored text.
    EXPECT_EQ(velmora::FocusProtectionRules::decode(*stored).value(), saved);
    EXPECT_EQ(fixture.notifications->take(), std::vector<std::string>{"cancelPending due"}); // forced
}

// Creates missing parent folders first. The stream is a temporary that closes at the end of its
// statement, so the entry is completely written before the model looks for it.
void writeEntry(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Five entries are offered and two accepted: the program's own entry, the file that is no entry
// and the one with an empty id are left out. A missing name does not exclude an application.
TEST(AppModelCompanion, TheChooserAddsInstalledApplicationsButNotItselfOrNonEntries)
{
    ModelFixture fixture;
    const auto apps = fixture.folder / "share/applications";
    writeEntry(apps / "org.example.Editor.desktop", "[Desktop Entry]\nType=Application\nName=Editor\n");
    writeEntry(apps / "org.example.Nameless.desktop", "[Desktop Entry]\nType=Application\n");
    writeEntry(apps / "org.sorelle.velmora.app.desktop", "[Desktop Entry]\nType=Application\nName=Sorelle\n");
    writeEntry(apps / "broken.desktop", "not an entry at all");
    writeEntry(apps / ".desktop", "[Desktop Entry]\nType=Application\nName=No id\n");
    auto environment = fixture.environment();
    // Both variables point into the fixture's folder, so applications installed on the machine
    // running the test cannot affect the lookup.
    environment.subsystems.applications = std::make_shared<kit::DesktopApplications>(kit::Environment(
        kit::Environment::Variables{{"HOME", (fixture.folder / "home").string()},
                                    {"XDG_DATA_DIRS", (fixture.folder / "share").string()}}));
    auto model = velmora::AppModel::make(environment);
    const auto configured = fixture.protection->configured.size();

    // No answer has been prepared, so the panel behaves as if the user had cancelled, and
    // protection must not be configured again.
    model->chooseBlockedApplications(); // cancelled: nothing changes
    EXPECT_EQ(fixture.protection->configured.size(), configured);

    // Offered in an order other than the expected one, so the result also shows that the chosen
    // ids are sorted.
    fixture.panels->answerOpen({apps / "org.example.Nameless.desktop", apps / "broken.desktop",
                                apps / "org.sorelle.velmora.app.desktop", apps / ".desktop",
                                apps / "org.example.Editor.desktop"});
    model->chooseBlockedApplications();
    EXPECT_EQ(model->protectionRules.get().blockedBundleIDs,
              (std::vector<std::string>{"org.example.Editor.desktop", "org.example.Nameless.desktop"}));
    // The whole choice is saved once, not once for each application.
    EXPECT_EQ(fixture.protection->configured.size(), configured + 1);
    const auto& request = fixture.panels->openRequests().back();
    EXPECT_EQ(request.title, velmora::L10n::text("选择工作期间暂时屏蔽的应用"));
    EXPECT_TRUE(request.allowsMultiple);
    EXPECT_EQ(request.folder, std::filesystem::path("/usr/share/applications"));
}

} // namespace
