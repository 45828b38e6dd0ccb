// The rest activity chooser and the rest start sheet over a real model, driven by real pointer and key
// events through the desktop backend.
#include "velmora/sheets/RoundSheetFixture.hpp"

#include "velmora/sheets/RecoveryChooser.hpp"
#include "velmora/sheets/RecoveryStartSheet.hpp"

using namespace kit;
using namespace velmora;
using app_test::ModelFixture;
using kit_stage::QtStage;

namespace {

using sheets_test::returnKey;

// Traits are bit flags in one number, so the selected bit is masked out; a chip may carry other
// traits at the same time.
bool isSelected(const ViewInfo& chip)
{
    return chip.traits & unsigned(AccessibilityTrait::selected);
}

// Allows half a point on each side for rounding in the layout. With an outer left edge at 0, an
// inner edge at -0.4 still counts as inside and one at -0.6 does not.
bool inside(const Rect& inner, const Rect& outer)
{
    return inner.x >= outer.x - 0.5 && inner.y >= outer.y - 0.5 &&
           inner.x + inner.width <= outer.x + outer.width + 0.5 &&
           inner.y + inner.height <= outer.y + outer.height + 0.5;
}

// The arrangement the chooser shows. Both stay in the tree; the one not on show is laid out around an
// empty frame at its natural size, outside the chooser's bounds when it does not fit.
std::string arrangement(kit::ViewHost& host)
{
    // Frames are only worth comparing after a layout pass, so the host is brought up to date
    // first.
    host.update();
    const auto chooser = host.find(ViewQuery::byIdentifier("recoveryChooser"));
    // The row is tried before the grid, so it is the answer whenever its frame fits inside the
    // chooser.
    for (const std::string id : {"recoveryChooserRow", "recoveryChooserGrid"}) {
        const auto found = host.find(ViewQuery::byIdentifier(id));
        if (chooser && found && inside(found->frame, chooser->frame))
            return id;
    }
    // Reached when the chooser is missing or neither arrangement lies within it; a test comparing
    // against a name then fails.
    return "";
}

// A chip of the arrangement on show.
ViewInfo shownChip(kit::ViewHost& host, const std::string& id)
{
    // Both arrangements hold chips with the same identifiers, so a plain lookup could return the
    // hidden copy. All copies are fetched and the one lying within the visible container is taken.
    const auto container = host.find(ViewQuery::byIdentifier(arrangement(host)));
    for (const auto& chip : host.findAll(ViewQuery::byIdentifier("recovery-" + id)))
        if (container && inside(chip.frame, container->frame))
            return chip;
    // Throwing ends the test with a message naming the chip, instead of letting it go on with a
    // frame that does not exist.
    throw std::runtime_error("no chip " + id + " on show");
}

// Takes the first view found for each id, whichever arrangement it belongs to, so it tells what is
// selected, not what is visible. The result is in the order of choices(), not in the order of
// clicks.
std::vector<std::string> selectedChips(kit::ViewHost& host)
{
    std::vector<std::string> chosen;
    for (const auto& choice : RecoveryChooser::choices()) {
        host.update();
        const auto chip = host.find(ViewQuery::byIdentifier("recovery-" + choice.id));
        if (chip && isSelected(*chip))
            chosen.push_back(choice.id);
    }
    return chosen;
}

// Selection and guidance treat an unknown id differently: no chip is marked, yet the guidance
// falls back to the text for quiet. Walk with a capital letter counts as unknown, so ids are
// compared exactly.
TEST(RecoveryChooser, SelectionAndGuidanceFollowTheIdExactly)
{
    const auto zh = sheets_test::language("zh");
    struct Case {
        std::string stored;
        std::vector<std::string> selected;
        std::string guidance;
    };
    const std::vector<Case> cases = {
        {"walk", {"walk"}, "离开椅子，走几步。让身体先于思绪换个地方。"},
        {"water", {"water"}, "慢慢喝一点水，松开肩膀。现在不需要做更多。"},
        {"lookAway", {"lookAway"}, "把视线从屏幕移开。看看窗外，看看远一点的地方。"},
        {"breathe", {"breathe"}, "按自己的节奏自然呼吸。跟不上动画也没关系。"},
        {"quiet", {"quiet"}, "什么也不安排。就让这一小段时间，安静地过去。"},
        {"Walk", {}, "什么也不安排。就让这一小段时间，安静地过去。"}, // letter case counts
        {"swim", {}, "什么也不安排。就让这一小段时间，安静地过去。"},
        {"", {}, "什么也不安排。就让这一小段时间，安静地过去。"},
    };
    for (const auto& c : cases) {
        // A fresh string for each case, held by a shared pointer that the view builder also owns,
        // so it lives as long as the stage that reads it.
        auto selection = std::make_shared<std::string>(c.stored);
        kit_harness::Stage stage(
            [selection] { return RecoveryChooser{Binding<std::string>::box(selection)}; }, {700, 120});
        EXPECT_EQ(selectedChips(*stage.host), c.selected) << c.stored;
        EXPECT_EQ(recoveryDescription(c.stored), c.guidance) << c.stored;
    }
}

TEST(RecoveryChooser, AClickWritesOnlyTheBindingAndANarrowContainerFallsBackToTwoColumns)
{
    const auto zh = sheets_test::language("zh");
    auto selection = std::make_shared<std::string>("walk");
    // Declared before both stages and therefore destroyed after them, which the setter needs
    // because it holds this counter by reference.
    int writes = 0;
    // A binding made of its own getter and setter, so every write can be counted; the boxed
    // binding in the test above would show only the final value.
    Binding<std::string> counted{[selection] { return *selection; },
                                 [selection, &writes](std::string id) {
                                     ++writes;
                                     *selection = std::move(id);
                                 }};
    QtStage stage(
        [counted] { return View(RecoveryChooser{counted}).frame(640, 200, Alignment::topLeading()); },
        {700, 240}, DazirTheme::ink());

    stage.click("recovery-quiet");
    EXPECT_EQ(*selection, "quiet");
    stage.click("recovery-quiet"); // the chosen chip again: the same value is written again
    // Clicking the chosen chip neither clears the selection nor skips the write, so two clicks
    // make two writes.
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(*selection, "quiet");
    EXPECT_EQ(selectedChips(stage.host()), std::vector<std::string>{"quiet"});
    EXPECT_EQ(arrangement(stage.host()), "recoveryChooserRow");
    const auto walk = stage.byId("recovery-walk");
    EXPECT_NEAR(stage.byId("recovery-quiet").frame.y, walk.frame.y, 1) << "wide enough: one row";
    sheets_test::picture(stage.host(), "chooser-row-zh");

    // A headless host of the same tree: one desktop application at a time.
    kit_harness::Stage narrow(
        [counted] { return View(RecoveryChooser{counted}).frame(260, 200, Alignment::topLeading()); },
        {300, 240});
    // The row no longer fits in 260 points, so this host must show the grid. It draws from the
    // same binding as the first stage, so the selection starts out as quiet.
    narrow.host->update();
    EXPECT_EQ(arrangement(*narrow.host), "recoveryChooserGrid");
    const auto narrowWalk = shownChip(*narrow.host, "walk");
    const auto water = shownChip(*narrow.host, "water");
    const auto lookAway = shownChip(*narrow.host, "lookAway");
    const auto quiet = shownChip(*narrow.host, "quiet");
    EXPECT_NEAR(water.frame.y, narrowWalk.frame.y, 1) << "walk and water share the first row";
    // The one point taken off is tolerance for rounding; the chip still has to begin below the row
    // above it.
    EXPECT_GT(lookAway.frame.y, narrowWalk.frame.y + narrowWalk.frame.height - 1);
    // Five chips in two columns make three rows: walk and water, lookAway and breathe, then quiet
    // by itself.
    EXPECT_GT(quiet.frame.y, lookAway.frame.y + lookAway.frame.height - 1) << "quiet alone in the third row";
    EXPECT_NEAR(quiet.frame.x, narrowWalk.frame.x, 1) << "at the leading side";
    EXPECT_GT(water.frame.x, narrowWalk.frame.x + narrowWalk.frame.width) << "two columns";
    sheets_test::picture(*narrow.host, "chooser-grid-zh");
    // A pointer press on a grid chip reaches it, not the row kept out of sight.
    for (const std::string id : {"walk", "water", "lookAway", "breathe"}) {
        // The chip is looked up again on each pass, since the press before it changed the
        // selection. Quiet is not in the list: the binding already holds it from the clicks above,
        // so a press on it would prove nothing.
        const Point centre = shownChip(*narrow.host, id).frame.center();
        narrow.host->pointerPressed(centre);
        narrow.host->pointerReleased(centre);
        EXPECT_EQ(*selection, id);
    }
}

// Labels are translated and ids are not, which keeps a stored id valid when the language changes.
TEST(RecoveryChooser, EnglishLabelsComeFromTheTableWhileIdsStay)
{
    const auto en = sheets_test::language("en");
    const auto choices = RecoveryChooser::choices();
    // An ASSERT, because the lines below index the list and must not run if it is shorter.
    ASSERT_EQ(choices.size(), 5u);
    EXPECT_EQ(choices[0].id, "walk");
    EXPECT_EQ(choices[0].label, "Take a walk");
    EXPECT_EQ(choices[4].systemImage, "water.waves");
    // The Chinese text is the key of its own translation, so the expected English is taken from
    // the catalog instead of being written out a second time.
    EXPECT_EQ(recoveryDescription("swim"),
              L10n::catalog().at("什么也不安排。就让这一小段时间，安静地过去。"));
}

// Opens the sheet as soon as it is constructed. Its builder does not look at showRecovery, unlike
// the intent stage, so the sheet stays in the tree after being closed, and tests judge closing by
// the flag. The counter rises only when the sheet calls its dismiss closure, which tells a close
// made by the sheet from one made by the model.
struct RestSheetStage {
    ModelFixture fixture;
    std::shared_ptr<AppModel> model = fixture.launch();
    int dismissals = 0;
    std::unique_ptr<QtStage> stage;

    RestSheetStage()
    {
        // Set before the stage is built, so the model already counts the sheet as open when it is
        // first drawn.
        model->showRecovery = true;
        stage = std::make_unique<QtStage>(
            [this] {
                return View(RecoveryStartSheet{model, [this] {
                                                   ++dismissals;
                                                   model->showRecovery = false;
                                               }});
            },
            Size{530, 600}, DazirTheme::ink());
        // Passes the model's changes on to the host, so a test that sets a property directly sees
        // the sheet follow.
        stage->host().invalidateOn(model->willChange);
    }
    std::string confirmTitle() { return stage->byId("confirmRecovery").text; }
};

// Checks what a new model offers before anything is touched: walk is the stored activity and the
// rest lasts five minutes. The picker and the button must name the same length.
TEST(RecoveryStartSheet, OpensOnTheStoredActivityAndFiveMinutes)
{
    const auto zh = sheets_test::language("zh");
    RestSheetStage s;
    EXPECT_EQ(selectedChips(s.stage->host()), std::vector<std::string>{"walk"});
    EXPECT_EQ(s.stage->byId("recoveryGuidance").text, "离开椅子，走几步。让身体先于思绪换个地方。");
    EXPECT_EQ(s.stage->byId("recoveryDuration").value, "5 分钟");
    EXPECT_EQ(s.confirmTitle(), "休息 5 分钟");
    EXPECT_TRUE(s.stage->byId("confirmRecovery").enabled);
    sheets_test::picture(s.stage->host(), "rest-start-zh");
}

// The choice reaches the model at the click, before the sheet is closed, so closing has nothing
// left to save and nothing to undo.
TEST(RecoveryStartSheet, ChoosingQuietChangesTheGuidanceAndOutlivesTheSheet)
{
    const auto zh = sheets_test::language("zh");
    RestSheetStage s;
    s.stage->click("recovery-quiet");
    EXPECT_EQ(s.stage->byId("recoveryGuidance").text, "什么也不安排。就让这一小段时间，安静地过去。");
    EXPECT_EQ(s.model->recoveryChoice.get(), "quiet");
    ViewQuery close = ViewQuery::byText("关闭");
    close.role = Role::button;
    const auto closeButton = s.stage->host().find(close);
    // Stops here if the button is missing, because the next line reads its frame.
    ASSERT_TRUE(closeButton);
    s.stage->input->click(closeButton->frame.center());
    EXPECT_EQ(s.dismissals, 1);
    EXPECT_FALSE(s.model->showRecovery);
    EXPECT_EQ(s.model->snapshot.get().phase, tessavin::SessionPhase::idle) << "closing starts nothing";
    EXPECT_EQ(s.model->recoveryChoice.get(), "quiet") << "the choice is the model's, not the sheet's";
}

// The chosen length shows in the button first, then Return confirms without any field having been
// clicked.
TEST(RecoveryStartSheet, FifteenAndReturnStartTheRestAndCloseTheSheet)
{
    const auto zh = sheets_test::language("zh");
    RestSheetStage s;
    ViewQuery fifteen = ViewQuery::byText("15 分钟");
    const auto segment = s.stage->host().find(fifteen);
    ASSERT_TRUE(segment);
    s.stage->input->click(segment->frame.center());
    EXPECT_EQ(s.confirmTitle(), "休息 15 分钟");
    s.stage->input->key(returnKey);
    EXPECT_EQ(s.model->snapshot.get().phase, tessavin::SessionPhase::resting);
    EXPECT_FALSE(s.model->showRecovery) << "the model closes the sheet when the rest begins";
    // The flag went down although the closure never ran, so it was the model that closed the
    // sheet.
    EXPECT_EQ(s.dismissals, 0);
}

// An id with no chip must not upset the sheet: nothing is marked and the guidance for quiet
// appears. The second half presses the confirm during a round and expects the phase and the flag
// to stay as they were.
TEST(RecoveryStartSheet, AnUnknownActivityStillStartsAndARefusedStartLeavesTheSheetOpen)
{
    const auto zh = sheets_test::language("zh");
    RestSheetStage s;
    s.model->recoveryChoice = std::string("swim");
    // The activity was set from outside the sheet, so the pending update has to be worked off
    // before the chips are read.
    s.stage->settle();
    EXPECT_TRUE(selectedChips(s.stage->host()).empty());
    EXPECT_EQ(s.stage->byId("recoveryGuidance").text, "什么也不安排。就让这一小段时间，安静地过去。");

    // While a round runs no standalone rest may begin: the confirm changes nothing, the sheet stays.
    s.model->start("读书", "", "", 40, std::nullopt);
    ASSERT_EQ(s.model->snapshot.get().phase, tessavin::SessionPhase::working);
    // Raised again after the round has started, so that the check at the end cannot be confused
    // with a flag lowered by that start.
    s.model->showRecovery = true;
    s.stage->click("confirmRecovery");
    EXPECT_EQ(s.model->snapshot.get().phase, tessavin::SessionPhase::working);
    EXPECT_TRUE(s.model->showRecovery);
}

// Checks the English length in the picker and the button, then takes a second picture after
// another activity is chosen, because the guidance text changes with it.
TEST(RecoveryStartSheet, EnglishPicture)
{
    const auto en = sheets_test::language("en");
    RestSheetStage s;
    EXPECT_EQ(s.confirmTitle(), "Rest 5 min");
    EXPECT_EQ(s.stage->byId("recoveryDuration").value, "5 min");
    sheets_test::picture(s.stage->host(), "rest-start-en");
    s.stage->click("recovery-breathe");
    sheets_test::picture(s.stage->host(), "rest-start-breathe-en");
}

} // namespace
