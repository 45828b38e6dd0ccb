// The intent sheet over a real model: how it fills itself from what opened it, the step and minimum it
// fills in by itself, the task a title detaches, the confirm and its title, driven by real pointer and
// key events (and an input method's composition) through the desktop backend.
#include "velmora/sheets/RoundSheetFixture.hpp"

#include "kit/ui/Stack.hpp"
#include "velmora/sheets/IntentForm.hpp"
#include "velmora/sheets/IntentSheet.hpp"

#include <limits>

using namespace kit;
using namespace velmora;
using app_test::ModelFixture;
using kit_stage::QtStage;
using tessavin::SessionPhase;

namespace {

using sheets_test::backspaceKey;
using sheets_test::endKey;
using sheets_test::returnKey;
// Only the first modifier flag is set; clearField sends it together with the letter a to select
// all the text of a field.
const Modifiers command{true, false, false, false};

// Holds one model and, once show() has run, the stage that draws the sheet over it. Members are
// built in the order written, so the fixture exists before launch() makes the model, and they are
// destroyed in reverse, so the stage, whose view builder captures this object, goes first. Tests
// of the form alone skip show() and call filled(). The helpers that click, type or look things up
// go through the stage pointer, which is null until show() has been called.
struct IntentStage {
    ModelFixture fixture;
    std::shared_ptr<AppModel> model = fixture.launch();
    std::unique_ptr<QtStage> stage;

    // Edits the engine directly and calls changed() once at the end, after the optional toggle, so
    // that a done task is announced in its final state. The returned id lets a test name the task
    // later.
    kit::UUID addTask(const std::string& title, bool done = false)
    {
        model->mutableEngine().addTask(title, fixture.clock->now());
        // The id is read off the last task in the snapshot, which relies on a new task being
        // appended at the end of the list.
        const kit::UUID id = model->mutableEngine().snapshot().tasks.back().id;
        if (done)
            model->mutableEngine().toggleTask(id, fixture.clock->now());
        model->changed();
        return id;
    }
    void makeImportant(const kit::UUID& id)
    {
        model->mutableEngine().setImportantTask(id);
        model->changed();
    }
    // A round that ended: the record keeps its intention, minimum and first step.
    void finishRound(const std::string& title, const std::string& minimum, const std::string& first,
                     std::optional<kit::UUID> task)
    {
        // The round is started and ended through the model itself, so the sheet later reads a
        // record made in the ordinary way. The task is optional; without one the round carries
        // only its texts.
        model->start(title, minimum, first, 25, task);
        model->endDay();
        // The review flag is cleared after the day ends, so a test goes on to the intent sheet
        // with no review marked as showing.
        model->showReview = false;
        // A failed ASSERT in a helper returns from the helper only; the calling test runs on and
        // will probably report further failures.
        ASSERT_EQ(model->snapshot.get().phase, SessionPhase::ended);
    }
    // Hands the preset to the model first and builds the stage afterwards, so the sheet finds the
    // task, minutes and carried step in place the first time it is made. It may be called again in
    // the same test, and each call replaces the stage.
    void show(std::optional<kit::UUID> task = std::nullopt, std::optional<double> minutes = std::nullopt,
              std::optional<std::string> firstStep = std::nullopt)
    {
        model->openIntention(task, minutes, std::move(firstStep));
        ASSERT_TRUE(model->showIntent.get());
        // make_unique would build the new stage before the assignment destroyed the old one, and
        // for a moment two would exist. The explicit reset keeps them apart.
        stage.reset(); // one desktop application at a time
        stage = std::make_unique<QtStage>(
            [this] {
                // Once showIntent is false the builder gives an empty view, so closing takes the
                // sheet out of the tree, as tests that look at the flag afterwards expect.
                if (!model->showIntent.get())
                    return View(kit::EmptyView());
                // The dismiss closure does nothing but lower showIntent, so whatever else is reset
                // on closing is not the stage's doing. The last argument always answers 860, the
                // height of the stage.
                return View(IntentSheet{model, [this] { model->showIntent = false; }, fixture.clock,
                                        [] { return std::optional<double>(860); }});
            },
            Size{554, 860}, DazirTheme::ink());
        // Ties the host to the model's change signal, so that edits a test makes directly on the
        // model reach the drawn sheet as well as those made by clicks.
        stage->host().invalidateOn(model->willChange);
        stage->settle();
    }
    // A picker's choice, or the text of the field a titled field holds.
    std::string value(const std::string& id) { return sheets_test::fieldValue(stage->host(), id); }
    bool shows(const std::string& id)
    {
        // Settles before looking, because many callers expect an identifier to be gone; without it
        // a view from before the last event could still be found.
        stage->settle();
        return stage->host().find(ViewQuery::byIdentifier(id)).has_value();
    }
    bool enabled(const std::string& id) { return stage->byId(id).enabled; }
    // Puts the caret at the end of a field.
    void focusEnd(const std::string& id)
    {
        stage->input->click(sheets_test::field(stage->host(), id).frame.center());
        // The click leaves the caret wherever the middle of the field falls in the text; the End
        // key moves it behind the last character, so typeInto appends.
        stage->input->key(endKey);
    }
    void typeInto(const std::string& id, const std::string& text)
    {
        focusEnd(id);
        stage->input->type(text);
    }
    // Clicks to give the field the keyboard, selects its whole text and deletes the selection with
    // one backspace. It works for any length of text, blanks included.
    void clearField(const std::string& id)
    {
        stage->input->click(sheets_test::field(stage->host(), id).frame.center());
        stage->input->key(0, "a", command);
        stage->input->key(backspaceKey);
    }
    // Builds the form from the model with no sheet involved. Whatever openIntention was last given
    // is still in effect, so call that first to test a preset.
    IntentForm filled() { return IntentForm::filled(*model); }
};

// The cases fix an order of precedence for the title: a requested task that is still open, then a
// carried step that is not empty, then the first open task. A carried step that comes without a
// task selects none, although open tasks exist. The minutes are those asked for, otherwise 40.
TEST(IntentSheet, FillsItselfFromWhatOpenedIt)
{
    const auto zh = sheets_test::language("zh");
    // Optional fields tell "not given" from "given but empty": the last case carries an empty
    // step, which must act as if there were none and leave the title to the first open task.
    struct Case {
        std::string name;
        // What opens the sheet: the task by its title, the minutes, the carried step.
        std::optional<std::string> requested;
        std::optional<double> minutes;
        std::optional<std::string> carried;
        std::string title;
        std::optional<std::string> selected; // the selected task by its title
        std::string firstAction;
        double expectedMinutes;
    };
    // Tasks: "回邮件" (important, done), "写周报" and "整理发票" open, "交房租" done.
    const std::vector<Case> cases = {
        {"no preset: the first open task", std::nullopt, std::nullopt, std::nullopt, "写周报", "写周报", "",
         40},
        {"a requested open task", "整理发票", 25.0, std::nullopt, "整理发票", "整理发票", "", 25},
        {"a requested done task", "交房租", std::nullopt, std::nullopt, "写周报", "写周报", "", 40},
        {"a carried step alone", std::nullopt, std::nullopt, "打开草稿", "打开草稿", std::nullopt, "打开草稿",
         40},
        {"a carried step with a task", "整理发票", std::nullopt, "打开草稿", "整理发票", "整理发票",
         "打开草稿", 40},
        {"an empty carried step", std::nullopt, 5.0, "", "写周报", "写周报", "", 5},
    };
    for (const auto& c : cases) {
        // Each case gets a model of its own, so neither tasks nor the preset of one case can reach
        // the next.
        IntentStage s;
        // The important task is already done, so it must be passed over. With no preset the title
        // is then 写周报, the first open task, and not 回邮件.
        s.makeImportant(s.addTask("回邮件", true));
        std::map<std::string, kit::UUID> ids;
        for (const std::string title : {"写周报", "整理发票"})
            ids[title] = s.addTask(title);
        ids["交房租"] = s.addTask("交房租", true);
        // The ids are looked up by title with at(), which throws on a title missing from the map,
        // so a misspelt case fails loudly instead of running without a task.
        s.model->openIntention(c.requested ? std::optional(ids.at(*c.requested)) : std::nullopt, c.minutes,
                               c.carried);
        const IntentForm form = s.filled();
        EXPECT_EQ(form.title, c.title) << c.name;
        EXPECT_EQ(form.selectedTaskID, c.selected ? std::optional(ids.at(*c.selected)) : std::nullopt)
            << c.name;
        EXPECT_EQ(form.firstAction, c.firstAction) << c.name;
        EXPECT_EQ(form.minutes, c.expectedMinutes) << c.name;
        EXPECT_FALSE(form.showDetails) << c.name;
    }
}

// With only a step carried in, the same text serves as title and as first step. While the details
// are folded the step is shown by the bookmark line; unfolding swaps that line for the editable
// field, and the two are never expected together.
TEST(IntentSheet, ACarriedStepShowsAsTheTitleAndTheBookmarkAndTheTitleTakesTheKeys)
{
    const auto zh = sheets_test::language("zh");
    IntentStage s;
    s.addTask("写周报");
    s.show(std::nullopt, std::nullopt, "打开草稿");
    EXPECT_EQ(s.value("intentTitle"), "打开草稿");
    ASSERT_TRUE(s.shows("intentBookmark")) << "folded details show the first step";
    EXPECT_EQ(s.stage->byId("intentBookmark").text, "打开草稿");
    EXPECT_FALSE(s.shows("intentFirstAction"));
    // The shortcut for continuing needs an earlier intention in the record, and this model has
    // only a task.
    EXPECT_FALSE(s.shows("continueLastStep")) << "no intention in the record yet";
    sheets_test::picture(s.stage->host(), "intent-carried-step-zh");

    // The title field has the keyboard: typing goes straight into it.
    s.stage->input->key(endKey);
    // No click comes before this, so the mark can only arrive if the sheet gave the title the
    // keyboard when it opened. The End key above makes it land after the text.
    s.stage->input->type("!");
    EXPECT_EQ(s.value("intentTitle"), "打开草稿!");

    // Unfolding shows the fields with the step; the bookmark line goes.
    s.stage->click("intentDetails");
    EXPECT_TRUE(s.shows("intentFirstAction"));
    EXPECT_FALSE(s.shows("intentBookmark"));
    EXPECT_EQ(s.value("intentFirstAction"), "打开草稿");
    sheets_test::picture(s.stage->host(), "intent-unfolded-zh");
}

// A length that has a segment selects it; one that has none leaves the picker's value empty while
// the confirm still names the length. The second half changes the default to 12 minutes and
// expects a segment to be added for it.
TEST(IntentSheet, SegmentsFollowTheDefaultAndTryChipsSelectNone)
{
    const auto zh = sheets_test::language("zh");
    {
        // The inner block destroys this stage before the second one further down is shown, since
        // only one desktop application may exist at a time.
        IntentStage s;
        s.show(std::nullopt, 25.0);
        EXPECT_EQ(s.value("sessionDuration"), "25 分钟");
        EXPECT_TRUE(s.stage->host().find(ViewQuery::byText("40 分钟")));
        // 12 minutes is absent here because the default is still 40; the same text must appear
        // once the default has been changed below.
        EXPECT_FALSE(s.stage->host().find(ViewQuery::byText("12 分钟")));
        EXPECT_EQ(s.stage->byId("confirmStart").text, "开始这 25 分钟  →");
        // The try chips: 1 and 3 minutes are no segment.
        s.stage->click("tryDuration1");
        EXPECT_EQ(s.value("sessionDuration"), "");
        EXPECT_EQ(s.stage->byId("confirmStart").text, "开始这 1 分钟  →");
        s.stage->click("tryDuration3");
        EXPECT_EQ(s.value("sessionDuration"), "");
        EXPECT_EQ(s.stage->byId("confirmStart").text, "开始这 3 分钟  →");
        // After a try chip an ordinary segment can be chosen again. The segment is found by its
        // text, and the click goes to the centre of its frame.
        s.stage->input->click(s.stage->host().find(ViewQuery::byText("15 分钟"))->frame.center());
        EXPECT_EQ(s.value("sessionDuration"), "15 分钟");
    }
    IntentStage s;
    // 12 is not among the segments checked above, so it shows whether the default is added and put
    // in its place by size rather than at an end.
    s.model->mutableEngine().setDurations(12, 5);
    s.model->changed();
    s.show();
    EXPECT_EQ(s.value("sessionDuration"), "12 分钟");
    // Collects the left edge of each segment from the shortest length to the longest; if the edges
    // rise, the order on screen is the order of the lengths.
    std::vector<double> xs;
    for (const std::string m : {"5", "12", "15", "25", "40"}) {
        const auto segment = s.stage->host().find(ViewQuery::byText(m + " 分钟"));
        ASSERT_TRUE(segment) << m;
        xs.push_back(segment->frame.x);
    }
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end())) << "5, 12, 15, 25, 40 in order";
}

TEST(IntentSheet, TheConfirmCountsWholeMinutesWhateverLengthOpenedIt)
{
    const auto zh = sheets_test::language("zh");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Fractions are cut off, not rounded: 25.9 gives 25 and 1.5 gives 1. Not-a-number, an infinity
    // and 1e300, which is far beyond any integer type, all read as 0, since converting such values
    // to an integer directly would be undefined.
    const std::vector<std::pair<double, std::string>> cases = {
        {25, "开始这 25 分钟  →"},   {25.9, "开始这 25 分钟  →"},
        {1.5, "开始这 1 分钟  →"},   {nan, "开始这 0 分钟  →"},
        {1e300, "开始这 0 分钟  →"}, {-std::numeric_limits<double>::infinity(), "开始这 0 分钟  →"},
    };
    for (const auto& [minutes, title] : cases)
        EXPECT_EQ(IntentForm::confirmTitle(minutes), title) << minutes;
    // A length handed in from outside (a link, a companion) that is no number still reads as one.
    IntentStage s;
    // The same value goes through openIntention and the drawn sheet, so the whole path from preset
    // to button text is covered, not just the static function.
    s.show(std::nullopt, nan);
    EXPECT_EQ(s.stage->byId("confirmStart").text, "开始这 0 分钟  →");
}

// Works on the form alone and follows where each text came from. A step or minimum that was filled
// in may be taken back when the title moves away from the recorded intention; one that was typed
// or altered may not. automaticStep remembers the proposal, so the form can tell the two apart.
TEST(IntentSheet, AProposedStepFollowsTheTitleWhileATypedOneStays)
{
    const auto zh = sheets_test::language("zh");
    IntentStage s;
    s.finishRound("写方案", "三段", "打开文档", std::nullopt);
    IntentForm form = s.filled();
    EXPECT_EQ(form.title, "") << "no open task: the title stays empty";

    // A title that continues the record's intention proposes its step; another title takes it back.
    form.changeTitle("写方案", *s.model);
    EXPECT_EQ(form.firstAction, "打开文档");
    form.changeTitle("写方案 ", *s.model);
    EXPECT_EQ(form.firstAction, "打开文档") << "trimmed, the title is the same";
    form.changeTitle("读书", *s.model);
    EXPECT_EQ(form.firstAction, "");
    form.firstAction = "先泡茶";
    form.changeTitle("写方案", *s.model);
    EXPECT_EQ(form.firstAction, "先泡茶") << "a typed step survives every title";
    // The proposal is still noted beside the typed step, even though it was not put into the
    // field.
    EXPECT_EQ(form.automaticStep, "打开文档");

    // "Continue from last time" fills the minimum; leaving the intention clears it for good.
    form.continueLastStep(*s.model);
    EXPECT_EQ(form.title, "写方案");
    EXPECT_EQ(form.minimum, "三段");
    // Continuing is an explicit request, so unlike a change of title it does replace the typed
    // step: 先泡茶 gives way to 打开文档.
    EXPECT_EQ(form.firstAction, "打开文档");
    EXPECT_FALSE(form.showDetails);
    form.changeTitle("写方案2", *s.model);
    // The minimum was still exactly what continuing had filled in, so it goes with the intention
    // it belonged to.
    EXPECT_EQ(form.minimum, "");
    form.changeTitle("写方案", *s.model);
    EXPECT_EQ(form.minimum, "") << "going back does not bring it back";
    form.continueLastStep(*s.model);
    // From here the minimum differs from the filled-in 三段 and counts as the user's own, so the
    // next title must leave it alone.
    form.minimum = "两段";
    form.changeTitle("别的事", *s.model);
    EXPECT_EQ(form.minimum, "两段") << "a minimum the user changed stays";
}

// The same rules as on the form, now through clicks and keys. The step and the minimum part ways
// here: the step comes back with the title, while the minimum, once cleared, stays empty.
TEST(IntentSheet, ContinueFromLastTimeThroughTheSheet)
{
    const auto zh = sheets_test::language("zh");
    IntentStage s;
    s.finishRound("写方案", "三段", "打开文档", std::nullopt);
    s.show();
    ASSERT_TRUE(s.shows("continueLastStep"));
    EXPECT_FALSE(s.enabled("confirmStart")) << "an empty title cannot start";
    s.stage->click("continueLastStep");
    EXPECT_EQ(s.value("intentTitle"), "写方案");
    EXPECT_TRUE(s.enabled("confirmStart"));
    s.stage->click("intentDetails");
    EXPECT_EQ(s.value("intentMinimum"), "三段");
    EXPECT_EQ(s.value("intentFirstAction"), "打开文档");
    // Typing the title away clears the filled-in minimum; typing it back does not restore it.
    s.typeInto("intentTitle", "稿");
    // The title now reads 写方案稿, which is another intention, so both filled-in texts are withdrawn.
    EXPECT_EQ(s.value("intentMinimum"), "");
    EXPECT_EQ(s.value("intentFirstAction"), "");
    // One backspace removes the single added character and restores the recorded title exactly.
    s.stage->input->key(backspaceKey);
    EXPECT_EQ(s.value("intentTitle"), "写方案");
    EXPECT_EQ(s.value("intentMinimum"), "");
    EXPECT_EQ(s.value("intentFirstAction"), "打开文档") << "the proposed step follows the title";
    sheets_test::picture(s.stage->host(), "intent-continued-zh");
}

// A selected task holds only while the trimmed title still matches it. The first half checks this
// on the form; the second picks the task from the drawn menu and follows its id into the round
// that starts.
TEST(IntentSheet, AMenuTaskDetachesForGoodOnceTheTitleNamesAnotherThing)
{
    const auto zh = sheets_test::language("zh");
    IntentStage s;
    s.addTask("写周报");
    const kit::UUID invoice = s.addTask("整理发票");
    s.addTask("交房租", true);
    IntentForm form = s.filled();
    form.changeTitle("整理发票", *s.model);
    // The title is set before the task, so the two already agree when the task is selected.
    form.changeTask(invoice, *s.model);
    form.changeTitle("整理发票  ", *s.model);
    EXPECT_EQ(form.selectedTaskID, invoice) << "spaces at the end keep the task";
    form.changeTitle("整理发票吧", *s.model);
    EXPECT_EQ(form.selectedTaskID, std::nullopt);
    form.changeTitle("整理发票", *s.model);
    EXPECT_EQ(form.selectedTaskID, std::nullopt) << "typing the old title back does not select it again";

    // Through the sheet: the menu lists the open tasks only, and a pick fills the title.
    s.show();
    ASSERT_TRUE(s.shows("intentTaskMenu"));
    s.stage->click("intentTaskMenu");
    EXPECT_TRUE(s.stage->host().find(ViewQuery::byText("整理发票")));
    EXPECT_FALSE(s.stage->host().find(ViewQuery::byText("交房租"))) << "done tasks are not offered";
    // A menu entry has no identifier used here, so it is found by its text while the menu is open.
    s.stage->input->click(s.stage->host().find(ViewQuery::byText("整理发票"))->frame.center());
    EXPECT_EQ(s.value("intentTitle"), "整理发票");
    s.stage->click("confirmStart");
    ASSERT_EQ(s.model->snapshot.get().phase, SessionPhase::working);
    // Comparing the id, not the title, shows that the round is tied to the task itself and does
    // not merely carry the same words.
    EXPECT_EQ(s.model->snapshot.get().workSessions.back().importantTaskID, std::optional(invoice));
}

// There is a task, but it is done; the menu depends on open tasks, not on the list being empty.
TEST(IntentSheet, NoOpenTaskNoMenu)
{
    const auto zh = sheets_test::language("zh");
    IntentStage s;
    s.addTask("交房租", true);
    s.show();
    EXPECT_FALSE(s.shows("intentTaskMenu"));
}

// Covers the title's way from blank to started. Only spaces must neither enable the button nor let
// Return through; real text must, and every text and the 15 minutes have to arrive in the running
// round.
TEST(IntentSheet, ABlankTitleCannotStartAndReturnStartsTheRound)
{
    const auto zh = sheets_test::language("zh");
    IntentStage s;
    s.show(std::nullopt, 15.0);
    s.stage->input->type("  ");
    EXPECT_FALSE(s.enabled("confirmStart"));
    s.stage->input->key(returnKey);
    EXPECT_TRUE(s.model->showIntent.get()) << "Return does nothing on a blank title";
    EXPECT_EQ(s.model->snapshot.get().phase, SessionPhase::idle);
    // The two spaces are removed first; otherwise they would stand in front of the composed title.
    s.clearField("intentTitle");

    // A Chinese title typed through an input method's composition.
    s.stage->input->compose("xie", 3);
    // The second argument equals the length of the composition in UTF-8 bytes: three letters for
    // xie, and three bytes for the one character 写. The commit then puts the final text in place
    // of the composition.
    s.stage->input->compose("写", 3);
    s.stage->input->commit("写周报");
    EXPECT_EQ(s.value("intentTitle"), "写周报");
    s.stage->click("intentDetails");
    s.typeInto("intentMinimum", "一页");
    s.typeInto("intentFirstAction", "列提纲");
    sheets_test::picture(s.stage->host(), "intent-filled-zh");
    // The keyboard is in the first step field at this point, so Return has to start the round from
    // there too, not only from the title.
    s.stage->input->key(returnKey);
    EXPECT_FALSE(s.model->showIntent.get()) << "the model closes the sheet when it starts the round";
    const auto& snapshot = s.model->snapshot.get();
    ASSERT_EQ(snapshot.phase, SessionPhase::working);
    EXPECT_EQ(snapshot.intention, "写周报");
    EXPECT_EQ(snapshot.minimum, "一页");
    EXPECT_EQ(snapshot.firstAction, "列提纲");
    EXPECT_EQ(snapshot.cycleWorkMinutes, std::optional<double>(15));
}

// The confirm button may be pressed while the model cannot start a round. The sheet must then stay
// with its title intact, and only closing it may drop the preset it was opened with.
TEST(IntentSheet, ARefusedStartLeavesTheSheetOpenAndCloseForgetsThePreset)
{
    const auto zh = sheets_test::language("zh");
    IntentStage s;
    const kit::UUID task = s.addTask("写周报");
    s.show(task, 25.0);
    s.model->start("别的事", "", "", 40, std::nullopt); // a round began by other means
    ASSERT_EQ(s.model->snapshot.get().phase, SessionPhase::working);
    // The flag is raised directly and not through openIntention, so no new preset is handed over
    // and the sheet goes on with the one it had.
    s.model->showIntent = true;
    s.stage->settle();
    s.stage->click("confirmStart");
    EXPECT_TRUE(s.model->showIntent.get()) << "no round may start now: the sheet stays";
    EXPECT_EQ(s.value("intentTitle"), "写周报");

    ViewQuery close = ViewQuery::byText("关闭");
    // The role narrows the search to the button, so that another view showing the same text is not
    // clicked instead.
    close.role = Role::button;
    s.stage->input->click(s.stage->host().find(close)->frame.center());
    EXPECT_FALSE(s.model->showIntent.get());
    // The stage's dismiss closure lowers only showIntent, so the task and minutes must have been
    // cleared by the sheet or the model.
    EXPECT_EQ(s.model->intentTaskID.get(), std::nullopt);
    EXPECT_EQ(s.model->intentMinutes.get(), std::nullopt);
}

// The task's title is the user's text and stays Chinese; only the sheet's own wording follows the
// language. With no length requested, the button names the default of 40 minutes.
TEST(IntentSheet, EnglishPicture)
{
    const auto en = sheets_test::language("en");
    IntentStage s;
    s.addTask("写周报");
    s.show();
    EXPECT_EQ(s.stage->byId("confirmStart").text, "Start these 40 minutes  →");
    EXPECT_TRUE(s.stage->host().find(ViewQuery::byText("A direction, for now.")));
    sheets_test::picture(s.stage->host(), "intent-en");
    s.stage->click("intentDetails");
    sheets_test::picture(s.stage->host(), "intent-unfolded-en");
}

} // namespace
