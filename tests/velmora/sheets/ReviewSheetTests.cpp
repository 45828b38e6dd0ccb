// The evening review over a real model: the facts line, the sheet's three heights, scales and choices
// driven by the pointer, Chinese typed through an input method, what a save keeps, a read-only save
// that leaves the form open, and closing without writing.
#include "velmora/sheets/RoundSheetFixture.hpp"

#include "kit/ui/Graphics.hpp"
#include "kit/ui/Stack.hpp"

#include "velmora/sheets/ReviewScale.hpp"
#include "velmora/sheets/ReviewSheet.hpp"
#include "velmora/sheets/WholeMinutes.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace kit;
using namespace velmora;
using app_test::ModelFixture;
using kit_stage::QtStage;

namespace {

using sheets_test::returnKey;

// Counts the times the world hears that a review was saved (the message bottle lights).
struct ReviewFeed : app_test::RecordingFeed {
    // Goes up once for each call, whatever date comes with it. A successful save must leave it at
    // 1 and a read-only one at 0.
    int savedReviews = 0;
    void reviewSaved(kit::Date) override { ++savedReviews; }
};

// Holds the model and a stage made anew by each show(). The shown flag belongs to the stage and
// decides whether the sheet is drawn, while dismissals counts how often the sheet asked to be
// closed; a save must change neither. Declaration order matters here too: the stage is destroyed
// before the model and the counters its closures use.
struct ReviewStage {
    ModelFixture fixture;
    std::shared_ptr<ReviewFeed> feed = std::make_shared<ReviewFeed>();
    std::shared_ptr<AppModel> owner; // holds the record when the sheet's model must be read-only
    std::shared_ptr<AppModel> model;
    int dismissals = 0;
    bool shown = false;
    std::unique_ptr<QtStage> stage;

    explicit ReviewStage(bool readOnly = false)
    {
        // The feed is put into the fixture before any launch, so that the model under test reports
        // to this counter.
        fixture.feed = feed;
        // Two models launched from one fixture share its record. The first keeps hold of it, so
        // the second, which the sheet uses, may only read. The owner has to stay alive for that to
        // last, hence the member.
        if (readOnly)
            owner = fixture.launch();
        model = fixture.launch();
    }
    // openReview comes first because it prepares the draft the sheet edits. Calling show() again
    // imitates a reopening: the old stage goes, and with it whatever the old sheet remembered,
    // such as being unfolded.
    void show()
    {
        model->openReview();
        shown = true;
        stage.reset();
        stage = std::make_unique<QtStage>(
            [this] {
                if (!shown)
                    return View(EmptyView());
                // All three steps run on a close by the sheet: the count for the test, the stage's
                // own flag that removes the view, and the model's flag.
                return View(ReviewSheet{model, [this] {
                                            ++dismissals;
                                            shown = false;
                                            model->showReview = false;
                                        }});
            },
            Size{560, 720}, DazirTheme::ink());
        stage->host().invalidateOn(model->willChange);
    }
    std::optional<ViewInfo> text(const std::string& t) { return sheets_test::shown(*stage, t); }
    void clickText(const std::string& t)
    {
        const auto found = text(t);
        // This returns from the helper only, so a missing text is reported here by name while the
        // test itself runs on.
        ASSERT_TRUE(found) << t;
        stage->input->click(found->frame.center());
        stage->settle();
    }
    std::vector<ViewInfo> all(Role role)
    {
        stage->settle();
        auto found = stage->host().findAll(ViewQuery::byRole(role));
        // Sorting by height on the page makes an index mean a position from top to bottom, so
        // all(Role::slider)[0] is the topmost scale. The stable sort leaves views at the same
        // height in the order they were found.
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& a, const auto& b) { return a.frame.y < b.frame.y; });
        return found;
    }
    // The sheet's height, read off where the stage's window (720 high) centres it: its title sits 32 points
    // below its top edge. The bottom button row must end inside the sheet too.
    double height(const std::string& title, const std::string& bottomButton)
    {
        // A sheet 560 high in the 720 window starts at (720 - 560) / 2 = 80, so its title sits at
        // 112. Read backwards, 112 - 32 = 80 and 720 - 2 * 80 = 560. The title must be on show,
        // since the result of the lookup is used directly.
        const double top = text(title)->frame.y - 32;
        const double height = 720 - 2 * top;
        // The same 32 points are kept free at the bottom, with half a point for rounding. For the
        // 560 sheet the button may reach down to 608.5.
        EXPECT_LE(text(bottomButton)->frame.maxY(), top + height - 32 + 0.5)
            << bottomButton << " below the sheet";
        return height;
    }
    // Turns the wheel over the form until the `index`th view of `role` shows whole inside it.
    ViewInfo scrolledTo(Role role, std::size_t index)
    {
        const auto form = stage->host().find(ViewQuery::byRole(Role::scrollView));
        // The sign is a first guess; which way the form moves for it is found out in the loop.
        double step = -60;
        // The limit keeps a view that can never fit from looping forever. After 40 turns the last
        // position is returned as it is, and the caller's click or check shows the failure.
        for (int turn = 0; turn < 40; ++turn) {
            const ViewInfo target = all(role).at(index);
            // Both edges must lie within the form; a view cut off by an edge could otherwise be
            // clicked at a point that is not visible.
            if (target.frame.y >= form->frame.y && target.frame.maxY() <= form->frame.maxY())
                return target;
            const bool contentMustGoDown = target.frame.y < form->frame.y;
            stage->input->wheel(form->frame.center(), 0, step);
            stage->settle();
            const double after = all(role).at(index).frame.y;
            // Compares the same view before and after the turn. Moves under half a point count as
            // none, which is also how the end of the scroll range shows itself.
            const bool wentDown = after > target.frame.y + 0.5, wentUp = after < target.frame.y - 0.5;
            if (contentMustGoDown ? !wentDown : !wentUp)
                step = -step; // this wheel turns the other way
        }
        return all(role).at(index);
    }
    // How many distinct places show this text (a text and the views around it count once).
    std::size_t count(const std::string& t, std::optional<Role> role = std::nullopt)
    {
        stage->settle();
        ViewQuery query = ViewQuery::byText(t);
        // With no role given, every view with the text is considered; with one, only those of that
        // kind.
        query.role = role;
        std::vector<Rect> frames;
        for (const auto& info : stage->host().findAll(query))
            if (std::none_of(frames.begin(), frames.end(), [&](const Rect& f) {
                    // Only the top left corners are compared, not the sizes, so a label and a
                    // wrapper starting at the same point count as one place.
                    return std::abs(f.x - info.frame.x) < 0.5 && std::abs(f.y - info.frame.y) < 0.5;
                }))
                frames.push_back(info.frame);
        return frames.size();
    }
    const tessavin::EveningReviewDraft& draft() { return model->reviewDraft.get(); }
    // Waits for the flag through a condition instead of reading it once, since a save need not be
    // finished when the click returns. A false result means it never came.
    bool saved()
    {
        return app_test::settle([&] { return model->reviewSaved.get(); });
    }
};

// Checks the plain functions behind the sheet with no stage at all: the wording of the facts, the
// rounding of seconds to minutes, the heights, and the conversion between a slider's position and
// a recorded value.
TEST(ReviewSheet, FactsLineMinutesAndHeights)
{
    const auto zh = sheets_test::language("zh");
    struct Case {
        int rounds;
        double seconds;
        int rests;
        std::string line;
    };
    // 5430 seconds are 90.5 minutes and 5370 are 89.5; both halves go up, giving 91 and 90.
    const std::vector<Case> cases = {
        {3, 5430, 2, "3 轮 · 91 分钟 · 完整休息 2 次"},
        {1, 5370, 1, "1 轮 · 90 分钟 · 完整休息 1 次"},
        {0, 0, 0, "0 轮 · 0 分钟 · 完整休息 0 次"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReviewSheet::factsLine({c.rounds, c.seconds, c.rests, false}), c.line);
    // Halves round away from zero, so 30 seconds make 1 and -30 make -1, while 29 make 0. Values
    // that are not finite, or too large for an integer such as 1e300, come out as 0.
    const std::vector<std::pair<double, long long>> minutes = {{29, 0},
                                                               {30, 1},
                                                               {89, 1},
                                                               {90, 2},
                                                               {5430, 91},
                                                               {5370, 90},
                                                               {-30, -1},
                                                               {1e300, 0},
                                                               {std::numeric_limits<double>::quiet_NaN(), 0},
                                                               {std::numeric_limits<double>::infinity(), 0}};
    for (const auto& [seconds, expected] : minutes)
        EXPECT_EQ(wholeMinutes(seconds), expected) << seconds;
    EXPECT_EQ(ReviewSheet::sheetHeight(false, false), 560);
    EXPECT_EQ(ReviewSheet::sheetHeight(false, true), 720);
    // With the first argument true the height is 380 whatever the second one says, so an unfolded
    // form shrinks as well.
    EXPECT_EQ(ReviewSheet::sheetHeight(true, true), 380);
    EXPECT_EQ(ReviewSheet::sheetHeight(true, false), 380);
    EXPECT_EQ(ReviewScale::sliderPosition(std::nullopt), 5);
    EXPECT_EQ(ReviewScale::sliderPosition(7), 7);
    // A recorded value is a whole number from the scale: 6.5 rounds up to 7 and -3 is held at 0.
    // Not-a-number falls back to 5, the same middle at which an unset slider rests.
    EXPECT_EQ(ReviewScale::recordedValue(6.5), 7);
    EXPECT_EQ(ReviewScale::recordedValue(-3), 0);
    EXPECT_EQ(ReviewScale::recordedValue(std::numeric_limits<double>::quiet_NaN()), 5);
}

// One long pass through the form: text, scales, choices, save, closing. The order matters, because
// later counts build on earlier answers: the number of buttons saying 不记录 depends on how many
// scales are set at that moment.
TEST(ReviewSheet, ScalesChoicesAndTextsAreSavedAsAnswered)
{
    const auto zh = sheets_test::language("zh");
    ReviewStage s;
    // The spaces around the step are there to show that the draft receives the trimmed text.
    s.model->mutableEngine().setNextStep("  先回信  ");
    s.model->changed();
    s.show();
    ASSERT_TRUE(s.text("这一天下来，你还好吗？"));
    EXPECT_TRUE(s.text("0 轮 · 0 分钟 · 完整休息 0 次"));
    EXPECT_EQ(s.draft().tomorrowFirstStep, "先回信")
        << "the tomorrow field starts from the trimmed next step";
    EXPECT_NEAR(s.height("这一天下来，你还好吗？", "今天不写了"), 560, 1);
    EXPECT_TRUE(s.all(Role::slider).empty()) << "folded at first";
    sheets_test::picture(s.stage->host(), "review-folded-zh");

    // Chinese through the input method into the first multi-line field; Return breaks the line there.
    const auto fields = s.all(Role::textField);
    // The first field is the note and the second is tomorrow's step, in their order from top to
    // bottom.
    ASSERT_EQ(fields.size(), 2u);
    s.stage->input->click(fields[0].frame.center());
    s.stage->input->compose("sanbu", 5);
    EXPECT_EQ(s.draft().note, "") << "a composition is not yet text";
    s.stage->input->commit("散步");
    s.stage->input->key(returnKey);
    s.stage->input->type("很好");
    EXPECT_EQ(s.draft().note, "散步\n很好");

    s.clickText("多写一点（可选）");
    EXPECT_NEAR(s.height("这一天下来，你还好吗？", "今天不写了"), 720, 1);
    auto sliders = s.all(Role::slider);
    ASSERT_EQ(sliders.size(), 4u);
    for (const auto& slider : sliders) {
        EXPECT_EQ(std::stod(slider.value), 5) << "an untouched scale rests in the middle";
        EXPECT_NEAR(slider.opacity, 0.55, 0.01) << "and is dimmed";
    }
    EXPECT_EQ(s.count("未评"), 4u);
    // Until a scale is set, "不记录" is only the first segment of each of the four choices.
    const std::size_t segments = s.count("不记录", Role::button);
    // Kept as a base for later checks: each set scale adds one more button with this text, so
    // three set scales make 7 and taking one away makes 6.
    EXPECT_EQ(segments, 4u);
    sheets_test::picture(s.stage->host(), "review-unfolded-zh");

    // The far right of the first slider records 10; the far left of the second records 0.
    s.stage->input->click({sliders[0].frame.maxX() - 1, sliders[0].frame.midY()});
    // One point inside the edge, so the click still hits the slider while its value is pushed to
    // the end of the scale.
    s.stage->input->click({sliders[1].frame.minX() + 1, sliders[1].frame.midY()});
    EXPECT_EQ(s.draft().rating, std::optional<std::int64_t>(10));
    EXPECT_EQ(s.draft().energy, std::optional<std::int64_t>(0));
    EXPECT_TRUE(s.text("10 / 10"));
    EXPECT_TRUE(s.text("0 / 10"));
    // The earlier list describes the sliders as they were when it was made, so they are fetched
    // again after the clicks.
    sliders = s.all(Role::slider);
    EXPECT_NEAR(sliders[0].opacity, 1, 0.01) << "a set scale brightens";
    // A drag comes to rest on a whole value.
    sliders[2] = s.scrolledTo(Role::slider, 2);
    // 63 percent of the width falls between two whole steps, so only a slider that snaps can agree
    // with the whole number in the draft. The check compares the two instead of demanding a
    // certain value.
    s.stage->input->drag({sliders[2].frame.minX() + 2, sliders[2].frame.midY()},
                         {sliders[2].frame.minX() + sliders[2].frame.width * 0.63, sliders[2].frame.midY()});
    ASSERT_TRUE(s.draft().senseOfControl);
    EXPECT_EQ(std::stod(s.all(Role::slider)[2].value), double(*s.draft().senseOfControl));
    EXPECT_EQ(s.count("不记录", Role::button), segments + 3) << "one beside each set scale";
    // "不记录" beside the first scale takes its value away again.
    s.scrolledTo(Role::slider, 0);
    // This query also finds the first segment of the four choices, which carry the same text.
    // After sorting from top to bottom, the first hit is the button beside the topmost scale.
    ViewQuery forget = ViewQuery::byText("不记录");
    forget.role = Role::button;
    auto forgets = s.stage->host().findAll(forget);
    std::stable_sort(forgets.begin(), forgets.end(),
                     [](const auto& a, const auto& b) { return a.frame.y < b.frame.y; });
    ASSERT_GE(forgets.size(), 3u);
    s.stage->input->click(forgets[0].frame.center());
    EXPECT_EQ(s.draft().rating, std::nullopt);
    // Unset are now the first scale, just cleared, and the fourth, never touched.
    EXPECT_EQ(s.count("未评"), 2u);
    EXPECT_EQ(s.count("不记录", Role::button), segments + 2);

    // Choices: the third segment is "否", the second "是", the first "不记录".
    ASSERT_EQ(s.all(Role::picker).size(), 4u);
    const auto segment = [&](const ViewInfo& picker, int index) {
        // Aims at the middle of one of three equal segments. On a picker 205 wide, index 0 falls
        // at about 34, index 1 at 102.5 and index 2 at about 171.
        s.stage->input->click(
            {picker.frame.x + picker.frame.width * (index * 2 + 1) / 6, picker.frame.midY()});
        s.stage->settle();
    };
    EXPECT_NEAR(s.scrolledTo(Role::picker, 0).frame.width, 205, 1);
    segment(s.scrolledTo(Role::picker, 0), 2);
    segment(s.scrolledTo(Role::picker, 1), 1);
    segment(s.scrolledTo(Role::picker, 2), 1);
    // The third choice is first answered with yes and then put back, which must leave it
    // unanswered and not turn it into a no.
    segment(s.scrolledTo(Role::picker, 2), 0);
    EXPECT_EQ(s.draft().importantThingDone, std::optional<bool>(false));
    EXPECT_EQ(s.draft().moved, std::optional<bool>(true));
    EXPECT_EQ(s.draft().rested, std::nullopt);
    EXPECT_EQ(s.draft().lostControl, std::nullopt);
    EXPECT_EQ(s.all(Role::picker)[0].value, "否");

    s.clickText("留下这一刻");
    // Nothing below makes sense without a finished save, so the test stops here if it did not
    // come.
    ASSERT_TRUE(s.saved());
    EXPECT_EQ(s.feed->savedReviews, 1);
    ASSERT_TRUE(s.text("今天，已经在这里了。"));
    EXPECT_TRUE(s.text("明天打开时，第一行就是这一步。"));
    EXPECT_TRUE(s.text("今日回顾已保存"));
    EXPECT_TRUE(s.text("先回信"));
    EXPECT_FALSE(s.text("留下这一刻"));
    EXPECT_NEAR(s.height("今天，已经在这里了。", "回到海边"), 380, 1);
    EXPECT_EQ(s.dismissals, 0) << "the sheet stays open after saving";
    sheets_test::picture(s.stage->host(), "review-saved-zh");

    const auto& reviews = s.model->snapshot.get().eveningReviews;
    ASSERT_EQ(reviews.size(), 1u);
    EXPECT_EQ(reviews[0].dayKey, s.model->snapshot.get().dayKey);
    // The first scale had been 10 before it was taken back. An absent value is stored, not the 5
    // at which the slider rests.
    EXPECT_EQ(reviews[0].rating, std::nullopt);
    // Zero is a real answer and must not be mistaken for a missing one.
    EXPECT_EQ(reviews[0].energy, std::optional<std::int64_t>(0));
    EXPECT_EQ(reviews[0].importantThingDone, std::optional<bool>(false));
    EXPECT_EQ(reviews[0].moved, std::optional<bool>(true));
    EXPECT_EQ(reviews[0].rested, std::nullopt);
    EXPECT_EQ(reviews[0].note, "散步\n很好");
    EXPECT_EQ(reviews[0].tomorrowFirstStep, "先回信");

    s.clickText("回到海边");
    EXPECT_EQ(s.dismissals, 1);
}

// Nothing is answered except a step made of blanks. The draft keeps what was typed, but the saved
// review must hold an empty step, and the closing page must then show its other text without the
// part about tomorrow.
TEST(ReviewSheet, BlankAnswersSaveAsAbsentAndABlankStepIsNoStep)
{
    const auto zh = sheets_test::language("zh");
    ReviewStage s;
    s.show();
    const auto fields = s.all(Role::textField);
    ASSERT_EQ(fields.size(), 2u);
    s.stage->input->click(fields[1].frame.center());
    s.stage->input->type("   ");
    // The plain Return is tested on the note field above; here the option modifier goes with it,
    // and the line break must arrive in the draft just the same.
    s.stage->input->key(returnKey, {}, Modifiers{.option = true});
    EXPECT_EQ(s.draft().tomorrowFirstStep, "   \n") << "Alt+Return breaks the line";
    s.clickText("留下这一刻");
    ASSERT_TRUE(s.saved());
    EXPECT_TRUE(s.text("不必给今天一个完美的结尾。"));
    EXPECT_FALSE(s.text("明天，从这里开始"));
    const auto& review = s.model->snapshot.get().eveningReviews.at(0);
    EXPECT_EQ(review.tomorrowFirstStep, "");
    EXPECT_EQ(review.rating, std::nullopt);
    EXPECT_EQ(review.lostControl, std::nullopt);
    EXPECT_EQ(review.note, "");
}

// A model that may not write must not pretend to have saved: the flag stays down, the feed hears
// nothing, and the form keeps the answer. Giving up through the other button still works.
TEST(ReviewSheet, AReadOnlySaveLeavesTheForm)
{
    const auto zh = sheets_test::language("zh");
    ReviewStage s(true);
    // Confirms that the second launch really is read-only; with an ordinary model the checks below
    // would test the wrong thing.
    ASSERT_TRUE(s.model->recordReadOnly);
    s.show();
    s.clickText("多写一点（可选）");
    ASSERT_EQ(s.all(Role::slider).size(), 4u);
    const auto last = s.scrolledTo(Role::slider, 3);
    s.stage->input->click({last.frame.maxX() - 1, last.frame.midY()});
    s.clickText("留下这一刻");
    for (int i = 0; i < 20; ++i) { // a read-only save answers at once; let any queued job run
        // Gives anything still waiting on the main queue twenty chances over about 100
        // milliseconds, so a late success would be caught before the flag is checked.
        MainQueue::shared().drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(s.model->reviewSaved);
    EXPECT_TRUE(s.text("留下这一刻")) << "the form stays with what was typed";
    // The last scale was set to 10 before the attempt, so this shows that the answer outlived it.
    EXPECT_TRUE(s.text("10 / 10"));
    EXPECT_EQ(s.feed->savedReviews, 0) << "the world is not told";

    s.clickText("今天不写了");
    EXPECT_EQ(s.dismissals, 1);
}

// Text typed into the draft must vanish on closing, neither written to the record nor offered
// again. The second show() calls openReview once more, which is where the draft starts over.
TEST(ReviewSheet, ClosingWithoutSavingKeepsTheRecordAndReopeningStartsFromIt)
{
    const auto zh = sheets_test::language("zh");
    ReviewStage s;
    s.show();
    const auto fields = s.all(Role::textField);
    s.stage->input->click(fields[0].frame.center());
    s.stage->input->type("draft");
    ViewQuery close = ViewQuery::byText("关闭");
    close.role = Role::button;
    s.stage->input->click(s.stage->host().find(close)->frame.center());
    EXPECT_EQ(s.dismissals, 1);
    EXPECT_TRUE(s.model->snapshot.get().eveningReviews.empty());
    s.show();
    EXPECT_EQ(s.draft().note, "") << "opening again starts from the saved review or an empty draft";
    EXPECT_TRUE(s.all(Role::slider).empty()) << "folded again";
}

// The expected texts go through the same translation functions as the sheet. The comparison with
// the Chinese original makes sure that a translation exists, as the other checks could also pass
// on untranslated text.
TEST(ReviewSheet, EnglishPictures)
{
    const auto en = sheets_test::language("en");
    ReviewStage s;
    s.model->mutableEngine().setNextStep("Reply to the letter");
    s.model->changed();
    s.show();
    EXPECT_TRUE(s.text(L10n::text("这一天下来，你还好吗？")));
    EXPECT_NE(L10n::text("这一天下来，你还好吗？"), "这一天下来，你还好吗？");
    EXPECT_TRUE(s.text(L10n::format("{0} 轮 · {1} 分钟 · 完整休息 {2} 次", 0, 0, 0)));
    sheets_test::picture(s.stage->host(), "review-folded-en");
    s.clickText(L10n::text("多写一点（可选）"));
    EXPECT_TRUE(s.text(L10n::text("是")));
    sheets_test::picture(s.stage->host(), "review-unfolded-en");
    s.clickText(L10n::text("留下这一刻"));
    ASSERT_TRUE(s.saved());
    sheets_test::picture(s.stage->host(), "review-saved-en");
}

} // namespace

// Unfolded, the form is taller than its place and scrolls; it does so without a bar, which would lie
// over the right edge of its fields.
TEST(ReviewSheet, TheUnfoldedFormScrollsWithoutABarOverItsFields)
{
    const auto zh = sheets_test::language("zh");
    ReviewStage s;
    s.show();
    s.clickText("多写一点（可选）");
    const auto field = s.stage->host().find(ViewQuery::byRole(Role::textField));
    ASSERT_TRUE(field);
    // Drawn at scale 1, so one pixel is one point and the layout positions below can be used as
    // pixel coordinates.
    const auto image = kit::Graphics::render(s.stage->host(), 1, DazirTheme::ink());
    ASSERT_TRUE(image);
    // The bar's column (3 points wide, 2 in from the form's right edge) against a column just left of it.
    const double formRight = 560 - 32;
    const auto brightness = [&](double x, double y) {
        const kit::Color c = image->pixelAt(x, y);
        return (c.red + c.green + c.blue) / 3;
    };
    int barRows = 0;
    for (double y = 100; y < 640; y += 1) {
        // A bar 3 wide and 2 in from 528 would cover 523 to 526, so the first sample, at 524.5,
        // falls in its middle and the second, at 518.5, lies left of it. The comparison adds 1 for
        // each row where the first is clearly brighter. Brightness is the mean of the three
        // colours, and the margin of 0.08 passes over faint differences.
        barRows += brightness(formRight - 3.5, y) > brightness(formRight - 9.5, y) + 0.08;
    }
    // Of the 540 rows looked at, a few may differ for other reasons, such as the edge of a field;
    // a real bar would show over a long run of them.
    EXPECT_LT(barRows, 10) << "rows where a scroll bar shows at the form's right edge";
}
