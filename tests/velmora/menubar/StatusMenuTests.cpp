/*
 * Checks the menu that StatusMenu::populate builds from the model's state, both as outline text
 * and as the quick tiles it returns. A test sets the model or the context, fills the menu, then
 * finds rows by title or shortcut and performs them. The menu is a picture of the moment it was
 * filled, so a later change shows only after another fill. Actions the menu hands to its
 * surroundings end up as names in one list, while those of the model are checked on the model
 * itself. Titles are compared as shown, so the language has to be set before filling.
 */
#include "kit/ui/LayoutFact.hpp"
#include "velmora/l10n/AppLocalization.hpp"
#include "velmora/menubar/MenuBarTestSupport.hpp"
#include "velmora/menubar/StatusMenu.hpp"

using menubar_test::drain;
using menubar_test::showPhase;
using tessavin::SessionPhase;
using namespace velmora;

namespace {

// The real model and the menu as one opening fills it.
struct MenuFill {
    // The model is launched from the fixture and the actions take the model, so these members must
    // keep this order.
    app_test::ModelFixture fixture;
    std::shared_ptr<AppModel> model = fixture.launch();
    std::vector<std::string> calls;
    StatusMenuActions actions{
        {model, [this] { calls.push_back("acknowledge"); }, [this] { calls.push_back("reveal"); }, {}}};
    StatusMenu::Context context;
    kit::MenuModel menu;
    std::vector<StatusQuickTile> tiles;

    MenuFill()
    {
        // Any jobs already waiting on the main queue run before a test reads or changes the model.
        drain();
        // The context points at a member, and the callbacks below capture this object, so a copied
        // or moved MenuFill would still refer to the old one.
        context.actions = &actions;
        context.wallClock = fixture.clock;
        context.uptimeClock = fixture.clock;
        // Only the tile's id is recorded; selecting a tile here does not run its action.
        context.selectTile = [this](const StatusQuickTile& tile) { calls.push_back("tile " + tile.id); };
        context.showAbout = [this] { calls.push_back("about"); };
        context.showGiftCard = [this] { calls.push_back("gift"); };
        context.openCollection = [this] { calls.push_back("collection"); };
        context.requestQuit = [this] { calls.push_back("quit"); };
    }
    // Fills the same menu again on each call. The new rows replace the old ones, so references
    // taken from an earlier fill must not be used afterwards.
    std::string fill()
    {
        tiles = StatusMenu::populate(menu, model, context);
        return menu.outline();
    }
    std::vector<std::string> tileTitles() const
    {
        std::vector<std::string> titles;
        for (const auto& tile : tiles) {
            titles.push_back(tile.title);
        }
        return titles;
    }
    // Throws with the title when the row is missing, so a test fails by name instead of following
    // a null pointer. The search reaches into submenus as well, which is how the language rows are
    // found.
    const kit::MenuModel::Item& row(const std::string& title)
    {
        const auto* found = menu.find(title);
        if (!found) {
            throw std::runtime_error("no row " + title);
        }
        return *found;
    }
};

TEST(StatusMenu, IdleInChineseReadsFromTheTop)
{
    const auto zh = menubar_test::language("zh");
    MenuFill fill;
    // In the outline a # marks a heading, --- a separator, two spaces a submenu row, ✓ a checked
    // row and [view] a row that draws its own content. Shortcuts stand in angle brackets.
    EXPECT_EQ(fill.fill(), "# 此刻 · 无需匆忙\n"
                           "此刻的操作 [view]\n"
                           "全部操作\n"
                           "  开始一轮… <Ctrl+Return>\n"
                           "  开始短休息 · 5 分钟\n"
                           "  开始长休息 · 15 分钟\n"
                           "  选择休息时长…\n"
                           "(hidden) 开始一轮… <Ctrl+Return>\n"
                           "---\n"
                           "# 海与记录\n"
                           "回到海洋\n"
                           "心海藏品\n"
                           "生活足迹…\n"
                           "今日回顾\n"
                           "实验室\n"
                           "---\n"
                           "# 偏好\n"
                           "设置… <Ctrl+,>\n"
                           "海浪声\n"
                           "语言 / Language\n"
                           "  ✓ 跟随系统\n"
                           "  简体中文\n"
                           "  English\n"
                           "---\n"
                           "一份礼物\n"
                           "关于Sorelle\n"
                           "退出Sorelle <Ctrl+Q>\n");
    EXPECT_EQ(fill.tileTitles(),
              (std::vector<std::string>{"开始", "休息 5 分钟", "休息 15 分钟", "自选时长"}));
    const auto& tileRow = fill.row("此刻的操作");
    ASSERT_TRUE(tileRow.view);
    EXPECT_EQ(tileRow.view->size.width, 344);
    EXPECT_EQ(tileRow.view->size.height, 78);
    // The start row in the submenu has the same shortcut, so the hidden flag checked below proves
    // that the lookup returned the top-level copy.
    const auto* start = fill.menu.itemForKey("\r");
    ASSERT_TRUE(start);
    EXPECT_TRUE(start->hidden) << "Ctrl+Return answers from the top level, unseen";
}

// A row whose view the program does not have is left out, never shown to open nothing.
TEST(StatusMenu, RowsWithoutAViewStayOut)
{
    const auto zh = menubar_test::language("zh");
    MenuFill fill;
    // An empty callback removes its row. The lab has no callback in this context and is switched
    // by a flag instead.
    fill.context.openCollection = nullptr;
    fill.context.showGiftCard = nullptr;
    fill.context.labAvailable = false;
    const std::string outline = fill.fill();
    for (const char* absent : {"心海藏品", "一份礼物", "实验室"}) {
        EXPECT_EQ(outline.find(absent), std::string::npos) << absent;
    }
    // Guards the checks above: an empty outline would also lack the three titles.
    EXPECT_NE(outline.find("生活足迹…"), std::string::npos);
}

TEST(StatusMenu, TilesAndFullListPerPhase)
{
    const auto zh = menubar_test::language("zh");
    struct Row {
        const char* name;
        SessionPhase phase;
        std::optional<SessionPhase> previous;
        std::vector<std::string> tiles;
        std::vector<std::string> list;
        const char* firstHue; // the first tile's hue, by name
    };
    // The previous phase matters when paused: after a rest the second tile ends the rest, after a
    // round it wraps the round up. The tiles carry short titles and the full list the longer ones,
    // in the same order.
    const Row rows[] = {
        {"working",
         SessionPhase::working,
         std::nullopt,
         {"暂停", "收尾", "重新安顿"},
         {"暂停这一轮", "收尾并休息…", "重新安顿"},
         "sand"},
        {"resting",
         SessionPhase::resting,
         std::nullopt,
         {"暂停", "结束休息"},
         {"暂停休息", "提前结束休息"},
         "sand"},
        {"paused rest",
         SessionPhase::paused,
         SessionPhase::resting,
         {"继续", "结束休息"},
         {"继续休息", "提前结束休息"},
         "sky"},
        {"paused round",
         SessionPhase::paused,
         SessionPhase::working,
         {"继续", "收尾"},
         {"继续这一轮", "收尾并休息…"},
         "sea"},
        {"resetting",
         SessionPhase::resetting,
         SessionPhase::working,
         {"回到原来的事", "今天到这里"},
         {"回到原来的事", "今天到这里"},
         "sea"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh model for each row keeps one phase from leaking into the next.
        MenuFill fill;
        showPhase(*fill.model, row.phase, row.previous);
        fill.fill();
        EXPECT_EQ(fill.tileTitles(), row.tiles);
        std::vector<std::string> list;
        for (const auto& item : fill.row("全部操作").submenu->items()) {
            list.push_back(item.title);
        }
        EXPECT_EQ(list, row.list);
        // Any name other than sky or sand counts as sea, so a misspelt hue in the table would be
        // compared with sea.
        const DazirHue expected = std::string(row.firstHue) == "sky"    ? DazirHue::sky
                                  : std::string(row.firstHue) == "sand" ? DazirHue::sand
                                                                        : DazirHue::sea;
        EXPECT_TRUE(fill.tiles.front().hue == expected);
        EXPECT_FALSE(fill.menu.find("开始一轮…")) << "no hidden start outside idle and ended";
    }
    MenuFill working;
    showPhase(*working.model, SessionPhase::working);
    working.fill();
    // The third tile while working is the one that settles in again, and its glyph turns.
    EXPECT_EQ(working.tiles[2].motion, GlyphMotion::rotate);
}

TEST(StatusMenu, ReturningInEnglishHasFiveTilesInATallerRow)
{
    for (const char* code : {"en", "zh"}) {
        SCOPED_TRACE(code);
        const auto language = menubar_test::language(code);
        MenuFill fill;
        auto record = fill.model->snapshot.get();
        record.phase = SessionPhase::returning;
        // The fraction is dropped, not rounded: 40.9 minutes must read as 40 in the first tile's
        // title, where rounding would give 41.
        record.cycleWorkMinutes = 40.9;
        fill.model->snapshot = record;
        fill.fill();
        ASSERT_EQ(fill.tiles.size(), 5u);
        // The expected title goes through the same string table, so one line serves both
        // languages.
        EXPECT_EQ(fill.tiles[0].title, L10n::format("继续 {0} 分", 40));
        // Five tiles need a row 14 points taller in English, 92 against 78; in Chinese the usual
        // height is enough.
        EXPECT_EQ(fill.row(L10n::text("此刻的操作")).view->size.height, std::string(code) == "en" ? 92 : 78);
    }
}

// The tile row shows every title of every phase whole inside its own frame, in both languages: a title
// that takes a second line where the row has room for one runs into the menu's next row.
TEST(StatusMenu, EveryTileTitleFitsItsRow)
{
    struct Phase {
        const char* name;
        SessionPhase phase;
        std::optional<SessionPhase> previous;
    };
    // A paused phase gets its previous one as well, because that decides which tiles it offers.
    const Phase phases[] = {{"idle", SessionPhase::idle, std::nullopt},
                            {"working", SessionPhase::working, std::nullopt},
                            {"resting", SessionPhase::resting, std::nullopt},
                            {"paused rest", SessionPhase::paused, SessionPhase::resting},
                            {"returning", SessionPhase::returning, SessionPhase::resting},
                            {"resetting", SessionPhase::resetting, SessionPhase::working}};
    for (const char* code : {"en", "zh"}) {
        const auto language = menubar_test::language(code);
        for (const Phase& phase : phases) {
            MenuFill fill;
            showPhase(*fill.model, phase.phase, phase.previous);
            fill.fill();
            const auto& view = *fill.row(L10n::text("此刻的操作")).view;
            // Builds the row's view at exactly the size the menu reserves for it, so a title that
            // needs more room is reported as a fault.
            kit_harness::Stage stage(view.make, view.size);
            const auto facts = stage.host->layoutFacts();
            // No kind of fact is filtered out beforehand, so a shortened title is not excused
            // here.
            EXPECT_EQ(kit::describeFaults(facts), "") << code << " " << phase.name;
        }
    }
}

TEST(StatusMenu, TimeAndIntentionRows)
{
    const auto zh = menubar_test::language("zh");
    MenuFill fill;
    fill.model->start("第一行\n第二行\n" + std::string(80, 'x'), "一段", "打开文档", 25, std::nullopt);
    fill.fill();
    const std::string line = StatusMenu::intentionLine(fill.model->snapshot.get().intention);
    // Line breaks become spaces and the line stops at 64 characters: the two Chinese lines and
    // their spaces take 3 + 1 + 3 + 1 = 8, which leaves 56 of the 80 x.
    EXPECT_EQ(line, "第一行 第二行 " + std::string(56, 'x'));
    EXPECT_TRUE(fill.menu.find(line));
    EXPECT_TRUE(fill.menu.find("25:00")) << fill.menu.outline();

    fill.model->showTimer = false;
    // The time row is decided while filling, so the menu must be filled again after the setting
    // changes.
    fill.fill();
    EXPECT_FALSE(fill.menu.find("25:00"));

    // A standalone rest shows no intention even when one is stored.
    MenuFill rest;
    // This rest starts without a round before it. The intention is then written into the record by
    // hand, so that its absence from the menu comes from the kind of rest and not from an empty
    // text.
    rest.model->startRecovery(5);
    auto record = rest.model->snapshot.get();
    record.intention = "旧的意图";
    rest.model->snapshot = record;
    rest.fill();
    EXPECT_FALSE(rest.menu.find("旧的意图"));
}

TEST(StatusMenu, IntentionIsCutBetweenCharactersNeverInsideOne)
{
    // Three emoji held together by two joiners: five scalars and 18 bytes in UTF-8. Counting
    // scalars would cut 64 into the thirteenth family, since twelve of them take 60.
    const std::string family = "👨‍👩‍👧"; // one character of several scalars
    std::string text;
    for (int i = 0; i < 70; ++i) {
        text += family;
    }
    std::string expected;
    // Of the 70 families put in, 64 whole ones must remain.
    for (int i = 0; i < 64; ++i) {
        expected += family;
    }
    EXPECT_EQ(StatusMenu::intentionLine(text), expected);
    // The letter and the combining accent are two scalars in three bytes, but one character, and
    // the text comes back unchanged.
    EXPECT_EQ(StatusMenu::intentionLine("e\xCC\x81"), "e\xCC\x81")
        << "a combining accent stays with its letter";
}

TEST(StatusMenu, SheetReturnReminderAndLanguageRows)
{
    const auto zh = menubar_test::language("zh");
    MenuFill fill;
    fill.model->showReview = true;
    // The context, not the model, says that a reminder is showing; this brings in the row that
    // dismisses it.
    fill.context.lightActive = true;
    fill.fill();
    EXPECT_TRUE(fill.menu.find("返回正在编辑的面板…"));
    EXPECT_TRUE(fill.menu.find("这次先不提醒"));
    fill.row("这次先不提醒").perform();
    EXPECT_EQ(fill.calls, (std::vector<std::string>{"acknowledge", "acknowledge"}))
        << "the wrapper acknowledges, then the row's own action does";

    fill.model->showReview = false;
    fill.model->showSettings = true;
    fill.fill();
    EXPECT_FALSE(fill.menu.find("返回正在编辑的面板…")) << "not for the settings sheet";

    // The stored language is read when the menu is filled, so the unknown code takes effect with
    // the next fill.
    L10n::defaults().setString("appLanguage", "fr");
    fill.fill();
    EXPECT_TRUE(fill.row("简体中文").on) << "a stored value other than system and en reads as Chinese";
    EXPECT_FALSE(fill.row("跟随系统").on);
}

TEST(StatusMenu, RecordProblemRowPerRoute)
{
    const auto zh = menubar_test::language("zh");
    MenuFill fill;
    fill.model->storageError = std::string("保存失败");
    fill.fill();
    EXPECT_EQ(fill.menu.items().front().title, "记录未保存 · 重试");
    EXPECT_EQ(fill.menu.items()[1].kind, kit::MenuModel::Kind::separator);
    // The storage error is still set, so this also shows that a conflict copy takes precedence
    // over the plain retry row.
    fill.model->recordConflictCopy = std::filesystem::path(fill.fixture.folder / "conflict.json");
    fill.fill();
    EXPECT_EQ(fill.menu.items().front().title, "记录有冲突 · 载入磁盘上的记录");
}

TEST(StatusMenu, QuittingDisablesEveryActionAndIgnoresChoicesMadeBefore)
{
    const auto zh = menubar_test::language("zh");
    MenuFill fill;
    fill.fill();
    // Copies the action out of the row, because the next fill replaces the rows.
    const auto openedBefore = fill.row("开始一轮…").perform;
    fill.model->isPreparingToExit = true;
    fill.fill();
    const std::string outline = fill.menu.outline();
    for (const char* title : {"此刻的操作", "全部操作", "回到海洋", "设置…", "海浪声", "退出Sorelle"}) {
        EXPECT_FALSE(fill.row(title).enabled) << title;
    }
    // Stands for a click in a menu that was filled before quitting began. Its row was enabled
    // then, so the refusal has to come from the wrapper at the moment of the choice; not even the
    // acknowledge is recorded.
    openedBefore();
    EXPECT_FALSE(fill.model->showIntent.get()) << "a choice from a menu opened before quitting is ignored";
    EXPECT_TRUE(fill.calls.empty());
}

TEST(StatusMenu, AWrappedStartWaitsForTheSheetAndTheQuitRowQuits)
{
    const auto zh = menubar_test::language("zh");
    MenuFill fill;
    fill.model->showFootprints = true;
    fill.fill();
    // The footprints sheet is open, so the start is parked and opens the intent sheet only once
    // the footprints have closed.
    fill.menu.itemForKey("\r")->perform();
    EXPECT_TRUE(fill.model->hasPendingMenuAction.get());
    fill.model->showFootprints = false;
    fill.model->completeMenuAction();
    EXPECT_TRUE(fill.model->showIntent.get());
    // Drops the names left by the parked start, so that the list below holds the quit row's alone.
    fill.calls.clear();
    // The intent sheet is open at this point, yet quitting neither reveals it nor waits for it.
    fill.menu.itemForKey("q")->perform();
    EXPECT_EQ(fill.calls, (std::vector<std::string>{"acknowledge", "quit"}));
}

TEST(StatusMenu, NoModelLeavesTheMenuEmpty)
{
    MenuFill fill;
    // Filling first makes sure that the empty menu below comes from clearing the old rows and not
    // from a menu that never had any.
    fill.fill();
    EXPECT_FALSE(fill.menu.empty());
    fill.tiles = StatusMenu::populate(fill.menu, nullptr, fill.context);
    EXPECT_TRUE(fill.menu.empty());
    EXPECT_TRUE(fill.tiles.empty());
}

} // namespace
