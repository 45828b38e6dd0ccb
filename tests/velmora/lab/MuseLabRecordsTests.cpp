// The sensor lab's records page over a live headband model that reads its records file from disk: the
// cards with their coverage and reason line (values any finite number in the file can fill), the empty
// list, the date in the interface language, the export through a scripted save panel, and the delete
// confirmation driven by real clicks and keys.
#include "MuseLabStage.hpp"

#include "velmora/l10n/AppLanguage.hpp"

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

using kit::Role;
using lab_test::MuseLabStage;
using velmora::DazirTheme;
using velmora::MuseLabSheet;

namespace {

constexpr std::uint16_t escapeKey = 53;
const std::filesystem::path fixtures = std::filesystem::path(SORELLE_TEST_FIXTURES) / "lab-records";

// The five summaries of the fixture, newest first: a mind practice with four reasons, a timer practice
// ended early, a body practice with stillness and one reason under a second, a heart practice with a
// pulse, and a long mind practice without reasons.
const std::vector<std::string> fixtureIds{
    "00000000-0000-4000-8000-000000000001", "00000000-0000-4000-8000-000000000002",
    "00000000-0000-4000-8000-000000000003", "00000000-0000-4000-8000-000000000004",
    "00000000-0000-4000-8000-000000000005"};

/// A stage whose headband model finds `file` of the fixtures as its records file (none: no file).
MuseLabStage withRecords(const std::optional<std::string>& file)
{
    return MuseLabStage(true, [file](const std::filesystem::path& folder) {
        if (file) {
            std::filesystem::create_directories(folder);
            std::filesystem::copy_file(fixtures / *file,
                                       folder / velmora::HeadbandLiveModel::historyFileName);
        }
    });
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

/// The identifiers of the summaries in a records file or an export, in its order.
std::vector<std::string> idsIn(const std::filesystem::path& path)
{
    std::vector<std::string> ids;
    for (const auto& summary : nlohmann::json::parse(readFile(path))) {
        ids.push_back(summary.at("id").get<std::string>());
    }
    return ids;
}

std::vector<std::string> lower(std::vector<std::string> ids)
{
    for (auto& id : ids) {
        std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return std::tolower(c); });
    }
    return ids;
}

/// Every text card `index` shows, top to bottom as laid out, after scrolling it into sight.
std::vector<std::string> cardTexts(MuseLabStage& s, std::size_t index)
{
    const std::string id = "record." + std::to_string(index);
    const auto card = s.inSight([&s, id] { return s.find(id); });
    if (!card) {
        return {"<no card " + id + ">"};
    }
    std::vector<std::string> texts;
    for (const auto& view : s.host().findAll(kit::ViewQuery{})) {
        if (view.role == Role::text && !view.text.empty() && card->frame.contains(view.frame.center())) {
            texts.push_back(view.text);
        }
    }
    return texts;
}

bool holds(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(MuseLabRecords, TimeTextRoundsUpClampsAndLeavesTheMinutesUncapped)
{
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<double, std::string>> cases{
        {0.2, "00:01"},
        {-3, "00:00"},
        {0, "00:00"},
        {59.9, "01:00"},
        {600, "10:00"},
        {6000, "100:00"},
        {1e300, "16666666666666:40"}, // clamped to the lab's whole-number bound, not undefined
        {-1e300, "00:00"},
        {inf, "—"},
        {std::nan(""), "—"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(MuseLabSheet::timeText(seconds), text) << seconds;
    }
}

TEST(MuseLabRecords, ReasonKeysReadAsTheirLabelsAndUnknownKeysStayVisible)
{
    const auto zh = lab_test::language("zh");
    const std::vector<std::pair<std::string, std::string>> cases{
        {"contact", "接触不足"},     // a signal blocker
        {"contactPoor", "接触不佳"}, // the practice's own key, not the blocker
        {"warmingUp", "等待连续子窗"},
        {"waiting", "积累窗口"},
        {"none", "可分析"},
        {"streamGap", "采样中断"},
        {"noSource", "未收到数据"},
        {"longGap", "数据间断"},
        {"baseline", "等待基线"},
        {"quality", "信号未通过质量检查"},
        {"unobserved", "无测量覆盖"},
        {"legacyUnclassified", "旧记录未区分"},
        {"Motion", "Motion"}, // compared exactly, case and all
        {"brandNewKey", "brandNewKey"},
    };
    for (const auto& [key, label] : cases) {
        EXPECT_EQ(MuseLabSheet::coverageReason(key), label) << key;
    }
    const auto en = lab_test::language("en");
    EXPECT_EQ(MuseLabSheet::coverageReason("contact"), "Insufficient contact");
    EXPECT_EQ(MuseLabSheet::coverageReason("contactPoor"), "Poor contact");
}

TEST(MuseLabRecords, TheReasonLineListsTheThreeLargestOfAtLeastHalfASecond)
{
    const auto zh = lab_test::language("zh");
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::map<std::string, double> reasons;
        std::string line;
    };
    const std::vector<Case> cases{
        {{{"noData", 40.6}, {"motion", 12.2}, {"gap", 3.9}, {"contactPoor", 0.4}},
         "未收到数据 40 秒 · 头部运动 12 秒 · 数据间断 3 秒"},
        {{{"contactPoor", 0.7}}, "接触不佳 0 秒"},
        {{{"noData", 2}, {"motion", 9}, {"gap", 5}, {"waiting", 7}},
         "头部运动 9 秒 · 积累窗口 7 秒 · 数据间断 5 秒"},
        {{{"motion", 0.49}, {"gap", 0.1}}, ""},
        {{}, ""},
        // Equal seconds go by key, so the line is the same on every drawing.
        {{{"waiting", 4}, {"gap", 4}, {"motion", 4}, {"noData", 4}},
         "数据间断 4 秒 · 头部运动 4 秒 · 未收到数据 4 秒"},
        {{{"brandNewKey", 3.2}}, "brandNewKey 3 秒"},
        // Values any finite number in the records file can hold: clamped, never undefined.
        {{{"motion", 1e300}, {"gap", -1e300}, {"noData", std::nan("")}}, "头部运动 1000000000000000 秒"},
        {{{"motion", inf}}, "头部运动 — 秒"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MuseLabSheet::reasonLine(c.reasons), c.line) << c.line;
    }
}

TEST(MuseLabRecords, EachSummaryIsACardNewestFirstWithoutAnyScore)
{
    const auto zh = lab_test::language("zh");
    auto s = withRecords("biofeedback-sessions.json");
    ASSERT_EQ(s.muse->summaries().size(), fixtureIds.size());
    s.open();
    s.page("记录");
    EXPECT_FALSE(s.shows("完成一次练习后，时长和测量覆盖会留在这里。"));
    const auto exporter = s.control(Role::button, "导出 JSON…");
    ASSERT_TRUE(exporter);
    EXPECT_TRUE(exporter->enabled);

    struct Card {
        std::vector<std::string> shown;
        std::vector<std::string> absent;
    };
    const std::vector<Card> cards{
        {{"脑波观察", "完成预设时长", "练习 05:00", "收到数据", "质量可用", "可解释", "59 秒", "48 秒",
          "31 秒", "未收到数据 40 秒 · 头部运动 12 秒 · 数据间断 3 秒"},
         {"无需传感器的练习"}},
        {{"安静计时", "主动结束", "练习 01:01", "无需传感器的练习"}, {"收到数据", "可解释"}},
        {{"静坐", "完成预设时长", "练习 10:00", "590 秒", "接触不佳 0 秒",
          "有数据时，87% 时间未检出明显头动"},
         {}},
        {{"心跳觉察", "主动结束", "练习 02:00", "候选平均脉搏 72 bpm"}, {}},
        {{"脑波观察", "练习 100:00", "20 秒", "10 秒", "5 秒"}, {}},
    };
    for (std::size_t k = 0; k < cards.size(); ++k) {
        const auto texts = cardTexts(s, k);
        for (const auto& text : cards[k].shown) {
            EXPECT_TRUE(holds(texts, text)) << "card " << k << " lacks " << text;
        }
        for (const auto& text : cards[k].absent) {
            EXPECT_FALSE(holds(texts, text)) << "card " << k << " shows " << text;
        }
    }
    // A mind practice without reason seconds has its three columns and no reason line.
    const auto last = s.inSight([&s] { return s.find("record.4"); });
    ASSERT_TRUE(last);
    for (const auto& line : s.host().findAll(kit::ViewQuery::byIdentifier("coverage.reasons"))) {
        EXPECT_FALSE(last->frame.contains(line.frame.center())) << line.text;
    }
    EXPECT_FALSE(s.find("record.5"));
}

TEST(MuseLabRecords, WithNoRecordsTheEmptyTextShowsAndExportIsDisabled)
{
    const auto zh = lab_test::language("zh");
    auto s = withRecords(std::nullopt);
    s.open();
    s.page("记录");
    EXPECT_TRUE(s.shows("本机训练记录"));
    EXPECT_TRUE(s.shows("完成一次练习后，时长和测量覆盖会留在这里。"));
    EXPECT_FALSE(s.find("record.0"));
    const auto exporter = s.control(Role::button, "导出 JSON…");
    ASSERT_TRUE(exporter);
    EXPECT_FALSE(exporter->enabled);
    s.click(*exporter);
    EXPECT_TRUE(s.fixture.panels->saveRequests().empty()) << "a disabled export offers no panel";
}

// Every number of a summary comes from the file; 1e300 in each of them draws a page, clamped.
TEST(MuseLabRecords, HugeValuesInTheFileAreClampedInsteadOfBreakingThePage)
{
    const auto zh = lab_test::language("zh");
    auto s = withRecords("huge-values.json");
    ASSERT_EQ(s.muse->summaries().size(), 1u);
    s.open();
    s.page("记录");
    const auto texts = cardTexts(s, 0);
    for (const std::string text :
         {"练习 16666666666666:40", "1000000000000000 秒", "-1000000000000000 秒",
          "头部运动 1000000000000000 秒", "有数据时，1000000000000000% 时间未检出明显头动"}) {
        EXPECT_TRUE(holds(texts, text)) << text;
    }
}

TEST(MuseLabRecords, AFinishedPracticeShowsAtOnceAsTheFirstCard)
{
    const auto zh = lab_test::language("zh");
    auto s = withRecords("biofeedback-sessions.json");
    s.open();
    s.page("记录");
    s.muse->setSelectedTrainingMode(tessavin::BiofeedbackMode::breath);
    s.muse->setTrainingMinutes(5);
    s.muse->startTraining();
    s.advance(61);
    s.muse->finishTraining();
    ASSERT_EQ(s.muse->summaries().size(), fixtureIds.size() + 1);
    const auto texts = cardTexts(s, 0);
    EXPECT_TRUE(holds(texts, "自然呼吸"));
    EXPECT_TRUE(holds(texts, "主动结束"));
    EXPECT_TRUE(holds(texts, "练习 01:01"));
    EXPECT_TRUE(holds(cardTexts(s, 1), "59 秒")) << "the old newest moves down";
}

TEST(MuseLabRecords, TheDateFollowsASwitchOfTheInterfaceLanguage)
{
    const std::string nnbsp = "\u202F";
    const auto system = lab_test::language("zh");
    auto s = withRecords("biofeedback-sessions.json");
    s.open();
    s.page("记录");
    // 22:58 UTC is 23:58 in the stage's Berlin calendar.
    EXPECT_EQ(s.text("recordDate.0"), "2025年3月1日 23:58");
    velmora::AppLocalization::shared().setLanguage(velmora::AppLanguage::english);
    EXPECT_EQ(s.text("recordDate.0"), "Mar 1, 2025, 11:58" + nnbsp + "PM");
    EXPECT_EQ(s.text("recordEnding.0"), velmora::L10n::text("完成预设时长"));
    velmora::AppLocalization::shared().setLanguage(velmora::AppLanguage::chinese);
    EXPECT_EQ(s.text("recordDate.0"), "2025年3月1日 23:58");
    velmora::AppLocalization::shared().setLanguage(velmora::AppLanguage::system);
}

TEST(MuseLabRecords, ExportWritesTheListAndAFailingWriteShowsInSandAboveIt)
{
    const auto zh = lab_test::language("zh");
    auto s = withRecords("biofeedback-sessions.json");
    s.open();
    s.page("记录");
    const auto target = s.fixture.folder.path() / "exported.json";
    s.fixture.panels->answerSave(target);
    s.clickButton("导出 JSON…");
    ASSERT_EQ(s.fixture.panels->saveRequests().size(), 1u);
    ASSERT_TRUE(std::filesystem::exists(target));
    EXPECT_EQ(lower(idsIn(target)), fixtureIds);
    EXPECT_FALSE(s.find("historyError"));

    s.fixture.panels->answerSave(s.fixture.folder.path() / "no-such-folder" / "exported.json");
    s.clickButton("导出 JSON…");
    ASSERT_EQ(s.fixture.panels->saveRequests().size(), 2u);
    const auto error = s.inSight([&s] { return s.find("historyError"); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text.rfind("导出失败：", 0), 0u) << error->text;
    EXPECT_TRUE(s.drawnIn(*error, DazirTheme::sand()));
    const auto first = s.find("record.0");
    ASSERT_TRUE(first) << "the list keeps what it holds";
    EXPECT_LT(error->frame.y, first->frame.y) << "the error stands above the list";
}

TEST(MuseLabRecords, TheTrashAsksFirstAndOnlyDeleteRemovesExactlyThatSummary)
{
    const auto zh = lab_test::language("zh");
    auto s = withRecords("biofeedback-sessions.json");
    const auto file = s.muse->historyURL();
    s.open();
    s.page("记录");
    const auto trash = [&s](std::size_t index) {
        const std::string id = "deleteRecord." + std::to_string(index);
        const auto button = s.inSight([&s, id] { return s.find(id); });
        ASSERT_TRUE(button) << id;
        s.click(*button);
    };
    const auto alertShown = [&s] { return s.shows("删除这条训练摘要？"); };
    // The alert's own button, not a card's trash (labelled the same for assistive tools).
    const auto answer = [&s](const std::string& title) {
        s.stage->settle();
        for (const auto& button : s.host().findAll(kit::ViewQuery::byText(title))) {
            if (button.role == Role::button && button.identifier.rfind("deleteRecord.", 0) != 0) {
                s.click(button);
                return;
            }
        }
        FAIL() << "no alert button " << title;
    };

    trash(2);
    ASSERT_TRUE(alertShown());
    EXPECT_TRUE(s.shows("只删除本机这一条摘要，不影响任务和海洋。"));
    EXPECT_EQ(s.muse->summaries().size(), fixtureIds.size()) << "nothing goes before the answer";
    answer("取消");
    EXPECT_FALSE(alertShown());
    EXPECT_EQ(lower(idsIn(file)), fixtureIds);
    EXPECT_EQ(s.muse->summaries().size(), fixtureIds.size());

    trash(2);
    ASSERT_TRUE(alertShown());
    answer("删除");
    EXPECT_FALSE(alertShown());
    std::vector<std::string> left = fixtureIds;
    left.erase(left.begin() + 2);
    EXPECT_EQ(lower(idsIn(file)), left) << "the file, read again, lacks exactly that summary";
    ASSERT_EQ(s.muse->summaries().size(), left.size());
    EXPECT_TRUE(holds(cardTexts(s, 2), "心跳觉察")) << "the next one moved up";

    // Esc answers the alert, not the sheet, and the question does not come back by itself.
    trash(0);
    ASSERT_TRUE(alertShown());
    s.stage->input->key(escapeKey);
    s.stage->settle();
    EXPECT_FALSE(alertShown());
    EXPECT_TRUE(s.find("museLabSheet"));
    s.advance(1);
    s.host().invalidate();
    EXPECT_FALSE(alertShown());
    EXPECT_EQ(lower(idsIn(file)), left);
    // What waited was cleared: the next delete takes the summary asked about then.
    trash(1);
    answer("删除");
    left.erase(left.begin() + 1);
    EXPECT_EQ(lower(idsIn(file)), left);
}

// Pictures of the records page with a sensor card and a timer card, and of its delete confirmation, in
// Chinese and in English, under test-output/lab.
TEST(MuseLabRecords, LeavesPicturesOfThePageAndItsConfirmation)
{
    for (const char* code : {"zh", "en"}) {
        const auto language = lab_test::language(code);
        auto s = withRecords("biofeedback-sessions.json");
        s.open();
        s.page(velmora::L10n::text("记录"));
        const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "lab";
        std::filesystem::create_directories(folder);
        const auto shoot = [&](const std::string& name) {
            const auto image = kit::Graphics::render(s.host(), 2, DazirTheme::ink());
            ASSERT_TRUE(image);
            const auto path = folder / ("muse-lab-" + name + "-" + code + ".png");
            ASSERT_TRUE(kit::Graphics::writePNG(*image, path.string())) << path;
        };
        shoot("records");
        EXPECT_TRUE(s.drawnIn("recordEnding.0", DazirTheme::muted()));
        const auto trash = s.find("deleteRecord.1");
        ASSERT_TRUE(trash);
        s.click(*trash);
        ASSERT_TRUE(s.shows(velmora::L10n::text("删除这条训练摘要？")));
        shoot("records-delete");
    }
}

} // namespace
