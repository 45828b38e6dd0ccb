// The restore row over a real model and real backup files: disabled while read-only or restoring, the
// list newest first with each readable file's time and the others said to be unreadable, the alert with
// and without a time, the choice cleared on every way out, and the model asked exactly once.
#include "velmora/sheets/RoundSheetFixture.hpp"

#include "tessavin/store/SessionStore.hpp"
#include "velmora/sheets/DataRecoveryButton.hpp"
#include "velmora/sheets/SheetDates.hpp"

#include <fstream>

using namespace kit;
using namespace velmora;
using app_test::ModelFixture;
using kit_stage::QtStage;

namespace {

using sheets_test::escapeKey;

// Stages the restore row over a model whose backup folder holds exactly the files a test names.
// Its builder and its subscription both capture `this`, so the object must not move. The stage and
// the subscription are declared after the model and are therefore destroyed before it.
struct RestoreStage {
    ModelFixture fixture;
    std::shared_ptr<AppModel> owner;
    std::shared_ptr<AppModel> model;
    int restoresAsked = 0;
    kit::Subscription restoring;
    std::unique_ptr<QtStage> stage;

    // `backups`: day keys whose files copy the record; `broken`: day keys whose files are not records.
    RestoreStage(const std::vector<std::string>& backups, const std::vector<std::string>& broken,
                 bool readOnly = false)
    {
        if (readOnly)
            owner = fixture.launch();
        model = fixture.launch();
        // The backups are copies of the record, so it must be fully written first. In the
        // read-only case it is the owner that writes, so the owner's saves are the ones to drain.
        EXPECT_EQ(app_test::drainSaves(*(owner ? owner : model)), std::nullopt);
        const auto folder = tessavin::SessionStore::snapshotsDirectory(fixture.recordURL);
        std::filesystem::create_directories(folder);
        // The first save of a day leaves a backup of its own, which would add an unexpected row to
        // the list.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            std::filesystem::remove(entry.path()); // only the backups this test names
        // The copies are identical, so the readable backups share one update time whatever day
        // their file name gives.
        for (const auto& day : backups)
            std::filesystem::copy_file(fixture.recordURL, folder / (day + ".json"));
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // anything lists the folder.
        for (const auto& day : broken)
            std::ofstream(folder / (day + ".json")) << "{ not a record";
        // Adds 1 for true and 0 for false, so it counts how often a restore began and ignores the
        // flag being cleared.
        restoring = model->isRestoringRecord.subscribe([this](const bool& on) { restoresAsked += on; });
        stage = std::make_unique<QtStage>(
            [this] {
                // The 420-point frame and 10 points of padding on each side fill the 440-point
                // window exactly.
                return View(DataRecoveryButton{model}).frame(420, 420, Alignment::bottom()).padding(10);
            },
            Size{440, 440}, DazirTheme::ink());
        stage->host().invalidateOn(model->willChange);
    }
    std::optional<ViewInfo> text(const std::string& t) { return sheets_test::shown(*stage, t); }
    bool listShown()
    {
        stage->settle();
        return !stage->host().popoverPresentations().empty();
    }
    void clickButton(const std::string& title)
    {
        // A failed ASSERT leaves this helper only; the test that called it is marked as failed but
        // goes on.
        const auto found = sheets_test::shown(*stage, title, Role::button);
        ASSERT_TRUE(found) << title;
        stage->input->click(found->frame.center());
        stage->settle();
    }
    // A listed backup's whole row: the button around its day key.
    std::optional<ViewInfo> row(const std::string& day)
    {
        // The day key is a text inside the row. The row itself is the button that encloses the
        // middle of that text and whose own text starts with the key, which rules out other
        // buttons around the same spot. A day that is not listed gives nullopt.
        const auto key = text(day);
        if (!key)
            return std::nullopt;
        for (const auto& button : stage->host().findAll(ViewQuery::byRole(Role::button)))
            if (button.frame.contains(key->frame.center()) && button.text.rfind(day, 0) == 0)
                return button;
        return std::nullopt;
    }
    void clickRow(const std::string& day)
    {
        const auto found = row(day);
        ASSERT_TRUE(found) << day;
        // Two points in from the right edge, to show that the row reacts over its full width and
        // not just on its words.
        stage->input->click({found->frame.maxX() - 2, found->frame.midY()}); // the space between texts
        stage->settle();
    }
    // The listed rows' texts, top to bottom.
    std::vector<std::string> rows(const std::vector<std::string>& days)
    {
        std::vector<std::pair<double, std::string>> found;
        for (const auto& day : days)
            if (const auto listed = row(day))
                found.emplace_back(listed->frame.y, listed->text);
        // Sorting by vertical position makes the result reflect the screen, whatever order the
        // caller named the days in. Days without a row are simply left out.
        std::sort(found.begin(), found.end());
        std::vector<std::string> texts;
        for (auto& [y, text] : found)
            texts.push_back(text);
        return texts;
    }
    std::string recordTime()
    {
        // The first listed snapshot speaks for the other readable ones, because they are copies of
        // one record. The result is empty when nothing is listed or when that first file cannot be
        // read, so tests using it need a readable newest backup.
        const auto listed = DataRecoveryButton::listedSnapshots(*model);
        return listed.empty() || !listed.front().lastUpdated
                   ? std::string()
                   : SheetDates::shortTime(*listed.front().lastUpdated, model->engine().calendar());
    }
};

TEST(DataRecoveryButton, ListsNewestFirstAndAsksBeforeRestoring)
{
    const auto zh = sheets_test::language("zh");
    // The unreadable day lies between the two readable ones, so a list that moved broken files to
    // either end would fail the order check.
    RestoreStage s({"2025-02-26", "2025-02-28"}, {"2025-02-27"});
    EXPECT_TRUE(s.stage->byId("restoreDailySnapshot").enabled);
    EXPECT_EQ(s.stage->byId("restoreDailySnapshot").text, "从某天的备份恢复…");
    s.stage->click("restoreDailySnapshot");
    ASSERT_TRUE(s.listShown());
    EXPECT_TRUE(s.text("每日备份"));
    EXPECT_TRUE(s.text("每天第一次保存时留一份，保留 14 天。"));
    EXPECT_FALSE(s.text("还没有每日备份。"));
    const std::string time = s.recordTime();
    // An empty time would make the row texts and the alert message below wrong in a confusing way,
    // so the test stops here.
    ASSERT_FALSE(time.empty());
    EXPECT_EQ(time.find("AM"), std::string::npos) << "a Chinese time: " << time;
    EXPECT_EQ(s.rows({"2025-02-26", "2025-02-27", "2025-02-28"}),
              (std::vector<std::string>{"2025-02-28 " + time, "2025-02-27 无法读取", "2025-02-26 " + time}))
        << "newest first; the unreadable file says so in place of a time";
    sheets_test::picture(s.stage->host(), "restore-list-zh");

    // Choosing closes the list before the alert opens.
    s.clickRow("2025-02-28");
    EXPECT_FALSE(s.listShown());
    ASSERT_TRUE(s.text("恢复到 2025-02-28 的记录？"));
    EXPECT_TRUE(s.text("恢复到 2025-02-28 当天第一次保存时的记录（" + time +
                       "）；之后的改动会被替换。恢复前的记录会先完整另存一份。"));
    sheets_test::picture(s.stage->host(), "restore-alert-zh");
    // Cancelling must leave the model alone: the counter stays at 0 because the restoring flag
    // never became true.
    s.clickButton("取消");
    EXPECT_FALSE(s.text("恢复到 2025-02-28 的记录？"));
    EXPECT_EQ(s.restoresAsked, 0);

    // Pressing again lists afresh with nothing pending; Escape is a way out too.
    s.stage->click("restoreDailySnapshot");
    ASSERT_TRUE(s.listShown());
    EXPECT_FALSE(s.text("恢复到 2025-02-28 的记录？"));
    s.clickRow("2025-02-27");
    ASSERT_TRUE(s.text("恢复到 2025-02-27 的记录？"));
    EXPECT_TRUE(s.text(
        "恢复到 2025-02-27 当天第一次保存时的记录；之后的改动会被替换。恢复前的记录会先完整另存一份。"))
        << "an unreadable backup's message has no time";
    s.stage->input->key(escapeKey);
    EXPECT_FALSE(s.text("恢复到 2025-02-27 的记录？"));
    EXPECT_EQ(s.restoresAsked, 0);

    // "恢复" asks the model once with the chosen backup and clears the choice.
    s.stage->click("restoreDailySnapshot");
    s.clickRow("2025-02-26");
    s.clickButton("恢复");
    EXPECT_FALSE(s.text("恢复到 2025-02-26 的记录？"));
    // One request as soon as the button is pressed. The same count is checked again after the
    // restore ends, so a late second request would be caught too.
    EXPECT_EQ(s.restoresAsked, 1);
    EXPECT_FALSE(s.stage->byId("restoreDailySnapshot").enabled) << "disabled while the model restores";
    ASSERT_TRUE(app_test::settle([&] { return !s.model->isRestoringRecord.get(); }));
    EXPECT_EQ(s.restoresAsked, 1);
    EXPECT_TRUE(s.stage->byId("restoreDailySnapshot").enabled);
    // The toast is polled for separately, since it need not be there at the moment the flag
    // clears.
    EXPECT_TRUE(app_test::settle([&] { return s.model->toast.get().has_value(); }));
    EXPECT_EQ(s.model->toast.get(), "已恢复到所选那天的记录；恢复前的记录已另存。");
}

TEST(DataRecoveryButton, NoBackupsYet)
{
    const auto zh = sheets_test::language("zh");
    // Naming no days still empties the folder, including the backup made by the launch itself, so
    // the list has nothing to show.
    RestoreStage s({}, {});
    s.stage->click("restoreDailySnapshot");
    ASSERT_TRUE(s.listShown());
    EXPECT_TRUE(s.text("每日备份"));
    EXPECT_TRUE(s.text("还没有每日备份。"));
    sheets_test::picture(s.stage->host(), "restore-list-empty-zh");
}

TEST(DataRecoveryButton, DisabledWhileReadOnlyOrRestoring)
{
    const auto zh = sheets_test::language("zh");
    {
        RestoreStage s({"2025-02-28"}, {}, true);
        ASSERT_TRUE(s.model->recordReadOnly);
        EXPECT_FALSE(s.stage->byId("restoreDailySnapshot").enabled);
        // The row is clicked even though it is disabled: looking disabled is not enough, the click
        // must have no effect.
        s.stage->click("restoreDailySnapshot");
        EXPECT_FALSE(s.listShown()) << "no popover from a disabled row";
    }
    {
        RestoreStage s({"2025-02-28"}, {});
        // Setting the flag directly holds the restoring state for as long as the test needs it,
        // with no real restore that could end midway.
        s.model->isRestoringRecord = true;
        EXPECT_FALSE(s.stage->byId("restoreDailySnapshot").enabled);
        s.stage->click("restoreDailySnapshot");
        EXPECT_FALSE(s.listShown());
        s.model->isRestoringRecord = false;
        EXPECT_TRUE(s.stage->byId("restoreDailySnapshot").enabled);
    }
}

TEST(DataRecoveryButton, EnglishTimesOnAChineseSystem)
{
    kit_harness::Language system("zh_CN.UTF-8", L10n::catalog());
    system.defaults->setString("appLanguage", "en");
    RestoreStage s({"2025-02-28"}, {"2025-02-27"});
    // English times carry AM or PM, and the fixture's clock gives a morning hour. The Chinese test
    // above relies on the same mark being absent.
    const std::string time = s.recordTime();
    EXPECT_NE(time.find("AM"), std::string::npos) << time;
    s.stage->click("restoreDailySnapshot");
    EXPECT_TRUE(s.text(L10n::text("每日备份")));
    EXPECT_EQ(s.rows({"2025-02-27", "2025-02-28"}),
              (std::vector<std::string>{"2025-02-28 " + time, "2025-02-27 Unreadable"}));
    sheets_test::picture(s.stage->host(), "restore-list-en");
    s.clickRow("2025-02-28");
    // The Chinese sentence is the lookup key, and `{0}` takes the day in the translated text.
    EXPECT_TRUE(s.text(L10n::format("恢复到 {0} 的记录？", "2025-02-28")));
    sheets_test::picture(s.stage->host(), "restore-alert-en");
}

} // namespace
