// The sensor lab's status overview and its folded details over a live headband model fed synthetic EEG
// through the fake bridge at chosen uptimes: the arrival word, usable channels, the baseline cycle and the
// context command with its journal line, the world-response note, the rate and usability lines, the
// spectrum channel, and the estimate card's verdicts.
#include "MuseLabStage.hpp"

#include "helpers/InterfaceScript.hpp"
#include "tessavin/headband/MuseJournalReader.hpp"

using kit::Role;
using lab_test::MuseLabStage;
using tessavin::PhysiologyContact;
using tessavin::PhysiologyQuality;
using tessavin::PhysiologyTrend;
using velmora::DazirTheme;
using velmora::MuseLabSheet;

namespace {

// Returns the action values in the order of the file and passes over entries of another kind or
// without a value, so a test can look at the last action whatever else was journaled.
std::vector<std::string> journalActions(const std::filesystem::path& file)
{
    tessavin::MuseJournalReader reader(file);
    std::vector<std::string> actions;
    while (auto entry = reader.next()) {
        if (entry->kind == "action" && entry->action) {
            actions.push_back(*entry->action);
        }
    }
    return actions;
}

// Follows one stage from disconnected to live to stale. The word, its colour and the baseline
// button must change together, since all three depend on whether EEG is still arriving.
TEST(MuseLabOverview, TheArrivalWordAndTheCalibrationButtonFollowTheFreshnessOfEEG)
{
    const auto zh = lab_test::language("zh");
    MuseLabStage s;
    s.open();
    EXPECT_EQ(s.text("eegArrival"), "等待真实 EEG");
    ASSERT_TRUE(s.control(Role::button, "建立本次基线"));
    EXPECT_FALSE(s.control(Role::button, "建立本次基线")->enabled) << "disconnected";
    s.connect();
    s.stream(2);
    s.host().invalidate();
    EXPECT_EQ(s.text("eegArrival"), "正在收到真实 EEG");
    EXPECT_TRUE(s.drawnIn("eegArrival", DazirTheme::sea()));
    EXPECT_TRUE(s.control(Role::button, "建立本次基线")->enabled);
    // Half a second after the last sample, with nothing else changed.
    s.fixture.clock->advance(0.5 - 1.0 / 256);
    // The last of 256 samples a second lies 1/256 s before the clock, so the shortened advance
    // makes it exactly 0.5 s old, and that age already counts as stale. The redraw is asked for by
    // hand because no new data triggers one.
    s.host().invalidate();
    EXPECT_EQ(s.text("eegArrival"), "等待真实 EEG");
    EXPECT_TRUE(s.drawnIn("eegArrival", DazirTheme::muted()));
    EXPECT_FALSE(s.control(Role::button, "建立本次基线")->enabled);
    EXPECT_TRUE(s.control(Role::picker, "校准情境")->enabled) << "the context stays choosable";
}

// The context row's own words say what the picker is for: its title is not drawn and takes no room, yet
// it still names the picker, in either interface language.
TEST(MuseLabOverview, TheContextPickersTitleIsHiddenButStillNamesIt)
{
    struct Case {
        const char* language;
        const char* title;
        const char* row;
    };
    for (const Case c : {Case{"zh", "校准情境", "本次个人基线"},
                         Case{"en", "Calibration context", "Personal baseline for this session"}}) {
        SCOPED_TRACE(c.language);
        const auto language = lab_test::language(c.language);
        MuseLabStage s;
        s.open();
        // Looking the picker up by the title proves that the name survives for whoever asks for
        // it; the count of drawn texts below proves that it is not visible.
        const auto picker = s.inSight([&s, &c] { return s.control(Role::picker, c.title); });
        ASSERT_TRUE(picker) << "named by its title";
        EXPECT_NEAR(picker->frame.width, 190, 0.5);
        int drawnTitles = 0;
        for (const auto& view : s.host().inspect()) {
            // Adds one for each text element that carries the title, so any drawn copy makes the
            // sum differ from zero.
            drawnTitles += view.role == Role::text && view.label == c.title;
        }
        EXPECT_EQ(drawnTitles, 0);
        const auto row = s.control(Role::text, c.row);
        ASSERT_TRUE(row);
        EXPECT_NEAR(picker->frame.center().y, row->frame.center().y, 1) << "still in the context row";
        // The pop-up's button fills the picker from its leading edge, where a title would have stood.
        std::optional<kit::ViewInfo> opener;
        // The opener has no name to search for here, so it is recognised by its place: a button
        // whose centre falls inside the picker's frame.
        for (const auto& button : s.host().findAll(kit::ViewQuery::byRole(Role::button))) {
            if (picker->frame.contains(button.frame.center())) {
                opener = button;
            }
        }
        ASSERT_TRUE(opener);
        // A hidden title that still took up room would push the button to the right of the
        // picker's edge.
        EXPECT_NEAR(opener->frame.x, picker->frame.x, 0.5);
    }
}

TEST(MuseLabOverview, TheUsableEEGBoxCountsTheChannelsThatFormUsableEEG)
{
    const auto zh = lab_test::language("zh");
    struct Case {
        std::array<double, 4> contact;
        const char* text;
        kit::Color colour;
    };
    // Contact values 1 and 2 let a channel count and 4 rules it out. Two usable channels are
    // enough for the box to give a number; with only one, in the last case, it says that no usable
    // window has formed.
    const std::vector<Case> cases{
        {{1, 1, 2, 1}, "可用脑电 4 / 4 路", DazirTheme::sea()},
        {{4, 1, 1, 4}, "可用脑电 2 / 4 路", DazirTheme::sea()},
        {{4, 4, 1, 4}, "暂未形成可用脑电窗口", DazirTheme::sand()},
    };
    for (const auto& c : cases) {
        MuseLabStage s;
        // The contact values must be set before any EEG is streamed, because they go out with the
        // samples and decide which channels become usable.
        s.contact = c.contact;
        s.open();
        s.connect();
        s.stream(6);
        EXPECT_EQ(s.text("usableEEG"), c.text);
        EXPECT_TRUE(s.drawnIn("usableEEG", c.colour)) << c.text;
    }
}

// With every channel clean the line under the usable-EEG box says how many are analysed, in the
// interface's language: the analysis keeps its count, the view says it. No text of the overview is left in
// the other language.
TEST(MuseLabOverview, TheAnalysedChannelsLineSpeaksTheInterfacesLanguage)
{
    struct Case {
        const char* language;
        const char* code;
        const char* line;
    };
    // The language code differs from the name the stage takes: the check for foreign words wants
    // zh-Hans where the stage wants zh.
    for (const Case& c :
         {Case{"zh", "zh-Hans", "可分析 4/4 路；仅使用独立干净子窗"},
          Case{"en", "en", "4/4 channels analysable; only independent clean subwindows are used"}}) {
        SCOPED_TRACE(c.language);
        const auto language = lab_test::language(c.language);
        MuseLabStage s;
        s.contact = {1, 1, 2, 1};
        s.open();
        s.connect();
        s.stream(6);
        EXPECT_TRUE(s.shows(c.line));
        // The box and its line in sight, for a reader to look at.
        ASSERT_TRUE(s.inSight([&s] { return s.find("usableEEG"); }));
        const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "lab";
        std::filesystem::create_directories(folder);
        // The picture is written out for a person and is not compared with anything; the test only
        // requires that rendering gives an image.
        const auto image = kit::Graphics::render(s.host(), 2, DazirTheme::ink());
        ASSERT_TRUE(image);
        kit::Graphics::writePNG(
            *image, (folder / (std::string("muse-lab-usable-eeg-") + c.language + ".png")).string());
        // Gathers what is out of language from every view before checking, so that one failure
        // lists all the offending texts and not just the first.
        std::vector<std::string> outside;
        for (const auto& view : s.host().inspect()) {
            const auto found = interface_script::viewOutOfLanguage(view, c.code);
            outside.insert(outside.end(), found.begin(), found.end());
        }
        EXPECT_TRUE(outside.empty()) << ::testing::PrintToString(outside);
    }
}

// The warning needs four things at once: the advisory flag, a channel that passed the local
// checks, an SDK verdict that is explicitly false, and good or fair contact. Each remaining case
// takes one of them away.
TEST(MuseLabOverview, TheQualityWordNamesTheAdvisoryWarningOnlyForACleanChannelWithUsableContact)
{
    const auto zh = lab_test::language("zh");
    struct Case {
        bool advisory;
        PhysiologyQuality quality;
        std::optional<bool> sdkGood;
        PhysiologyContact contact;
        const char* expected;
    };
    const char* warned = "本地检查通过 · SDK IsGood 警告";
    const char* passed = "通过当前质量检查";
    // An absent SDK verdict is not a negative one, so the fourth case reads as passed. In the last
    // case the local finding comes first: a flat line is named as such, whatever the SDK says.
    const std::vector<Case> cases{
        {true, PhysiologyQuality::good, false, PhysiologyContact::fair, warned},
        {true, PhysiologyQuality::good, false, PhysiologyContact::good, warned},
        {true, PhysiologyQuality::good, false, PhysiologyContact::poor, passed},
        {true, PhysiologyQuality::good, std::nullopt, PhysiologyContact::fair, passed},
        {false, PhysiologyQuality::good, false, PhysiologyContact::fair, passed},
        {true, PhysiologyQuality::good, true, PhysiologyContact::fair, passed},
        {true, PhysiologyQuality::flatline, false, PhysiologyContact::fair, "平线／重复值"},
    };
    for (const auto& c : cases) {
        tessavin::PhysiologySnapshot snapshot;
        snapshot.sdkSignalQualityAdvisory = c.advisory;
        // Quality, verdict and contact are set for the same channel, index 2, which is also the
        // one asked about.
        snapshot.channelQuality[2] = c.quality;
        snapshot.sdkSignalGood[2] = c.sdkGood;
        snapshot.contact[2] = c.contact;
        EXPECT_EQ(MuseLabSheet::qualityLabel(snapshot, 2), c.expected);
    }
}

// Walks through the whole cycle on one connection: idle, collecting, ready, then to the other
// context and back. The progress view exists only between the click and readiness.
TEST(MuseLabOverview, TheBaselineCyclesFromCollectingToReadyAndTheOtherContextStartsOver)
{
    const auto zh = lab_test::language("zh");
    MuseLabStage s;
    s.open();
    s.connect();
    // The button stays disabled until EEG is fresh, so some has to arrive before the click. These
    // seconds do not count towards the baseline, which still reads 0 afterwards.
    s.stream(2);
    EXPECT_EQ(s.text("baselineStatus"), "0 / 32 秒干净子窗");
    EXPECT_FALSE(s.host().find(kit::ViewQuery::byRole(Role::progress)));
    s.clickButton("建立本次基线");
    EXPECT_TRUE(s.muse->pipeline().analyzer().snapshot().calibration.isCollecting);
    ASSERT_TRUE(s.control(Role::button, "重新开始校准")) << "collecting";
    EXPECT_TRUE(s.host().find(kit::ViewQuery::byRole(Role::progress)));
    s.stream(10);
    const std::string midway = s.text("baselineStatus");
    EXPECT_NE(midway, "0 / 32 秒干净子窗") << "clean seconds accumulate";
    // Together with the 10 before it this makes 50, comfortably more than the 32 clean seconds
    // required, so a few rejected sub-windows do not keep the baseline from getting ready.
    s.stream(40);
    EXPECT_EQ(s.text("baselineStatus"), "当前情境基线已就绪");
    EXPECT_TRUE(s.control(Role::button, "建立本次基线"));
    EXPECT_FALSE(s.host().find(kit::ViewQuery::byRole(Role::progress)));

    // Each context keeps a baseline of its own. Switching away shows the empty one, and switching
    // back finds the finished one again without collecting anew.
    s.choose("校准情境", "闭眼恢复");
    EXPECT_EQ(s.text("baselineStatus"), "0 / 32 秒干净子窗") << "the other context starts over";
    s.choose("校准情境", "睁眼工作");
    EXPECT_EQ(s.text("baselineStatus"), "当前情境基线已就绪") << "built earlier in this connection";
}

TEST(MuseLabOverview, TheBaselineStatusCutsItsCountsToWholeSeconds)
{
    const auto zh = lab_test::language("zh");
    struct Case {
        double clean;
        double required;
        bool ready;
        const char* expected;
    };
    // Counts are cut, not rounded: 31.99 reads 31, because 32 / 32 would look finished while the
    // baseline is not ready. Readiness replaces the counts altogether, and a count that is not a
    // number becomes a dash.
    const std::vector<Case> cases{
        {12.7, 32, false, "12 / 32 秒干净子窗"},
        {0, 32, false, "0 / 32 秒干净子窗"},
        {31.99, 32, false, "31 / 32 秒干净子窗"},
        {12.7, 32, true, "当前情境基线已就绪"},
        {std::numeric_limits<double>::quiet_NaN(), 32, false, "— / 32 秒干净子窗"},
    };
    for (const auto& c : cases) {
        tessavin::PhysiologyCalibration calibration;
        calibration.cleanSeconds = c.clean;
        calibration.requiredCleanSeconds = c.required;
        calibration.isReady = c.ready;
        EXPECT_EQ(MuseLabSheet::baselineStatus(calibration), c.expected) << c.clean;
    }
}

// Makes the same switch twice, first without a recording and then with one. The context changes
// both times, but only the second switch may leave a trace on disk.
TEST(MuseLabOverview, AContextSwitchIsJournaledOnlyIntoAnOpenRecording)
{
    const auto zh = lab_test::language("zh");
    MuseLabStage s;
    s.open();
    s.connect();
    const auto revision = s.muse->revision();
    s.choose("校准情境", "闭眼恢复");
    EXPECT_EQ(s.muse->pipeline().analyzer().snapshot().context,
              tessavin::PhysiologyContext::eyesClosedRecovery)
        << "no recording open: the context still changes";
    EXPECT_GT(s.muse->revision(), revision) << "observers are told";
    // The folder may exist as long as it is empty. Its existence is asked first, because is_empty
    // throws for a path that is not there.
    EXPECT_FALSE(std::filesystem::exists(s.muse->recordingDirectory()) &&
                 !std::filesystem::is_empty(s.muse->recordingDirectory()))
        << "nothing written without a recording";

    // Goes back to the first context, so that the choice made during the recording is a real
    // change and not a repetition of the current one.
    s.choose("校准情境", "睁眼工作");
    s.muse->startRawRecording();
    ASSERT_TRUE(s.muse->recordingURL());
    // The path is copied while the recording is open, since the file is read only after the
    // recording has been stopped.
    const auto file = *s.muse->recordingURL();
    s.choose("校准情境", "闭眼恢复");
    s.muse->stopRawRecording();
    const auto actions = journalActions(file);
    ASSERT_FALSE(actions.empty());
    // Only the last action is compared, so other actions written earlier in the recording do not
    // matter. The assertion above guards back, which must not be called on an empty list.
    EXPECT_EQ(actions.back(), "eyesClosedRecovery");
}

// Nothing is connected at any point, which separates the note from the state of the headband.
// Switching the flag off again shows that the first wording returns.
TEST(MuseLabOverview, TheWorldResponseNoteFollowsTheFeedbackFlagAlone)
{
    const auto zh = lab_test::language("zh");
    MuseLabStage s;
    s.open();
    const std::string off = "世界响应不含 EEG：实验趋势只显示在这里，不影响世界。";
    const std::string on =
        "世界响应包含 EEG：实验趋势会轻微影响海洋与海浪声。在实验室的「世界响应」中改回自然。";
    EXPECT_EQ(s.text("worldResponseNote"), off);
    EXPECT_TRUE(s.drawnIn("worldResponseNote", DazirTheme::muted()));
    s.muse->setFeedbackEnabled(true);
    EXPECT_EQ(s.text("worldResponseNote"), on) << "also with no headband connected";
    EXPECT_TRUE(s.drawnIn("worldResponseNote", DazirTheme::sand()));
    s.muse->setFeedbackEnabled(false);
    EXPECT_EQ(s.text("worldResponseNote"), off);
}

TEST(MuseLabOverview, TheRateLineSetsTheMeasuredRateBesideTheAnnouncedOne)
{
    const auto zh = lab_test::language("zh");
    struct Case {
        std::optional<double> measured;
        std::optional<double> announced;
        std::int64_t count;
        const char* expected;
    };
    // The two halves fall back independently: no measured rate gives the waiting words, no
    // announced rate gives the unknown specification. The measured rate has one decimal, so 255.84
    // reads 255.8, while the announced one is shown as a whole number.
    const std::vector<Case> cases{
        {255.84, 256, 1024, "实收 255.8 Hz / 规格 256 Hz · 1024 样本"},
        {256, std::nullopt, 3, "实收 256.0 Hz / 规格未知 · 3 样本"},
        {std::nullopt, std::nullopt, 0, "等待数据 / 规格未知 · 0 样本"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MuseLabSheet::rateLine(c.measured, c.announced, c.count), c.expected);
    }
    EXPECT_EQ(MuseLabSheet::rateLine(std::numeric_limits<double>::infinity(), std::nullopt, 1),
              "实收 — Hz / 规格未知 · 1 样本")
        << "a rate that is not finite shows no number";

    MuseLabStage s;
    s.open();
    // The rate line is among the folded details, so they have to be opened before it can be read.
    s.clickButton("波形、频段与处理细节");
    EXPECT_EQ(s.text("eegRate"), "等待数据 / 规格未知 · 0 样本") << "before any data";
    s.connect();
    s.stream(3);
    const std::string rate = s.text("eegRate");
    // The measured rate and the sample count depend on the stream, so only the fixed parts are
    // compared: the opening word and the announced 256 Hz.
    EXPECT_EQ(rate.rfind("实收 ", 0), 0u) << rate;
    EXPECT_NE(rate.find(" Hz / 规格 256 Hz · "), std::string::npos) << rate;
}

TEST(MuseLabOverview, TheUsabilityLineDropsTheFraction)
{
    const auto zh = lab_test::language("zh");
    // Cutting instead of rounding keeps 0.999 at 99, so that 100 is reserved for a fraction that
    // is really complete; 0.857 likewise reads 85, not 86.
    for (const auto& [fraction, percent] : std::vector<std::pair<double, const char*>>{
             {0.999, "99"}, {1.0, "100"}, {0.0, "0"}, {0.857, "85"}}) {
        tessavin::PhysiologySnapshot snapshot;
        snapshot.qualityValidFraction = fraction;
        EXPECT_EQ(MuseLabSheet::usabilityLine(snapshot),
                  "近期子窗可用比例 " + std::string(percent) +
                      "% · 1 秒独立子窗 · 最近 4 秒内汇总。此比例描述数据质量，不是专注程度。");
    }
}

// The average needs all four channels; a channel with a clean sub-window shows its bars while the average
// still waits, and a channel without one waits whatever another shows.
TEST(MuseLabOverview, TheSpectrumShowsTheChosenChannelsBandsOrWaitsForThem)
{
    const auto zh = lab_test::language("zh");
    MuseLabStage s;
    s.contact = {1, 1, 1, 4}; // TP10 touches poorly and never forms a clean sub-window
    s.open();
    s.clickButton("波形、频段与处理细节");
    EXPECT_TRUE(s.find("bandsWaiting")) << "before any data";
    s.connect();
    s.stream(8);
    const auto& snapshot = s.muse->pipeline().analyzer().snapshot();
    // These three assertions secure the mixed state the test needs: bands for AF7 at index 1, none
    // for TP10 at index 3, and therefore no average. Without it the choices below would not tell
    // the cases apart.
    ASSERT_TRUE(snapshot.channelBands[1]);
    ASSERT_FALSE(snapshot.channelBands[3]);
    ASSERT_FALSE(snapshot.aggregateBands);
    EXPECT_TRUE(s.find("bandsWaiting")) << "the average waits";
    s.choose("频谱通道", "AF7");
    EXPECT_FALSE(s.find("bandsWaiting")) << "AF7 has bars";
    s.choose("频谱通道", "TP10");
    EXPECT_TRUE(s.find("bandsWaiting"));
    // Returning to the average after AF7 has shown its bars must not leave those bars standing.
    s.choose("频谱通道", "四通道平均");
    EXPECT_TRUE(s.find("bandsWaiting"));
}

TEST(MuseLabOverview, TheEstimateCardStatesTheTrendAsTheAnalysisSetIt)
{
    const auto zh = lab_test::language("zh");
    struct Case {
        PhysiologyTrend trend;
        const char* verdict;
        kit::Color colour;
    };
    // The unknown trend has its own colour, sand. The other three share sea, so the colour tells
    // whether there is a verdict and not whether it is higher or lower.
    const std::vector<Case> cases{
        {PhysiologyTrend::unknown, "暂不可解释", DazirTheme::sand()},
        {PhysiologyTrend::lower, "低于本次基线", DazirTheme::sea()},
        {PhysiologyTrend::similar, "接近本次基线", DazirTheme::sea()},
        {PhysiologyTrend::higher, "高于本次基线", DazirTheme::sea()},
    };
    for (const auto& c : cases) {
        MuseLabStage s;
        tessavin::PhysiologyEstimate estimate;
        estimate.trend = c.trend;
        estimate.reason = "样本不足";
        // An unknown trend gets no channels, so the card has nothing to put in the channel line,
        // and the check below expects it to be absent.
        estimate.channels = c.trend == PhysiologyTrend::unknown ? std::vector<std::string>{}
                                                                : std::vector<std::string>{"AF7", "AF8"};
        velmora::MuseLabSheet sheet{s.model, s.muse};
        // Puts a stage that holds just this card in place of the full sheet, so the usual lookups
        // search the card alone. The builder owns copies of the sheet and the estimate and does
        // not depend on the loop's locals.
        s.stage = std::make_unique<kit_stage::QtStage>(
            [sheet, estimate] { return sheet.estimateCard("Mind", "副标题", estimate, "注释"); },
            kit::Size{320, 260}, DazirTheme::ink());
        EXPECT_EQ(s.text("verdict.Mind"), c.verdict);
        EXPECT_TRUE(s.drawnIn("verdict.Mind", c.colour)) << c.verdict;
        EXPECT_EQ(s.shows("AF7 · AF8"), c.trend != PhysiologyTrend::unknown) << "the channel line";
        EXPECT_TRUE(s.shows("副标题"));
        EXPECT_TRUE(s.shows("注释"));
    }
}

} // namespace
