// The keepsake lines of the returning panel, the settings section, the footprints section and the echo
// line, over a real keepsake controller, read through the inspection API and driven by pointer events.
#include "KeepsakeControllerHarness.hpp"

#include "kit/ui/Graphics.hpp"
#include "tessavin/keepsake/KeepsakeConsent.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/keepsakes/EchoFootprintLine.hpp"
#include "velmora/keepsakes/KeepsakeFootprintSection.hpp"
#include "velmora/keepsakes/KeepsakeReturningLines.hpp"
#include "velmora/keepsakes/KeepsakeSettingsSection.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include "TestPaths.hpp"

namespace {

using namespace keepsake_controller_test;
using keepsake_testing::record;
using tessavin::KeepsakeRecord;
using tessavin::KeepsakeState;

// A session in the returning phase whose sessionID is the id of its single finished round. That
// shared id is what the returning lines go by: a test below clears it and expects no line.
tessavin::SessionSnapshot returning(int n, kit::Date completedAt)
{
    tessavin::SessionSnapshot snapshot;
    snapshot.phase = tessavin::SessionPhase::returning;
    snapshot.workSessions.push_back(round(n, completedAt));
    snapshot.sessionID = uuid(n);
    return snapshot;
}

// A keepsake that has arrived: ready, with a model file. The source decides which origin text the
// footprints show.
KeepsakeRecord readyRecord(int n, tessavin::KeepsakeSource source = tessavin::KeepsakeSource::tripoLibrary)
{
    KeepsakeRecord r = record(n, KeepsakeState::ready);
    r.modelFile = "m.glb";
    r.source = source;
    return r;
}

// Collects the text views in the order inspect gives them, button labels included, so a comparison
// with a full list also proves that nothing else is shown. The update first brings the views up to
// date.
std::vector<std::string> texts(kit::ViewHost& host)
{
    host.update();
    std::vector<std::string> found;
    for (const auto& view : host.inspect()) {
        if (view.role == kit::Role::text) {
            found.push_back(view.text);
        }
    }
    return found;
}

bool shows(kit::ViewHost& host, const std::string& text)
{
    host.update();
    return host.find(kit::ViewQuery::byText(text)).has_value();
}

// Goes through real pointer events at the centre of the view, so hit testing is covered too. The
// leading update makes the frame current. ASSERT_TRUE needs a void function and leaves this helper
// alone, not the calling test, when the view is missing.
void click(kit::ViewHost& host, const std::string& identifier)
{
    host.update();
    const auto view = host.find(kit::ViewQuery::byIdentifier(identifier));
    ASSERT_TRUE(view) << identifier;
    host.pointerMoved(view->frame.center());
    host.pointerPressed(view->frame.center());
    host.pointerReleased(view->frame.center());
    host.update();
}

// Saves the stage as a PNG to look at. The check is that the file could be written; the pixels are
// not compared with anything.
void picture(kit_harness::Stage& stage, const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "keepsake-views";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(kit::Graphics::writePNG(*stage.render(), (folder / (name + ".png")).string())) << name;
}

const std::string offerText = "要让 Tripo 把这一轮做成信物吗？只会发送你写下的这句话。";
const std::string drifting = "这一轮的信物正在海上漂来…";
const std::string arrived = "信物到了，在家岛的小湾";

// What the returning panel says about the round that came back.
TEST(KeepsakeReturningLines, OneLineForTheRoundThatCameBack)
{
    kit_harness::Language language("zh_CN.UTF-8", velmora::L10n::catalog());
    KeepsakeRecord failed = record(1, KeepsakeState::failed);
    // One row: the relay setting, the record on disk and the session, then the full list of texts
    // expected and whether the go-see button is there.
    struct Case {
        const char* name;
        bool relay;
        std::optional<KeepsakeRecord> record;
        tessavin::SessionSnapshot snapshot;
        std::vector<std::string> expected;
        bool goSee;
    };
    tessavin::SessionSnapshot noActive = returning(1, at(1005));
    // Still the returning phase with the same finished round, but no session to tie it to.
    noActive.sessionID.reset();
    // The first two rows differ in the relay alone: with a relay and no answer yet, the offer
    // takes the place of the drifting line. The record in the fourth row was never submitted, so
    // it stays silent, as a failed one does.
    const std::vector<Case> cases{
        {"the offer is due, the record exists already",
         true,
         submitted(1),
         returning(1, at(1005)),
         {offerText, "开启", "先不用"},
         false},
        {"drifting in", false, submitted(1), returning(1, at(1005)), {drifting, "去看看"}, true},
        {"arrived", false, readyRecord(1), returning(1, at(1005)), {arrived, "去看看"}, true},
        {"held, not yet submitted", false, record(1), returning(1, at(1005)), {}, false},
        {"failed", false, failed, returning(1, at(1005)), {}, false},
        {"no active round", true, submitted(1), noActive, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(c.relay);
        if (c.record) {
            // Has to be set before start, because the keeper copies onDisk when it is made.
            h.onDisk = tessavin::KeepsakeIndex(at(1000), {*c.record});
        }
        h.start(c.snapshot);
        kit_harness::Stage stage(
            [&] {
                return kit::View(velmora::KeepsakeReturningLines{h.controller, c.snapshot});
            },
            {420, 200});
        EXPECT_EQ(texts(*stage.host), c.expected);
        EXPECT_EQ(stage.host->find(kit::ViewQuery::byIdentifier("keepsakeGoSee")).has_value(), c.goSee);
        // Asks the component directly: content() must be nullopt when there is nothing to say,
        // which an empty container would not satisfy although it shows no text either.
        const velmora::KeepsakeReturningLines lines{h.controller, c.snapshot};
        EXPECT_EQ(lines.content().has_value(), !c.expected.empty())
            << "nothing at all leaves no gap in the panel";
        if (c.goSee) {
            click(*stage.host, "keepsakeGoSee");
            // The button's click travels through the controller to the feed, which must be asked
            // for this round's keepsake exactly once.
            EXPECT_EQ(h.feed->visits, std::vector<kit::UUID>{uuid(1)});
            picture(stage, std::string("returning-") +
                               (c.record->state == KeepsakeState::ready ? "arrived" : "drifting"));
        }
        // Three texts mean the offer: the question and its two answers.
        if (c.relay && c.expected.size() == 3) {
            picture(stage, "returning-offer");
        }
    }
}

// Both answers to the offer, by the pointer: the consent is stored, the keeper is handed the new mode at
// once, and the offer is gone at the next drawing.
TEST(KeepsakeReturningLines, AnsweringTheOfferByThePointer)
{
    kit_harness::Language language("zh_CN.UTF-8", velmora::L10n::catalog());
    struct Case {
        const char* button;
        bool stored;
        std::string mode;
    };
    // The relay is configured in both rows, so the answer alone decides the mode: accepting gives
    // "live", declining gives the library with the reason "not-enabled".
    for (const Case& c : {Case{"keepsakeOfferAccept", true, "live"},
                          Case{"keepsakeOfferDecline", false, "library not-enabled"}}) {
        SCOPED_TRACE(c.button);
        // A fresh harness has no stored answer, which is why the offer is due again in the second
        // row.
        Harness h;
        const tessavin::SessionSnapshot snapshot = returning(1, at(1005));
        h.start(snapshot);
        kit_harness::Stage stage(
            [&] {
                return kit::View(velmora::KeepsakeReturningLines{h.controller, snapshot});
            },
            {420, 200});
        ASSERT_TRUE(shows(*stage.host, offerText));
        click(*stage.host, c.button);
        // Lets whatever the click queued run to its end before the stored answer and the last sync
        // are read.
        h.settle();
        // Compared as an optional: a refusal must be stored as false, which is not the same as
        // nothing stored.
        EXPECT_EQ(h.defaults->boolValue(tessavin::KeepsakeConsent::enabledKey),
                  std::optional<bool>(c.stored));
        EXPECT_EQ(describe(h.syncs().back().mode), c.mode);
        // Asks for the view to be built anew, so that the next check reads the controller's state
        // after the answer.
        stage.host->invalidate();
        EXPECT_FALSE(shows(*stage.host, offerText));
    }
}

// Of 31 shown keepsakes the footprints list the 30 newest, count every shown ready one, and tell where each
// came from; a failed one is nowhere; without a host action there is no go-see button.
TEST(KeepsakeFootprintSection, TheNewestThirtyAndACountOfAll)
{
    kit_harness::Language language("zh_CN.UTF-8", velmora::L10n::catalog());
    std::vector<KeepsakeRecord> records;
    // Thirty ready keepsakes, live for even n and from the library for odd n, so both origin texts
    // must appear in the list.
    for (int n = 1; n <= 30; ++n) {
        records.push_back(readyRecord(n, n % 2 == 0 ? tessavin::KeepsakeSource::tripoLive
                                                    : tessavin::KeepsakeSource::tripoLibrary));
        records.back().sentence = "round " + std::to_string(n);
    }
    // The 31st shown keepsake: submitted, not ready. It takes a place in the list but does not add
    // to the count of ready ones.
    records.push_back(submitted(40));
    KeepsakeRecord failed = record(41, KeepsakeState::failed);
    failed.sentence = "lost";
    records.push_back(failed);
    Harness h;
    h.onDisk = tessavin::KeepsakeIndex(at(1000), records);
    // An empty session: what the section lists comes from the keeper's index, not from the rounds
    // of a snapshot.
    h.start(tessavin::SessionSnapshot{});

    std::vector<kit::UUID> visited;
    kit_harness::Stage stage(
        [&] {
            return kit::View(velmora::KeepsakeFootprintSection{
                h.controller, "2025-03-01", [&visited](const kit::UUID& id) { visited.push_back(id); }});
        },
        {600, 1600});
    EXPECT_TRUE(shows(*stage.host, "心海信物"));
    EXPECT_TRUE(shows(*stage.host, "30 件")) << "every shown ready keepsake, the unlisted one too";
    // The list holds number 40 and then 30 down to 2, which makes 1 + 29 = 30 rows, each with its
    // button.
    EXPECT_EQ(stage.host->findAll(kit::ViewQuery::byIdentifier("keepsakeGoSee")).size(), 30u);
    EXPECT_TRUE(shows(*stage.host, "正在漂来")) << "the newest, still drifting, comes first";
    // Rounds 10 to 19 are listed, so this can hold only because the query compares whole texts and
    // not parts of them.
    EXPECT_FALSE(shows(*stage.host, "round 1")) << "the oldest is the 31st shown keepsake: not listed";
    EXPECT_TRUE(shows(*stage.host, "round 2"));
    EXPECT_FALSE(shows(*stage.host, "lost"));
    EXPECT_TRUE(shows(*stage.host, "信物库"));
    EXPECT_TRUE(shows(*stage.host, "Tripo 现场生成"));
    EXPECT_TRUE(shows(*stage.host, "每做完一轮，海上就多一件信物。它们只留在这台电脑上。"));
    click(*stage.host, "keepsakeGoSee");
    // Thirty buttons share the identifier. The click lands on the first, which belongs to number
    // 40, the newest.
    EXPECT_EQ(visited, std::vector<kit::UUID>{uuid(40)});
    picture(stage, "footprints");

    // The same records with a null action: the rows stay, the buttons go.
    kit_harness::Stage quiet(
        [&] {
            return kit::View(velmora::KeepsakeFootprintSection{h.controller, "2025-03-01", nullptr});
        },
        {600, 1600});
    EXPECT_TRUE(quiet.host->findAll(kit::ViewQuery::byIdentifier("keepsakeGoSee")).empty());

    Harness none;
    // Neither counts as shown: record 1 was never submitted, unlike number 40 above, and the other
    // one failed.
    none.onDisk = tessavin::KeepsakeIndex(at(1000), {record(1), failed});
    none.start(tessavin::SessionSnapshot{});
    kit_harness::Stage empty(
        [&] {
            return kit::View(velmora::KeepsakeFootprintSection{none.controller, "2025-03-01", nullptr});
        },
        {600, 400});
    EXPECT_TRUE(texts(*empty.host).empty()) << "no shown keepsake: no section at all";
}

// The consent toggle reads and writes through the controller, also without a relay; only then does the
// note about the missing relay show.
TEST(KeepsakeSettingsSection, TheToggleAndTheRelayNote)
{
    kit_harness::Language language("zh_CN.UTF-8", velmora::L10n::catalog());
    const std::string note = "这个版本没有配置中继，信物都来自信物库。";
    // Both settings run the same steps; the note and the resulting mode are what differ.
    for (const bool relay : {true, false}) {
        SCOPED_TRACE(relay ? "relay" : "no relay");
        Harness h(relay);
        h.start(tessavin::SessionSnapshot{});
        kit_harness::Stage stage([&] { return kit::View(velmora::KeepsakeSettingsSection{h.controller}); },
                                 {520, 320});
        EXPECT_EQ(shows(*stage.host, note), !relay);
        EXPECT_EQ(stage.get(kit::ViewQuery::byRole(kit::Role::toggle)).value, "0");
        // Consent starts unset and reads as off, so one click turns it on.
        click(*stage.host, "keepsakesEnabled");
        h.settle();
        EXPECT_TRUE(h.controller->enabled.get());
        stage.host->invalidate();
        EXPECT_EQ(stage.get(kit::ViewQuery::byRole(kit::Role::toggle)).value, "1")
            << "the toggle reads the controller";
        // Consent alone is not enough for "live": without a relay the mode stays with the library,
        // and the reason is the missing configuration, not a missing consent.
        EXPECT_EQ(describe(h.syncs().back().mode), relay ? "live" : "library not-configured");
        picture(stage, relay ? "settings-relay" : "settings-no-relay");
    }
}

// The bay's floats: nothing without one; with floats on three days, the count and the earliest day.
TEST(EchoFootprintLine, TheFloatsOfTheBay)
{
    kit_harness::Language language("zh_CN.UTF-8", velmora::L10n::catalog());
    tessavin::SessionSnapshot snapshot;
    snapshot.dayKey = "2026-10-05";
    // The view is built from snapshot by reference, so the rounds assigned further down show up
    // once the host is invalidated.
    kit_harness::Stage stage([&] { return kit::View(velmora::EchoFootprintLine{snapshot}); }, {520, 60});
    EXPECT_TRUE(texts(*stage.host).empty());

    // round() stamps a fixed day on its records, so the day is replaced here.
    const auto finished = [](int n, const std::string& day, kit::Date at) {
        tessavin::WorkSessionRecord r = round(n, at);
        r.dayKey = day;
        return r;
    };
    // Four finished rounds on three days, two of them on the 3rd, give 4 floats with 10/02 as the
    // earliest. The fifth is unfinished and keeps round()'s day in 2025: it must affect neither
    // the count nor the earliest day.
    snapshot.workSessions = {finished(1, "2026-10-02", at(1e8)), finished(2, "2026-10-03", at(1e8 + 10)),
                             finished(3, "2026-10-03", at(1e8 + 20)), finished(4, "2026-10-05", at(1e8 + 30)),
                             round(5, std::nullopt)};
    stage.host->invalidate();
    EXPECT_TRUE(shows(*stage.host, "海湾里的浮子：4 枚 · 最早 10/02"));
    picture(stage, "echo-line");
}

// The texts follow the language.
TEST(KeepsakeReturningLines, TheTextsFollowTheLanguage)
{
    kit_harness::Language language("en_US.UTF-8", velmora::L10n::catalog());
    // No record is on disk here: a finished round, a relay and no answer yet are enough for the
    // offer.
    Harness h;
    const tessavin::SessionSnapshot snapshot = returning(1, at(1005));
    h.start(snapshot);
    kit_harness::Stage stage(
        [&] {
            return kit::View(velmora::KeepsakeReturningLines{h.controller, snapshot});
        },
        {420, 200});
    // The full list is compared, so a text left in another language would fail as well.
    EXPECT_EQ(texts(*stage.host),
              (std::vector<std::string>{
                  "Let Tripo make this round into a keepsake? Only the sentence you wrote is sent.",
                  "Turn on", "Not now"}));
    picture(stage, "returning-offer-en");
}

} // namespace
