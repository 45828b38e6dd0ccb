// The signal-chain page over a live headband model on a manual clock and a fake bridge, in a window of the Qt
// backend driven by real pointer events; its replay runs on an executor the test runs by hand.
#include "ReplayJournals.hpp"
#include "helpers/ChildWithOutput.hpp"
#include "kit/desktop/qt/DBusFileManager.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit_desktop/QtStage.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/headband/HeadbandLiveFixture.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/lab/MuseSignalDiagnosticsView.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <cmath>
#include <cstdlib>
#include <deque>
#include <gtest/gtest.h>
#include <limits>
#include "TestPaths.hpp"

namespace {

using velmora::DazirTheme;
using velmora::MuseSignalDiagnosticsView;

// Size of the window and of the frame its content is laid out in, in points; pictures rendered at
// scale 2 have twice as many pixels each way.
constexpr kit::Size pageSize{760, 1500};

// Switches the interface language for as long as the returned object is held. Any code but "en"
// gives Chinese.
std::unique_ptr<kit_harness::Language> language(const std::string& code)
{
    return std::make_unique<kit_harness::Language>(code == "en" ? "en_US.UTF-8" : "zh_CN.UTF-8",
                                                   velmora::L10n::catalog());
}

/// The ink a text is drawn in: how many of its pixels are the warning sand and how many the good sea.
struct Ink {
    int sand = 0;
    int sea = 0;
};

/// A window showing `content`, queried by the texts it shows.
class Page {
  public:
    // `content` is copied into the stage and called again for each rebuild, so whatever it
    // captures by reference must outlive the page. The fixed frame with top leading alignment
    // keeps a single row in the top left corner instead of centring it.
    explicit Page(std::function<kit::View()> content)
        : stage_(
              [content] {
                  return content().frame(pageSize.width, pageSize.height, kit::Alignment::topLeading());
              },
              pageSize, DazirTheme::ink())
    {
    }
    kit::ViewHost& host() { return stage_.host(); }
    void settle() { stage_.settle(); }
    // Forces a rebuild. It is needed after changing a plain variable that `content` reads, such as
    // `onPage` below, because the host has no way to notice that.
    void redraw()
    {
        host().invalidate();
        settle();
    }
    // Settles first, so the list reflects the latest change to the model; the other lookups do the
    // same.
    std::vector<std::string> texts()
    {
        settle();
        std::vector<std::string> found;
        for (const auto& view : host().findAll(kit::ViewQuery::byRole(kit::Role::text))) {
            found.push_back(view.text);
        }
        return found;
    }
    // Finds a text that matches as a whole, and the first one if several do. A longer text that
    // merely contains it does not count.
    std::optional<kit::ViewInfo> text(const std::string& text)
    {
        settle();
        for (const auto& view : host().findAll(kit::ViewQuery::byRole(kit::Role::text))) {
            if (view.text == text) {
                return view;
            }
        }
        return std::nullopt;
    }
    /// The first text that begins with `prefix`.
    std::optional<std::string> line(const std::string& prefix)
    {
        for (const auto& text : texts()) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // test for a prefix.
            if (text.rfind(prefix, 0) == 0) {
                return text;
            }
        }
        return std::nullopt;
    }
    bool shows(const std::string& text) { return this->text(text).has_value(); }
    // Matches text and role together, so a label with the same words as a button is not taken for
    // it.
    std::optional<kit::ViewInfo> control(kit::Role role, const std::string& text)
    {
        settle();
        kit::ViewQuery query = kit::ViewQuery::byText(text);
        query.role = role;
        return host().find(query);
    }
    void click(const kit::ViewInfo& view)
    {
        // Clicks wherever the view was when it was looked up, so the layout must not have changed
        // since then.
        stage_.input->click(view.frame.center());
        settle();
    }
    // Refuses a disabled button, so a test cannot pass by clicking something that does nothing. A
    // failed check leaves only this helper, not the test that called it.
    void clickButton(const std::string& title)
    {
        auto button = control(kit::Role::button, title);
        ASSERT_TRUE(button) << "no button " << title;
        ASSERT_TRUE(button->enabled) << title;
        click(*button);
    }
    /// Opens the pull-down menu titled `title` and chooses `item`.
    void chooseFromMenu(const std::string& title, const std::string& item)
    {
        auto menu = control(kit::Role::menu, title);
        // The closed menu may be exposed under either role, so both are tried.
        if (!menu) {
            menu = control(kit::Role::button, title);
        }
        ASSERT_TRUE(menu) << "no menu " << title;
        click(*menu);
        // Looked up only after the click that opens the menu.
        auto row = control(kit::Role::button, item);
        ASSERT_TRUE(row) << "no item " << item;
        click(*row);
    }
    // Renders the page and counts the pixels of the two colours inside the frame of the text. A
    // text that is not shown fails the test and gives zero for both.
    Ink ink(const std::string& text)
    {
        const auto view = this->text(text);
        EXPECT_TRUE(view) << text;
        Ink counted;
        if (!view) {
            return counted;
        }
        auto image = kit::Graphics::render(host(), 2, DazirTheme::ink());
        const kit::Rect f = view->frame;
        // The picture is rendered at scale 2, so the frame is doubled: one reaching from y 10 to
        // 30 covers pixel rows 20 to 59.
        for (int y = int(f.y * 2); y < int(f.maxY() * 2); ++y) {
            for (int x = int(f.x * 2); x < int(f.maxX() * 2); ++x) {
                const kit::Color c = image->pixel(x, y);
                // Each match adds one. The small tolerance leaves out the blended pixels at the
                // edges of the glyphs, which lie between the ink and the background.
                counted.sand += kit_harness::near(c, DazirTheme::sand(), 0.04);
                counted.sea += kit_harness::near(c, DazirTheme::sea(), 0.04);
            }
        }
        return counted;
    }
    bool inSand(const std::string& text)
    {
        const Ink found = ink(text);
        // Needs some sand and not a single sea pixel, so a text that is missing or drawn in a
        // third colour is in neither ink.
        return found.sand > 0 && found.sea == 0;
    }
    bool inSea(const std::string& text)
    {
        const Ink found = ink(text);
        return found.sea > 0 && found.sand == 0;
    }
    // Writes a PNG for people to look at. Nothing compares it; the test fails only if it cannot be
    // rendered or written.
    void picture(const std::string& name)
    {
        const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "lab";
        std::filesystem::create_directories(folder);
        settle();
        auto image = kit::Graphics::render(host(), 2, DazirTheme::ink());
        ASSERT_TRUE(image);
        ASSERT_TRUE(kit::Graphics::writePNG(*image, (folder / (name + ".png")).string())) << name;
    }

  private:
    kit_stage::QtStage stage_;
};

// Puts the page over the live model of the base fixture. Samples reach the page through that
// model, and replays go through `panels`, `jobs` and `queue`. No page exists until `open()`, so a
// test can first change the language or make another model.
class SignalChainPage : public testing_support::HeadbandLiveFixture {
  protected:
    static void SetUpTestSuite()
    {
        journals = std::make_unique<testing_support::TemporaryFolder>();
        replay_test::recordJournal(complete(), 12);
        // The second journal is only a step towards the third, which is both from an older version
        // and cut short, so one replay shows both warnings.
        replay_test::asVersion(complete(), *journals / "Muse-older-whole.jsonl", "muse-pipeline-1.4.2");
        replay_test::cutShort(*journals / "Muse-older-whole.jsonl", olderCut());
    }
    static void TearDownTestSuite() { journals.reset(); }
    static std::filesystem::path complete() { return *journals / "Muse-complete.jsonl"; }
    static std::filesystem::path olderCut() { return *journals / "Muse-older-cut.jsonl"; }

    SignalChainPage() { queue.bindToCurrentThread(); }

    // Builds a new page over the current model. The view is copied into the content function, so
    // the later rebuilds start from the same services.
    void open()
    {
        MuseSignalDiagnosticsView view;
        // The deleter does nothing because the fixture owns the model. The page therefore does not
        // keep it alive and has to be reset before `makeModel()` replaces the model it shows.
        view.muse =
            std::shared_ptr<velmora::HeadbandLiveModel>(model.get(), [](velmora::HeadbandLiveModel*) {});
        view.replayServices.panels = panels;
        view.replayServices.mainQueue = &queue;
        view.replayServices.executor = [this](velmora::MuseReplayModel::Job job) {
            jobs.push_back(std::move(job));
        };
        // Packet ages are measured on the same manual clock the samples are stamped from, which
        // makes them exact.
        view.uptimeClock = clock;
        // `onPage` is read at each rebuild, so flipping it and redrawing stands for leaving the
        // page and coming back.
        page = std::make_unique<Page>(
            [this, view] { return onPage ? kit::View(view) : kit::VStack({kit::Text("EEG page")}); });
    }
    /// Runs the waiting replay as its worker would and publishes its outcome on the main thread.
    void finishReplay()
    {
        ASSERT_EQ(jobs.size(), 1u);
        auto job = std::move(jobs.front());
        jobs.pop_front();
        job.run();
        // Only draining publishes the outcome, and only settling afterwards brings it into the
        // window.
        queue.drain();
        page->settle();
    }
    // Takes a replay from the click to the published outcome. The title is looked up in the
    // current language, so it works in English and Chinese alike.
    void replay(const std::filesystem::path& file)
    {
        panels->answerOpen({file});
        page->clickButton(velmora::L10n::text("选择记录并重新分析…"));
        finishReplay();
    }

    static inline std::unique_ptr<testing_support::TemporaryFolder> journals;
    // The default language of these tests. A test that needs English creates another one on top
    // for as long as it lasts.
    std::unique_ptr<kit_harness::Language> chinese = language("zh");
    kit::MainQueue queue;
    std::deque<velmora::MuseReplayModel::Job> jobs;
    bool onPage = true;
    // Declared last and so destroyed first, while the queue, the jobs and the base fixture's model
    // it refers to still exist.
    std::unique_ptr<Page> page;
};

TEST_F(SignalChainPage, HealthRowsFollowTheStreamOrderAndShowOnlyStreamsThatHaveHealth)
{
    open();
    EXPECT_TRUE(model->pipeline().health().empty());
    for (const char* name : {"EEG", "ACCEL", "GYRO", "OPTICS", "PPG"}) {
        EXPECT_FALSE(page->shows(name)) << name;
    }
    // The trailing space matters: the counts of a health row begin with this word and a space.
    EXPECT_FALSE(page->line("接收 "));
    EXPECT_TRUE(page->shows("收到"));
    EXPECT_TRUE(page->shows("反馈 · 未知 · 暂不解释"));
    EXPECT_EQ(page->line("muse-pipeline-"), "muse-pipeline-1.5.0 · velmora-physiology-2.4.0");

    connectHeadband();
    // One pulse sample first, then one EEG sample, both arriving a quarter second before the next tick.
    const double later = clock->uptime() + 0.25;
    // The pulse sample goes first on purpose, so an order taken from arrival would put PPG above
    // EEG. With a clock reading 100 both are stamped 100.25, and the age of 0.25 expected below
    // means that the page is drawn at 100.5.
    deliver({synthetic::sample("ppg", {"IR"}, "arbitrary-unit", 64, {0.5}, 1, later),
             synthetic::eegSample({1, 2, 3, 4}, 1, later)});
    ASSERT_EQ(model->pipeline().health().size(), 2u);
    page->settle();
    const auto eeg = page->text("EEG");
    const auto ppg = page->text("PPG");
    ASSERT_TRUE(eeg && ppg);
    EXPECT_LT(eeg->frame.y, ppg->frame.y) << "EEG first, whatever arrived first";
    EXPECT_FALSE(page->shows("ACCEL"));
    EXPECT_TRUE(page->shows("标称 256"));
    EXPECT_TRUE(page->shows("标称 64"));
    // A single sample gives no rate to observe, so the observed rate is a dash while the nominal
    // one is known.
    EXPECT_TRUE(page->shows("实收速率 —"));
    const auto age = page->line("最后有效包 ");
    ASSERT_TRUE(age);
    // Only the beginning is compared, because the line goes on with the clock skew.
    EXPECT_EQ(age->substr(0, std::string("最后有效包 0.25 秒前").size()), "最后有效包 0.25 秒前");
}

// One health row per case: the rate texts, the packet age against the uptime and the reasons by key.
TEST_F(SignalChainPage, AHealthRowPrintsItsFieldsOrADash)
{
    struct Row {
        const char* name;
        tessavin::MuseStreamHealth health;
        double uptime;
        std::vector<std::string> shown;
        std::vector<std::string> absent;
    };
    // Has neither an observed rate nor an accepted packet: the rate becomes a dash, and the line
    // with the packet age is left out altogether.
    tessavin::MuseStreamHealth nominalOnly;
    nominalOnly.received = 7;
    nominalOnly.accepted = 5;
    nominalOnly.missingValues = 1;
    nominalOnly.discontinuities = 2;
    nominalOnly.nominalRate = 52;
    tessavin::MuseStreamHealth observedOnly;
    // Rates are printed with one decimal, so 255.96 must be rounded to 256.0 and not cut to 255.9.
    observedOnly.observedRate = 255.96;
    tessavin::MuseStreamHealth future;
    // Two seconds later than the uptime of 10. The age would be −2 and is shown as 0.00.
    future.lastAccepted = 12;
    tessavin::MuseStreamHealth past;
    // Against an uptime of 10 this gives an age of 2.50 seconds; the skew of 0.0123 is printed
    // with three decimals, as 0.012.
    past.lastAccepted = 7.5;
    past.clockSkewSeconds = 0.0123;
    // Expected in the order of their keys, badValue, motion, timelineGap, and not by their counts,
    // which would put motion first.
    past.reasons = {{"timelineGap", 2}, {"badValue", 1}, {"motion", 30}};
    tessavin::MuseStreamHealth notANumber;
    // A stamp that is not a number must not reach the text as one; its age reads 0.00, like that
    // of a packet from the future.
    notANumber.lastAccepted = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Row> rows = {
        {"nominal only",
         nominalOnly,
         10,
         {"实收速率 —", "标称 52", "接收 7 · 接受 5 · 缺值 1 · 时序中断 2"},
         {"最后有效包"}},
        {"observed only", observedOnly, 10, {"实收 256.0 Hz", "标称 —"}, {}},
        {"packet from the future, no skew", future, 10, {"最后有效包 0.00 秒前 · 时钟差 0.000 秒"}, {}},
        {"packet in the past",
         past,
         10,
         {"最后有效包 2.50 秒前 · 时钟差 0.012 秒", "badValue: 1 · motion: 30 · timelineGap: 2"},
         {}},
        {"a stamp that is not a number", notANumber, 10, {"最后有效包 0.00 秒前 · 时钟差 0.000 秒"}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A window of its own for each case, so no text can be left over from the row before.
        Page shown([&row] { return MuseSignalDiagnosticsView::healthRow("optics", row.health, row.uptime); });
        EXPECT_TRUE(shown.shows("OPTICS"));
        for (const auto& text : row.shown) {
            EXPECT_TRUE(shown.shows(text)) << text;
        }
        // Looked up by prefix, which rules out an age line whatever number it carries.
        for (const auto& text : row.absent) {
            EXPECT_FALSE(shown.line(text)) << text;
        }
    }
    // The same health once more in English, to show that the row follows the language in force
    // when it is built.
    const auto english = language("en");
    Page shown([&] { return MuseSignalDiagnosticsView::healthRow("gyro", nominalOnly, 10); });
    EXPECT_TRUE(shown.shows("Observed rate —"));
    EXPECT_TRUE(shown.shows("Received 7 · accepted 5 · missing values 1 · timing breaks 2"));
}

TEST_F(SignalChainPage, RecordingStartsOnlyWhenConnectedAndTheFileManagerShowsTheFile)
{
    // The desktop's file manager on a session bus of the test's own.
    sorelle_test::ChildWithOutput bus("dbus-daemon", {"--session", "--print-address=1", "--nofork"});
    const std::string address = bus.readLine();
    ASSERT_FALSE(address.empty());
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    // Started after the address is in the environment, so that the helper can find the test's bus
    // and not the one of the desktop.
    sorelle_test::ChildWithOutput fileManager(
        "/usr/bin/python3", {std::string(SORELLE_SOURCE_DIR) + "/tests/helpers/file_manager.py"});
    // Waits until the helper has announced itself; a call made earlier might find nobody to answer
    // it.
    ASSERT_EQ(fileManager.readLine(), "ready");
    // Set before `makeModel()`, so that the new model uses the real function of the desktop kit.
    revealWith = kit::revealInFileManager;
    makeModel();
    open();

    // Looks the button up again at each call, because an earlier result describes the page as it
    // was then.
    const auto start = [&] { return page->control(kit::Role::button, "开始本机原始记录"); };
    ASSERT_TRUE(start());
    EXPECT_FALSE(start()->enabled) << "idle";
    model->scan();
    for (const char* state : {"scanning", "connecting", "connected", "disconnected"}) {
        deliver({testing_support::bridgeStatus(state)});
        page->settle();
        ASSERT_TRUE(start());
        // Compared with the state of the model and not with the name that was sent, since the
        // model decides what a status leads to.
        EXPECT_EQ(start()->enabled, model->state() == "connected") << state << " → " << model->state();
    }
    // A fresh model, connected the usual way.
    page.reset();
    makeModel();
    open();
    connectHeadband();
    EXPECT_FALSE(page->control(kit::Role::button, "在文件管理器中显示")) << "nothing recorded yet";

    page->clickButton("开始本机原始记录");
    ASSERT_TRUE(model->recordingURL());
    // Copied now, because stopping clears `recordingURL()` and the path is needed once more at the
    // end.
    const auto file = *model->recordingURL();
    EXPECT_TRUE(page->shows("● 正在记录真实硬件流"));
    EXPECT_TRUE(page->control(kit::Role::button, "停止并保存"));
    EXPECT_FALSE(start());
    EXPECT_TRUE(page->shows("标记记录你正在做什么，供之后比较，不作为算法已识别的状态。"));

    page->clickButton("在文件管理器中显示");
    // Waits for the helper to report the call it received over the bus.
    const std::string call = fileManager.readLine();
    EXPECT_NE(call.find("\"method\": \"ShowItems\""), std::string::npos) << call;
    EXPECT_NE(call.find("file://" + file.string()), std::string::npos) << call;

    page->clickButton("停止并保存");
    EXPECT_FALSE(model->recordingURL());
    EXPECT_TRUE(start());
    EXPECT_FALSE(page->shows("● 正在记录真实硬件流"));
    EXPECT_TRUE(page->control(kit::Role::button, "在文件管理器中显示")) << "the last recording stays at hand";
    // One click reveals one file, and it is the one that was being recorded.
    EXPECT_EQ(revealed, std::vector<std::filesystem::path>{file});
}

TEST_F(SignalChainPage, AMarkerChosenInEnglishIsRecordedInChinese)
{
    const auto english = language("en");
    open();
    connectHeadband();
    page->clickButton("Start local raw recording");
    ASSERT_TRUE(model->recordingURL());
    // Streams before and after the marker, so it stands amid real entries and not at an edge of
    // the recording.
    stream(1);
    page->chooseFromMenu("Add your own marker…", "Eyes closed");
    stream(1);
    page->clickButton("Stop and save");
    ASSERT_TRUE(model->lastRecordingURL());
    const auto read = journal_test::readAll(*model->lastRecordingURL());
    // Without this check a journal that could be read only in part might pass for one with the
    // right markers.
    ASSERT_EQ(read.error, "");
    std::vector<std::string> markers;
    for (const auto& entry : read.entries) {
        if (entry.kind == "marker") {
            // A marker without an action is kept as an empty string, so it fails the comparison
            // instead of vanishing.
            markers.push_back(entry.action.value_or(""));
        }
    }
    // The menu item was "Eyes closed", yet the recording holds the Chinese wording: what is stored
    // does not depend on the language of the interface. Comparing the whole list also rules out a
    // second marker.
    EXPECT_EQ(markers, std::vector<std::string>{"闭眼"});
}

// The report block, one report per case, with what it must and must not show.
TEST_F(SignalChainPage, TheReportBlockSaysWhatTheReplayCouldConfirm)
{
    // A flawless report that the other cases copy, each changing only the fields it is about.
    tessavin::MuseReplayReport whole;
    whole.origin = "live";
    whole.complete = true;
    whole.model = "Muse S Athena";
    whole.preset = "1031";
    whole.events = 4100;
    whole.ticks = 24;
    whole.comparedWindows = 24;
    whole.auxiliaryComparedWindows = 24;
    // Printed as 59 and not 60: the seconds are cut off, not rounded.
    whole.duration = 59.9;
    whole.recordedPipelineVersion = "muse-pipeline-1.5.0";
    whole.processingPipelineVersion = "muse-pipeline-1.5.0";
    const std::string sameVersion = "同版本对照包含状态、覆盖、时间和质量原因；一致不代表心理判断准确。";
    const std::string incomplete = "历史输出不完整；可查看重新分析，但不能确认整段输出一致。";
    const std::string newer = "已用新版算法重新分析；结果变化包含版本差异，不作为旧算法复现证明。";
    const std::string bodyLine = "身体输出差异 0 次 · 缺少历史身体输出 0 次 · 不支持的身体审计版本 0 次";

    // Changes origin and completeness together, since both appear in the same headline.
    auto synthetic = whole;
    synthetic.origin = "synthetic";
    synthetic.complete = false;
    // `complete` stays true here. With no ticks nothing was compared, so the block must still say
    // that the match cannot be confirmed.
    auto noTicks = whole;
    noTicks.ticks = noTicks.comparedWindows = noTicks.auxiliaryComparedWindows = 0;
    auto otherVersion = whole;
    otherVersion.recordedPipelineVersion = "muse-pipeline-1.4.2";
    otherVersion.differentWindows = 24;
    otherVersion.versionMismatchWindows = 24;
    // Given with pipelineVersion first but expected with coverage first, in the order of the keys.
    otherVersion.comparisonIssues = {{"pipelineVersion", 24}, {"coverage", 1}};
    auto huge = whole;
    // Far beyond what an integer can hold. The text is expected to stop at 1000000000000000
    // seconds.
    huge.duration = 1e300;
    auto notFinite = whole;
    // Infinity has no number of seconds to print, so a dash takes its place.
    notFinite.duration = std::numeric_limits<double>::infinity();

    // `shown` and `absent` are compared as whole texts. `sand` and `sea` go further and check the
    // colour each text is really drawn in, warning or good.
    struct Row {
        const char* name;
        tessavin::MuseReplayReport report;
        std::vector<std::string> shown;
        std::vector<std::string> absent;
        std::vector<std::string> sand;
        std::vector<std::string> sea;
    };
    const std::vector<Row> rows = {
        {"complete, same version",
         whole,
         {"REPLAY · 历史真实采集 · 完整校验通过", "Muse S Athena · 预设 1031 · 4100 事件 · 59 秒",
          sameVersion, "脑电对照 24/24 次 · 身体对照 24/24 次",
          "记录版本 muse-pipeline-1.5.0 → 分析版本 muse-pipeline-1.5.0"},
         {newer, incomplete},
         {},
         {"REPLAY · 历史真实采集 · 完整校验通过", "与记录时输出对照：24 次，差异 0 次"}},
        {"synthetic, cut short",
         synthetic,
         {"REPLAY · 合成测试 · 未正常结束，仅恢复完整行"},
         {},
         {"REPLAY · 合成测试 · 未正常结束，仅恢复完整行"},
         {}},
        {"no ticks", noTicks, {incomplete, bodyLine}, {sameVersion}, {incomplete, bodyLine}, {}},
        {"another version",
         otherVersion,
         {newer, "coverage: 1 · pipelineVersion: 24"},
         {sameVersion, incomplete},
         {newer, "与记录时输出对照：24 次，差异 24 次"},
         {}},
        {"a duration past every whole number",
         huge,
         {"Muse S Athena · 预设 1031 · 4100 事件 · 1000000000000000 秒"},
         {},
         {},
         {}},
        {"a duration that is not finite",
         notFinite,
         {"Muse S Athena · 预设 1031 · 4100 事件 · — 秒"},
         {},
         {},
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // `appendReport` only adds views to a list, so the test stacks them itself to get
        // something to show.
        Page shown([&row] {
            std::vector<kit::View> items;
            MuseSignalDiagnosticsView::appendReport(items, row.report);
            return kit::VStack(kit::HAlign::leading, 18, std::move(items));
        });
        for (const auto& text : row.shown) {
            EXPECT_TRUE(shown.shows(text)) << text;
        }
        for (const auto& text : row.absent) {
            EXPECT_FALSE(shown.shows(text)) << text;
        }
        for (const auto& text : row.sand) {
            EXPECT_TRUE(shown.inSand(text)) << text;
        }
        for (const auto& text : row.sea) {
            EXPECT_TRUE(shown.inSea(text)) << text;
        }
    }
}

TEST_F(SignalChainPage, AReplayChosenByClickShowsItsReportAndASecondOneReplacesIt)
{
    for (const std::string code : {"zh", "en"}) {
        SCOPED_TRACE(code);
        // Lasts for one pass and is released before the next language begins.
        const auto shown = language(code);
        const bool en = code == "en";
        open();
        connectHeadband();
        stream(3);
        page->picture("signal-chain-live-" + code);

        panels->answerOpen({complete()});
        page->clickButton(en ? "Choose a recording and reanalyse…" : "选择记录并重新分析…");
        // While the replay waits, the button carries another title and is disabled, so no second
        // file can be chosen.
        const auto busy =
            page->control(kit::Role::button, en ? "Analysing in the background…" : "正在后台分析…");
        ASSERT_TRUE(busy);
        EXPECT_FALSE(busy->enabled);
        EXPECT_TRUE(page->control(kit::Role::button, en ? "Cancel replay" : "取消回放"));
        finishReplay();
        EXPECT_TRUE(page->shows(en ? "REPLAY · Recorded from hardware · Fully verified"
                                   : "REPLAY · 历史真实采集 · 完整校验通过"));
        // Only the beginning is matched, which is enough to tell the verdicts apart in either
        // language.
        EXPECT_TRUE(page->line(en ? "The same-version comparison" : "同版本对照"));
        EXPECT_FALSE(page->control(kit::Role::button, en ? "Cancel replay" : "取消回放"));
        page->picture("signal-chain-report-same-version-" + code);

        // Started on the same page, so the older report has to give way to this one.
        replay(olderCut());
        EXPECT_TRUE(page->inSand(
            en ? "REPLAY · Recorded from hardware · Did not end normally; only complete lines recovered"
               : "REPLAY · 历史真实采集 · 未正常结束，仅恢复完整行"));
        EXPECT_TRUE(page->line(en ? "Reanalysed with a newer algorithm" : "已用新版算法重新分析"));
        // Accepts either wording, because this line runs in both passes.
        EXPECT_TRUE(
            page->shows("记录版本 muse-pipeline-1.4.2 → 分析版本 muse-pipeline-1.5.0") ||
            page->shows("Recorded version muse-pipeline-1.4.2 → analysis version muse-pipeline-1.5.0"));
        page->picture("signal-chain-report-other-version-" + code);
        // The page has to go before the model it points to. The next language then starts from a
        // model that has neither connected nor streamed.
        page.reset();
        makeModel();
    }
}

TEST_F(SignalChainPage, CancellingByClickEndsWithTheCancellationInSand)
{
    open();
    panels->answerOpen({complete()});
    page->clickButton("选择记录并重新分析…");
    // Clicked while the job is still waiting, so the replay is cancelled before it has read
    // anything.
    page->clickButton("取消回放");
    EXPECT_FALSE(page->line("REPLAY · "));
    ASSERT_EQ(jobs.size(), 1u);
    // The job carries the flag itself: the click sets it at once, but the outcome appears only
    // after the job has run and the queue is drained.
    EXPECT_TRUE(jobs.front().cancelled->load());
    finishReplay();
    EXPECT_TRUE(page->inSand("回放已取消"));
    EXPECT_FALSE(page->line("REPLAY · "));
    EXPECT_TRUE(page->control(kit::Role::button, "选择记录并重新分析…")->enabled);

    // A failed replay's error goes as soon as the next file is confirmed.
    panels->answerOpen({complete()});
    page->clickButton("选择记录并重新分析…");
    // The old message must be gone while the new replay is still waiting, not only when it ends.
    EXPECT_FALSE(page->shows("回放已取消"));
    finishReplay();
    EXPECT_TRUE(page->line("REPLAY · "));
}

TEST_F(SignalChainPage, LeavingThePageCancelsItsReplayAndComingBackShowsAFreshSection)
{
    open();
    // Finishes one replay first, so there is a report that could wrongly reappear after coming
    // back.
    replay(complete());
    ASSERT_TRUE(page->line("REPLAY · "));
    panels->answerOpen({complete()});
    page->clickButton("选择记录并重新分析…");
    ASSERT_EQ(jobs.size(), 1u);

    // A plain variable the host cannot watch, hence the redraw that follows.
    onPage = false;
    page->redraw();
    EXPECT_TRUE(jobs.front().cancelled->load()) << "leaving the page cancels the replay";
    finishReplay(); // its outcome goes to a model no page shows

    onPage = true;
    page->redraw();
    // Neither the earlier report nor the cancelled outcome may show: both belonged to the section
    // that went away with the page.
    EXPECT_FALSE(page->line("REPLAY · "));
    EXPECT_FALSE(page->shows("回放已取消"));
    const auto button = page->control(kit::Role::button, "选择记录并重新分析…");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->enabled);
}

} // namespace
