// The footprints sheet over a real model: the momentum card's bars, labels, hover texts and week facts,
// the last eight moments and five rounds, the life form driven by keys and clicks, the toast only after
// a save that kept the moment, and dates in the interface language rather than the system's.
#include "velmora/sheets/RoundSheetFixture.hpp"

#include "kit/ui/Stack.hpp"

#include "support/doubles/FaultyFileSystem.hpp"
#include "tessavin/store/SessionStore.hpp"
#include "velmora/sheets/DailyFootprintsSheet.hpp"

#include <algorithm>
#include <cerrno>
#include <limits>

using namespace kit;
using namespace velmora;
using app_test::ModelFixture;
using kit_stage::QtStage;
using tessavin::LifeEvent;

namespace {

using sheets_test::returnKey;

// A record of the fixture's day (1 March 2025, Berlin) with `moments` life moments and `rounds` rounds
// over the days before, written where the model will open it.
void writeRecord(ModelFixture& fixture, int moments, int rounds)
{
    // Offsets count back from today: entry i lies `count - i` days earlier, so the first is the
    // oldest and the last is yesterday. With nine moments, 片刻1 falls on 20 February and 片刻9 on 28
    // February; nothing is dated today. Tests that name dates or order depend on this.
    const auto calendar = app_test::testCalendar();
    const Date today = fixture.clock->now();
    tessavin::SessionSnapshot record(today, calendar);
    for (int i = 0; i < moments; ++i) {
        LifeEvent event;
        event.id = records_test::uuid(100 + std::uint64_t(i));
        // Every third moment is a milestone (i = 2, 5, 8) and the rest are exercise. A record of
        // three moments therefore ends with a milestone.
        event.kind = i % 3 == 2 ? LifeEvent::Kind::milestone : LifeEvent::Kind::exercise;
        event.title = "片刻" + std::to_string(i + 1);
        event.date = calendar.addingDays(i - moments, today);
        event.dayKey = tessavin::SessionSnapshot::key(event.date, calendar);
        record.lifeEvents.push_back(event);
    }
    for (int i = 0; i < rounds; ++i) {
        tessavin::WorkSessionRecord round;
        round.id = records_test::uuid(200 + std::uint64_t(i));
        round.intention = "第" + std::to_string(i + 1) + "轮";
        round.startedAt = calendar.addingDays(i - rounds, today);
        round.dayKey = tessavin::SessionSnapshot::key(round.startedAt, calendar);
        round.workSeconds = 2400;
        // Two independent cycles vary the rounds: even i gets an end and a finished rest, while i
        // % 3 picks the self-assessment. Six rounds in a row therefore cover the six combinations
        // once each: i = 0 is ended and unanswered, i = 1 open and achieved, i = 2 ended and not
        // achieved, and so on.
        if (i % 2 == 0) {
            round.endedAt = round.startedAt.addingTimeInterval(2400);
            round.restEndedAt = round.endedAt->addingTimeInterval(300);
        }
        // For i % 3 == 0 the field stays unset, which the sheet words as not answered. That is a
        // third state, distinct from false.
        if (i % 3 == 1)
            round.minimumAchieved = true;
        if (i % 3 == 2)
            round.minimumAchieved = false;
        record.workSessions.push_back(round);
    }
    // The store gets the fixture's clock and the same calendar that made the day keys, so the
    // saved record agrees with the day the model will believe it is.
    tessavin::SessionStore store(
        fixture.recordURL, [clock = fixture.clock] { return clock->now(); }, nullptr, calendar);
    store.save(record);
}

// Puts the sheet on a stage over a model that reads a prepared record. The builder and the close
// callback capture `this`, so the object must stay where it was constructed. Members are destroyed
// in reverse order: the stage goes first, while the model its builder reads still exists, and the
// fixture goes last.
struct FootprintsStage {
    ModelFixture fixture;
    std::shared_ptr<FaultyFileSystem> files = std::make_shared<FaultyFileSystem>();
    std::shared_ptr<AppModel> owner;
    std::shared_ptr<AppModel> model;
    int dismissals = 0;
    bool shown = true;
    std::unique_ptr<QtStage> stage;

    FootprintsStage(int moments, int rounds, bool readOnly = false)
    {
        // The record has to be on disk before any model launches, because the models find it when
        // they open the folder.
        writeRecord(fixture, moments, rounds);
        // A first model opened on the same folder makes the one under test read-only. It is kept
        // in `owner` so that it stays alive for the whole test.
        if (readOnly)
            owner = fixture.launch();
        auto environment = fixture.environment();
        // The model under test writes through the faulty file system, so a test can make one
        // chosen step of its saves fail through `files`.
        environment.writer.fileSystem = files;
        model = AppModel::make(environment);
        // Starts as true so that a test can see the close callback set it back to false.
        model->showFootprints = true;
        stage = std::make_unique<QtStage>(
            [this] {
                // Plays the part of the window that presents the sheet: once the callback has
                // cleared `shown`, the next build has no sheet in it.
                if (!shown)
                    return View(EmptyView());
                return View(DailyFootprintsSheet{model, [this] {
                                                     ++dismissals;
                                                     shown = false;
                                                     model->showFootprints = false;
                                                 }});
            },
            Size{654, 690}, DazirTheme::ink());
        // Rebuilds the view when the model announces a change; the callback's own `shown` is plain
        // state and announces nothing itself.
        stage->host().invalidateOn(model->willChange);
    }
    std::optional<ViewInfo> text(const std::string& t) { return sheets_test::shown(*stage, t); }
    ViewInfo button(const std::string& title)
    {
        // Throws instead of using an ASSERT macro, because those return without a value and so
        // need a void function. The exception ends the test with the missing title in its message.
        const auto found = sheets_test::shown(*stage, title, Role::button);
        if (!found)
            throw std::runtime_error("no button " + title);
        return *found;
    }
    ViewInfo field()
    {
        // Settles first so that the value and frame belong to the current state. The sheet must
        // still be on stage, since the result is dereferenced directly.
        stage->settle();
        return *stage->host().find(ViewQuery::byRole(Role::textField));
    }
    void typeIntoField(const std::string& text)
    {
        // The click gives the field focus. Nothing is cleared, so text already in the field stays
        // there and a test that wants it gone must delete it.
        stage->input->click(field().frame.center());
        stage->input->type(text);
        stage->settle();
    }
    // Scrolls the sheet's list down far enough to bring the lower sections into view.
    void scrollDown()
    {
        // The distance is far more than the 690-point height of the stage, so one turn of the
        // wheel is enough for the short lists used here.
        stage->input->wheel(stage->host().find(ViewQuery::byRole(Role::scrollView))->frame.center(), 0,
                            -2000);
        stage->settle();
    }
    std::vector<ViewInfo> bars()
    {
        stage->settle();
        std::vector<ViewInfo> found;
        // `rfind(prefix, 0) == 0` is a starts-with test; what follows the prefix is the bar's day
        // key.
        for (const auto& info : stage->host().inspect())
            if (info.identifier.rfind("momentumBar-", 0) == 0)
                found.push_back(info);
        // Sorted by position on screen, so callers can match bar i with day i without relying on
        // the order in which the host lists its views.
        std::sort(found.begin(), found.end(),
                  [](const auto& a, const auto& b) { return a.frame.x < b.frame.x; });
        return found;
    }
    bool toastShows()
    {
        // Polls and returns as soon as a toast exists, which suits tests that expect one. For a
        // toast that must not come, use toastAfterSettling, which waits its full time.
        return app_test::settle([&] { return model->toast.get().has_value(); });
    }
    // Lets any save and its answer run, then says whether a toast appeared.
    bool toastAfterSettling()
    {
        // Absence can only be judged after a wait: forty turns of at least 5 ms give background
        // work 200 ms or more, and each turn drains the main queue so that answers posted there
        // are handled.
        for (int i = 0; i < 40; ++i) {
            MainQueue::shared().drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return model->toast.get().has_value();
    }
};

TEST(DailyFootprintsSheet, BarsLabelsStatusesAndHelpTexts)
{
    const auto zh = sheets_test::language("zh");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Height runs linearly from 12 to 78 points: 0.5 gives 12 + 66 × 0.5 = 45, and 0.01 gives
    // 12.66. Activity outside 0 to 1 is clamped, so 3 gives 78 and -1 gives 12, and NaN counts as
    // no activity. The opacity has just two values here, 0.12 for no activity and 0.85 for any
    // positive amount.
    const std::vector<std::tuple<double, double, double>> bars = {
        {0, 12, 0.12},   {0.01, 12.66, 0.85}, {1, 78, 0.85}, {0.5, 45, 0.85},
        {nan, 12, 0.12}, {3, 78, 0.85},       {-1, 12, 0.12}};
    for (const auto& [activity, height, top] : bars) {
        EXPECT_NEAR(DailyFootprintsSheet::barHeight(activity), height, 1e-9) << activity;
        EXPECT_EQ(DailyFootprintsSheet::barTopOpacity(activity), top) << activity;
    }
    EXPECT_EQ(DailyFootprintsSheet::dayLabel("2025-03-09"), "09");
    EXPECT_EQ(DailyFootprintsSheet::dayLabel("2025-03-10"), "10");
    // A key shorter than two characters comes back whole.
    EXPECT_EQ(DailyFootprintsSheet::dayLabel("9"), "9");
    // Each of these characters takes three bytes in UTF-8, so a cut by bytes would split one and
    // leave invalid text.
    EXPECT_EQ(DailyFootprintsSheet::dayLabel("日期十日"), "十日") << "characters, not bytes";

    tessavin::WorkSessionRecord round;
    EXPECT_EQ(DailyFootprintsSheet::roundStatus(round), "未走完 · 自评：未答");
    // A finished rest is what makes the round complete; `endedAt` is still unset here. The instant
    // itself is arbitrary, as the status shows no time.
    round.restEndedAt = Date{10};
    round.minimumAchieved = true;
    EXPECT_EQ(DailyFootprintsSheet::roundStatus(round), "完成一轮 · 自评：做到了");
    round.minimumAchieved = false;
    EXPECT_EQ(DailyFootprintsSheet::roundStatus(round), "完成一轮 · 自评：还差一点");

    // The counts are all different, so two fields swapped in the text would show up. The 6 and the
    // activity of 0.5 do not appear in the expected text.
    tessavin::MomentumDay day{"2025-03-01", 0.5, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(DailyFootprintsSheet::dayHelp(day),
              "2025-03-01：完成 7 轮（自评做到 8），重要成果 1，小事 2，休息 3，运动 4，冥想 5");
}

TEST(DailyFootprintsSheet, ShowsTheLastEightMomentsAndFiveRoundsWithTheCard)
{
    const auto zh = sheets_test::language("zh");
    // One more than each list shows, so that the oldest entry of both has to drop out.
    FootprintsStage s(9, 6);
    ASSERT_TRUE(s.text("生活，慢慢留下痕迹。"));
    const auto& momentum = DailyFootprintsSheet::momentum(*s.model);
    // Stops the test here if the count is wrong, since the code below indexes days up to 13.
    ASSERT_EQ(momentum.days.size(), 14u);
    EXPECT_TRUE(s.text(std::to_string(momentum.activeDays) + " 天留下痕迹"));
    sheets_test::picture(s.stage->host(), "footprints-top-zh");

    // Fourteen bars, oldest at the left, standing on one baseline; the activity sets each height.
    const auto bars = s.bars();
    ASSERT_EQ(bars.size(), 14u);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        EXPECT_EQ(bars[i].identifier, "momentumBar-" + momentum.days[i].dayKey);
        EXPECT_NEAR(bars[i].frame.height, DailyFootprintsSheet::barHeight(momentum.days[i].activity), 0.5);
        EXPECT_NEAR(bars[i].frame.maxY(), bars[0].frame.maxY(), 0.5);
    }
    // Compares the first gap with the last, so a rounding error that built up across the row would
    // be noticed.
    EXPECT_NEAR(bars[1].frame.x - bars[0].frame.x, bars[13].frame.x - bars[12].frame.x, 0.5)
        << "equal shares";
    EXPECT_TRUE(s.text("01")) << "today's label is the key's last two characters";
    // Hovering a bar shows that day's counts.
    s.stage->input->move(bars[13].frame.center());
    s.stage->settle();
    EXPECT_EQ(s.stage->host().tooltipAt(bars[13].frame.center()),
              DailyFootprintsSheet::dayHelp(momentum.days[13]));

    // This week: the rounds of this week (Sunday 23 February onwards) ended before today.
    const auto week = s.model->snapshot.get().weekFacts(s.model->engine().calendar());
    const auto row = s.stage->host().find(ViewQuery::byText("本周"));
    ASSERT_TRUE(row);
    EXPECT_NE(row->text.find(std::to_string(week.rounds) + " " + "轮次"), std::string::npos) << row->text;

    s.scrollDown();
    EXPECT_FALSE(s.text("片刻1")) << "the first of nine is not listed";
    // Below any row's position, so the first comparison passes even for a row at the very top.
    double previous = -1;
    for (int i = 2; i <= 9; ++i) {
        const auto row = s.text("片刻" + std::to_string(i));
        ASSERT_TRUE(row) << i;
        EXPECT_GT(row->frame.y, previous) << "record order, the newest last";
        previous = row->frame.y;
    }
    EXPECT_TRUE(s.text("2025年2月28日")) << "the newest moment's date";
    EXPECT_FALSE(s.text("第1轮")) << "the first of six rounds is not listed";
    for (int i = 2; i <= 6; ++i)
        EXPECT_TRUE(s.text("第" + std::to_string(i) + "轮")) << i;
    // Round n was written with i = n - 1. Round 5 has i = 4: even, so it is ended, and 4 % 3 = 1,
    // so its minimum was achieved. Round 1, the sole round that was ended and unanswered, is not
    // listed.
    EXPECT_TRUE(s.text("未走完 · 自评：做到了"));     // round 2: open, minimum achieved
    EXPECT_TRUE(s.text("完成一轮 · 自评：还差一点")); // round 3
    EXPECT_TRUE(s.text("未走完 · 自评：未答"));       // round 4
    EXPECT_TRUE(s.text("完成一轮 · 自评：做到了"));   // round 5
    sheets_test::picture(s.stage->host(), "footprints-lists-zh");
}

TEST(DailyFootprintsSheet, AnEmptyRecordShowsTheCardAndTheFormOnly)
{
    const auto zh = sheets_test::language("zh");
    FootprintsStage s(0, 0);
    EXPECT_TRUE(s.text("0 天留下痕迹"));
    for (const auto& bar : s.bars()) {
        // With no activity a bar keeps its minimum height of 12 instead of vanishing.
        EXPECT_NEAR(bar.frame.height, 12, 0.5);
    }
    EXPECT_TRUE(s.text("留下一点生活"));
    // An empty list takes its heading away with it.
    EXPECT_FALSE(s.text("最近的生活片刻"));
    EXPECT_FALSE(s.text("已经走过的几小步"));
    sheets_test::picture(s.stage->host(), "footprints-empty-zh");
    // The click runs the stage's callback, which counts the call, so a sheet that reported its
    // closing twice would fail here.
    s.stage->input->click(s.button("回到海边").frame.center());
    EXPECT_EQ(s.dismissals, 1);
    EXPECT_FALSE(s.model->showFootprints);
}

TEST(DailyFootprintsSheet, TheFormKeepsATrimmedMomentAndToastsAfterTheSave)
{
    const auto zh = sheets_test::language("zh");
    FootprintsStage s(0, 0);
    EXPECT_FALSE(s.button("留下").enabled) << "nothing typed";

    // Only spaces: the button stays disabled and Return does nothing.
    s.typeIntoField("   ");
    EXPECT_FALSE(s.button("留下").enabled);
    // Return does not go through the button, so the rule against blank text has to hold on this
    // path as well.
    s.stage->input->key(returnKey);
    EXPECT_TRUE(s.model->snapshot.get().lifeEvents.empty());
    EXPECT_EQ(s.field().value, "   ") << "the field keeps its spaces";

    // The milestone kind: its button turns prominent and selected, and the placeholder changes.
    s.stage->input->click(s.button("重要时刻").frame.center());
    // `traits` is a bit set, so the selected bit is masked out and compared with zero.
    EXPECT_NE(s.button("重要时刻").traits & unsigned(AccessibilityTrait::selected), 0u);
    EXPECT_EQ(s.button("运动").traits & unsigned(AccessibilityTrait::selected), 0u);
    EXPECT_TRUE(s.text("一句话，记下这个时刻"));
    // Choosing a third kind also prepares the check below that the saved moment carries the kind
    // picked here.
    s.stage->input->click(s.button("冥想").frame.center());
    EXPECT_TRUE(s.text("例如：饭后走了十分钟"));

    // Chinese through the input method, framed by blanks; Return keeps it trimmed.
    s.stage->input->click(s.field().frame.center());
    s.stage->input->key(51); // delete the spaces typed before
    s.stage->input->key(51);
    s.stage->input->key(51);
    s.stage->input->type("  ");
    // The composed letters are provisional and the commit replaces them; the exact title expected
    // below would fail if any of them were left in the text.
    s.stage->input->compose("fanhou", 6);
    s.stage->input->commit("饭后走了十分钟");
    s.stage->input->type(" ");
    EXPECT_TRUE(s.button("留下").enabled);
    s.stage->input->key(returnKey);
    // Checked without waiting: the moment joins the in-memory snapshot while Return is handled.
    // The toast depends on the save, so it is polled for instead.
    ASSERT_EQ(s.model->snapshot.get().lifeEvents.size(), 1u);
    EXPECT_EQ(s.model->snapshot.get().lifeEvents[0].title, "饭后走了十分钟");
    EXPECT_EQ(s.model->snapshot.get().lifeEvents[0].kind, LifeEvent::Kind::meditation);
    EXPECT_EQ(s.field().value, "") << "the field empties";
    EXPECT_NE(s.button("冥想").traits & unsigned(AccessibilityTrait::selected), 0u) << "the kind stays";
    ASSERT_TRUE(s.toastShows());
    EXPECT_EQ(s.model->toast.get(), "这段生活已留下记录。");
    EXPECT_TRUE(s.text("最近的生活片刻"));
    EXPECT_TRUE(s.text("饭后走了十分钟"));

    // The button does the same as Return.
    s.typeIntoField("跑步");
    s.stage->input->click(s.button("留下").frame.center());
    ASSERT_EQ(s.model->snapshot.get().lifeEvents.size(), 2u);
    EXPECT_EQ(s.model->snapshot.get().lifeEvents[1].title, "跑步");
    sheets_test::picture(s.stage->host(), "footprints-saved-moment-zh");
}

TEST(DailyFootprintsSheet, NoToastWhenTheMomentWasNotKept)
{
    const auto zh = sheets_test::language("zh");
    {
        SCOPED_TRACE("read-only window");
        // The `true` launches an owner first, so this model can take the moment into its form but
        // has no right to save it.
        FootprintsStage s(0, 0, true);
        ASSERT_TRUE(s.model->recordReadOnly);
        s.typeIntoField("散步");
        s.stage->input->key(returnKey);
        EXPECT_FALSE(s.toastAfterSettling());
    }
    {
        SCOPED_TRACE("a write that fails before its bytes land");
        FootprintsStage s(0, 0);
        // Finishes any save left from the launch before the fault is armed, so that the failure
        // seen below belongs to the new moment.
        ASSERT_TRUE(app_test::drainSaves(*s.model) == std::nullopt);
        s.files->fail(FaultyFileSystem::Operation::writeTemporary, ENOSPC, -1);
        s.typeIntoField("散步");
        s.stage->input->key(returnKey);
        // Waits for the failure to be reported first; only then does a missing toast say anything
        // about the outcome of this save.
        EXPECT_TRUE(app_test::settle([&] { return s.model->storageError.get().has_value(); }));
        EXPECT_FALSE(s.toastAfterSettling());
        EXPECT_EQ(s.field().value, "") << "the form itself still empties; the model reports the failure";
    }
    {
        // The writer counts bytes that reached the disk as kept, even when the folder sync then fails:
        // the moment is in the record, so the confirmation is true.
        SCOPED_TRACE("a write that lands, then reports a failure");
        FootprintsStage s(0, 0);
        ASSERT_TRUE(app_test::drainSaves(*s.model) == std::nullopt);
        s.files->fail(FaultyFileSystem::Operation::syncFolder, EIO, -1);
        s.typeIntoField("散步");
        s.stage->input->key(returnKey);
        EXPECT_TRUE(s.toastShows());
        // The fault is lifted and the model released before the file is read back. With `model`
        // now null the builder has nothing to give the sheet, so the stage must not be settled
        // after this point.
        s.files->heal();
        s.model.reset();
        // A fresh store reads the record from disk, which proves that the moment reached the file
        // and not just the model's memory.
        tessavin::SessionStore store(
            s.fixture.recordURL, [clock = s.fixture.clock] { return clock->now(); }, nullptr,
            app_test::testCalendar());
        const auto kept = store.load();
        ASSERT_TRUE(kept);
        ASSERT_EQ(kept->lifeEvents.size(), 1u);
        EXPECT_EQ(kept->lifeEvents[0].title, "散步");
    }
}

TEST(DailyFootprintsSheet, DatesFollowTheInterfaceLanguageNotTheSystem)
{
    kit_harness::Language system("zh_CN.UTF-8", L10n::catalog());
    // Sets the app's own language against a Chinese system. It has to happen before the stage is
    // built, and the next line confirms that the preference wins.
    system.defaults->setString("appLanguage", "en");
    ASSERT_EQ(L10n::resolvedLanguage(), "en");
    // The third moment has i = 2, so it is dated yesterday and is a milestone. The first round is
    // ended and unanswered, which gives the status checked below.
    FootprintsStage s(3, 2);
    s.scrollDown();
    EXPECT_TRUE(s.text("Feb 28, 2025")) << "the newest moment in English";
    EXPECT_FALSE(s.text("2025年2月28日"));
    EXPECT_TRUE(s.text(L10n::catalog().at("重要时刻")));
    EXPECT_TRUE(s.text(L10n::text("完成一轮") + " · " + L10n::text("自评：未答")));
    sheets_test::picture(s.stage->host(), "footprints-lists-en");
}

} // namespace
