// The sensor lab's training page over a live headband model on the stage's manual uptime, with and
// without a headband: the note and guidance per chosen mode, the countdown rounded up, paused and
// resumed, each mode's middle block, the baseline button as a live baseline is collected, the two ways a
// practice ends and where each leaves the page, the sound toggle, and the coverage lines a practice and
// its record share. Driven by real clicks through the Qt backend.
#include "MuseLabStage.hpp"
#include "helpers/NonFinite.hpp"

#include <limits>

using kit::Role;
using lab_test::MuseLabStage;
using tessavin::BiofeedbackMode;
using velmora::MuseLabSheet;

namespace {

using sorelle_test::nan;

/// Moves the stage's uptime on in half-second ticks, as the program's timer does, then redraws once.
void practiseFor(MuseLabStage& s, double seconds)
{
    // Rounds to the nearest half second, so 180 s is 360 ticks. No samples are queued here, so
    // with nothing else pending the model sees time pass without data.
    for (double done = 0; done + 0.25 < seconds; done += 0.5) {
        s.fixture.clock->advance(0.5);
        s.muse->tick(s.uptime());
    }
    s.stage->settle();
}

// Reads the picker's value, which is the title of the chosen segment in the current language.
std::string selectedPage(MuseLabStage& s)
{
    const auto picker = s.control(Role::picker, velmora::L10n::text("实验室页面"));
    return picker ? picker->value : std::string("<no picker>");
}

bool enabled(MuseLabStage& s, const std::string& identifier)
{
    const auto view = s.find(identifier);
    // A missing view also counts as not enabled, so a false result alone does not prove the button
    // is there; reading its text tells the two apart.
    return view && view->enabled;
}

TEST(MuseLabTraining, TheNoteAndGuidanceFollowTheChosenModeBeforeAnyPracticeStarts)
{
    // Held in a named local until the test ends, because the labels and expected texts below are
    // all in this language.
    const auto zh = lab_test::language("zh");
    const std::string sensor = "无设备也能开始。收到数据、质量可用和可解释趋势分别记录，不评价练习好坏。";
    const std::string free = "这项练习不需要头带，按实际练习时长记录。";
    struct Case {
        const char* label;
        BiofeedbackMode mode;
        std::string note;
        // Only the opening words are compared: rfind(prefix, 0) gives 0 exactly when the text
        // begins with the prefix.
        std::string guidancePrefix;
    };
    // Mind is the starting mode, so it comes last: the first choice is then a real change, and
    // mind has to be chosen back through the list. Breath and timer expect the sensor-free note,
    // the other three the sensor note.
    const std::vector<Case> cases{
        {"自然呼吸", BiofeedbackMode::breath, free, "自然地吸气、呼气。"},
        {"静坐", BiofeedbackMode::body, sensor, "让肩膀松下来"},
        {"安静计时", BiofeedbackMode::timer, free, "选几分钟留给自己。"},
        {"心跳觉察", BiofeedbackMode::heart, sensor, "安静感受身体。"},
        {"脑波观察", BiofeedbackMode::mind, sensor, "舒适坐好"},
    };
    MuseLabStage s(false);
    s.open();
    ASSERT_EQ(selectedPage(s), "训练") << "without the headband the sheet opens on practice";
    EXPECT_EQ(s.text("trainingNote"), sensor) << "the first mode is mind";
    for (const auto& c : cases) {
        s.choose("练习", c.label);
        EXPECT_EQ(s.muse->selectedTrainingMode(), c.mode) << c.label;
        EXPECT_EQ(s.text("trainingNote"), c.note) << c.label;
        EXPECT_EQ(s.text("trainingGuidance").rfind(c.guidancePrefix, 0), 0u) << c.label;
        EXPECT_FALSE(s.muse->training().isRunning()) << "choosing starts nothing";
    }
    // The rows follow the interface language.
    velmora::AppLocalization::shared().setLanguage(velmora::AppLanguage::english);
    // The sheet is not reopened. The switch has to reach the open window through its redraw
    // subscription, and from here controls are found by their English titles only.
    EXPECT_TRUE(s.control(Role::picker, "Practice"));
    s.choose("Practice", "Quiet timer");
    EXPECT_EQ(s.muse->selectedTrainingMode(), BiofeedbackMode::timer);
    EXPECT_EQ(s.text("trainingNote"),
              "This practice needs no headband; the time actually practised is recorded.");
    // The language is shared by the whole process, so it is put back before the test ends.
    velmora::AppLocalization::shared().setLanguage(velmora::AppLanguage::chinese);
}

// The countdown rounds whole seconds up: 4.2 s left still reads 00:05, and it never reads 00:00 while
// the practice runs.
TEST(MuseLabTraining, ATwentyMinutePracticeCountsDownFromTwentyMinutesRoundingUp)
{
    const auto zh = lab_test::language("zh");
    MuseLabStage s(false);
    s.open();
    s.choose("练习", "安静计时");
    s.choose("时长", "20 分钟");
    EXPECT_EQ(s.muse->trainingMinutes(), 20);
    s.clickButton("开始这次练习");
    ASSERT_TRUE(s.muse->training().isRunning());
    EXPECT_EQ(s.text("trainingMode"), "安静计时");
    // With exactly 1200 s left there is nothing to round up, so the text is 20:00 and not 20:01.
    EXPECT_EQ(s.text("trainingRemaining"), "20:00");
    struct Step {
        double advance;
        const char* remaining;
        const char* practised;
    };
    // The advances add up: 0.5, 600.5 and 1195.8 s practised leave 1199.5, 599.5 and 4.2 s. Both
    // texts round up, which is why 10:00 left stands beside 10:01 practised, and 1195.8 s reads
    // 19:56.
    const std::vector<Step> steps{
        {0.5, "20:00", "00:01"}, // 1199.5 s left rounds up
        {600, "10:00", "10:01"},
        {595.3, "00:05", "19:56"}, // 4.2 s left
    };
    for (const auto& step : steps) {
        // One tick covers the whole jump, so these values come out only if elapsed time is taken
        // from the uptime and not from a count of ticks.
        s.fixture.clock->advance(step.advance);
        s.muse->tick(s.uptime());
        EXPECT_EQ(s.text("trainingRemaining"), step.remaining) << step.advance;
        EXPECT_EQ(s.text("trainingElapsed"),
                  velmora::L10n::format("已练习 {0} · 无需传感器", step.practised));
    }
}

// The timer practice shows nothing between its countdown and its buttons; breath shows its mark and the
// note that it measures nothing.
TEST(MuseLabTraining, ASensorFreePracticeShowsOnlyWhatItsModeAsks)
{
    const auto zh = lab_test::language("zh");
    struct Case {
        const char* label;
        bool breathNote;
    };
    for (const auto& c : std::vector<Case>{{"安静计时", false}, {"自然呼吸", true}}) {
        // A fresh stage for each mode, so no practice from the round before is still running.
        MuseLabStage s(false);
        s.open();
        s.choose("练习", c.label);
        s.clickButton("开始这次练习");
        const auto remaining = s.find("trainingRemaining");
        const auto pause = s.control(Role::button, "暂停");
        ASSERT_TRUE(remaining && pause) << c.label;
        int between = 0;
        for (const auto& text : s.host().findAll(kit::ViewQuery::byRole(Role::text))) {
            // Counts the texts lying wholly between the bottom of the countdown and the top of the
            // pause button. The timer expects none, so the elapsed line, which is also shown, must
            // lie outside that strip.
            between += text.frame.y >= remaining->frame.maxY() && text.frame.maxY() <= pause->frame.y;
        }
        EXPECT_EQ(between, c.breathNote ? 1 : 0) << c.label;
        EXPECT_EQ(s.shows("动画是温和的节拍提示，按自己的自然呼吸即可；不是呼吸监测。"), c.breathNote);
        EXPECT_FALSE(s.find("coverage.received")) << "no coverage for a practice without a sensor";
        EXPECT_TRUE(s.find("trainingElapsed"));
    }
}

TEST(MuseLabTraining, PauseFreezesTheCountdownAndResumeGoesOnFromTheSameValue)
{
    const auto zh = lab_test::language("zh");
    MuseLabStage s(false);
    s.open();
    s.clickButton("开始这次练习");
    practiseFor(s, 10);
    // No length was chosen, so this also fixes the default of five minutes: 300 s less 10 s is
    // 04:50.
    EXPECT_EQ(s.text("trainingRemaining"), "04:50");
    s.clickButton("暂停");
    EXPECT_TRUE(s.muse->training().isPaused());
    // Ticks go on during the pause, so the countdown has to ignore passing time and not merely
    // lack updates.
    practiseFor(s, 30);
    EXPECT_EQ(s.text("trainingRemaining"), "04:50") << "frozen while paused";
    EXPECT_FALSE(s.control(Role::button, "暂停"));
    s.clickButton("继续练习");
    EXPECT_FALSE(s.muse->training().isPaused());
    practiseFor(s, 5);
    // 45 s of uptime have passed but only 15 s were practised: 300 less 15 is 285 s, or 04:45.
    // Counting the pause would give 04:15.
    EXPECT_EQ(s.text("trainingRemaining"), "04:45");
    EXPECT_TRUE(s.control(Role::button, "暂停"));
}

// Ending by hand keeps a record that says so and opens the records page; a practice that runs out is
// finished by the model's tick and leaves the page where it was.
TEST(MuseLabTraining, EndingByHandOpensTheRecordsAndRunningOutLeavesThePageAlone)
{
    const auto zh = lab_test::language("zh");
    {
        MuseLabStage s(false);
        s.open();
        s.clickButton("开始这次练习");
        practiseFor(s, 60);
        s.clickButton("结束并留下记录");
        ASSERT_EQ(s.muse->summaries().size(), 1u);
        // 60 s of a five-minute practice is an early end, so the record is kept but not marked
        // completed.
        EXPECT_FALSE(s.muse->summaries()[0].completed);
        EXPECT_EQ(s.muse->summaries()[0].mode, BiofeedbackMode::mind);
        EXPECT_NEAR(s.muse->summaries()[0].duration, 60, 1e-9);
        EXPECT_FALSE(s.muse->training().isRunning());
        EXPECT_EQ(selectedPage(s), "记录");
        // The headband model was given this file system, so the check sees the model's own write.
        EXPECT_TRUE(s.files->exists(s.muse->historyURL())) << "the record is stored";
    }
    {
        MuseLabStage s(false);
        s.open();
        s.choose("练习", "自然呼吸");
        s.choose("时长", "3 分钟");
        s.clickButton("开始这次练习");
        // The 360th half-second tick lands on the full three minutes, and that tick alone has to
        // finish the practice; no button is clicked.
        practiseFor(s, 180);
        ASSERT_EQ(s.muse->summaries().size(), 1u) << "finished by the tick";
        EXPECT_TRUE(s.muse->summaries()[0].completed);
        EXPECT_EQ(s.muse->summaries()[0].duration, 180);
        EXPECT_EQ(selectedPage(s), "训练");
        EXPECT_TRUE(s.control(Role::button, "开始这次练习")) << "back to idle";
        // Ten more ticks after the end, to show that an ended practice does not add a second
        // record.
        practiseFor(s, 5);
        EXPECT_EQ(s.muse->summaries().size(), 1u) << "finished once";
    }
}

// Without a headband a sensor practice still runs and counts every second as not received.
TEST(MuseLabTraining, ASensorPracticeWithoutAHeadbandCountsItsTimeAsNoDataReceived)
{
    const auto zh = lab_test::language("zh");
    MuseLabStage s(false);
    s.open();
    s.choose("练习", "心跳觉察");
    s.clickButton("开始这次练习");
    // 24 ticks with nothing queued. The three coverage lines must stay at 0 while the whole 12 s
    // go to one reason, so no time is lost between them.
    practiseFor(s, 12);
    EXPECT_EQ(s.text("heartPracticeLine"), "安静等待可用的脉搏窗口");
    EXPECT_EQ(s.text("coverage.received"), "收到数据 0 秒");
    EXPECT_EQ(s.text("coverage.usable"), "质量可用 0 秒");
    EXPECT_EQ(s.text("coverage.interpreted"), "可解释 0 秒");
    EXPECT_EQ(s.text("coverage.reasons"), "未收到数据 12 秒");
}

// With the headband streaming, the body line reads the live motion and falls back once it goes stale.
TEST(MuseLabTraining, TheBodyLineFollowsLiveMotionAndWaitsWhenItIsStale)
{
    const auto zh = lab_test::language("zh");
    MuseLabStage s;
    s.open();
    // This stage uses the headband, so the test turns to the practice page itself instead of
    // relying on the page the sheet opens with.
    s.page("训练");
    s.choose("练习", "静坐");
    s.clickButton("开始这次练习");
    // Connecting after the start is deliberate order: the practice already runs for a second
    // before the first sample, and the line must still pick up the motion.
    s.connect();
    s.stream(4);
    // Checks the analyser's own state first, so a wrong line below points at the page and not at
    // the synthetic data.
    ASSERT_TRUE(s.muse->pipeline().analyzer().snapshot().motion.isFresh);
    EXPECT_EQ(s.text("bodyPracticeLine"), "此刻，头部较静稳。");
    // Only motion stops; EEG keeps flowing. Motion therefore goes stale while the link stays
    // alive, which is why the received time below must not be zero.
    s.stream(4, false);
    ASSERT_FALSE(s.muse->pipeline().analyzer().snapshot().motion.isFresh);
    EXPECT_EQ(s.text("bodyPracticeLine"), "可以感受坐姿，等头带数据回来。");
    EXPECT_NE(s.text("coverage.received"), "收到数据 0 秒") << "the headband's data were received";
}

TEST(MuseLabTraining, TheBodyAndHeartLinesReadTheirLiveValues)
{
    const auto zh = lab_test::language("zh");
    struct MotionCase {
        bool fresh;
        bool moving;
        const char* expected;
    };
    // All four combinations, because freshness decides first: a stale reading gives the waiting
    // line whether or not it says the body is moving.
    for (const auto& c : std::vector<MotionCase>{{true, true, "注意到身体在动，轻轻安顿下来。"},
                                                 {true, false, "此刻，头部较静稳。"},
                                                 {false, true, "可以感受坐姿，等头带数据回来。"},
                                                 {false, false, "可以感受坐姿，等头带数据回来。"}}) {
        tessavin::PhysiologyMotion motion;
        motion.isFresh = c.fresh;
        motion.moving = c.moving;
        EXPECT_EQ(MuseLabSheet::bodyPracticeLine(motion), c.expected) << c.fresh << c.moving;
    }
    struct PulseCase {
        bool valid;
        std::optional<double> bpm;
        const char* expected;
    };
    // A valid pulse is rounded to the nearest whole number, so 71.6 reads 72. A missing rate reads
    // 0 and a NaN a dash, while an invalid pulse hides its rate even when it has one.
    for (const auto& c : std::vector<PulseCase>{{true, 71.6, "候选脉搏 72 bpm"},
                                                {true, std::nullopt, "候选脉搏 0 bpm"},
                                                {false, 64.0, "安静等待可用的脉搏窗口"},
                                                {true, nan, "候选脉搏 — bpm"}}) {
        tessavin::PhysiologyPulse pulse;
        pulse.isValid = c.valid;
        pulse.candidateBPM = c.bpm;
        EXPECT_EQ(MuseLabSheet::heartPracticeLine(pulse), c.expected) << c.expected;
    }
}

// The baseline button of a mind practice: disabled until live EEG arrives, showing the clean seconds cut
// to whole ones and disabled while a baseline is collected, gone once it is ready.
TEST(MuseLabTraining, TheMindBaselineButtonWaitsForLiveEEGCountsWhileCollectingAndGoesWhenReady)
{
    const auto zh = lab_test::language("zh");
    MuseLabStage s;
    s.open();
    s.connect();
    s.page("训练");
    // The loops below stream for up to about two minutes, well inside this length, so the practice
    // cannot run out before the baseline is ready.
    s.choose("时长", "20 分钟");
    s.clickButton("开始这次练习");
    EXPECT_TRUE(s.find("verdict.Mind") && s.find("verdict.Focus")) << "both estimate cards";
    EXPECT_EQ(s.text("trainingBaseline"), "建立本次基线");
    EXPECT_FALSE(enabled(s, "trainingBaseline")) << "connected, no EEG accepted yet";
    s.stream(3);
    EXPECT_TRUE(enabled(s, "trainingBaseline"));
    // The clock moves without a tick and no event arrives, so the redraw is requested by hand. The
    // button has to become disabled from the age of the last sample alone.
    s.fixture.clock->advance(0.5);
    s.host().invalidate();
    EXPECT_FALSE(enabled(s, "trainingBaseline")) << "the last EEG sample is half a second old";
    // Fresh samples enable the button again before it is clicked; the skipped half second stays a
    // gap in the stream.
    s.stream(1);
    s.clickButton("建立本次基线");
    ASSERT_TRUE(s.muse->pipeline().analyzer().snapshot().calibration.isCollecting);
    // Clean seconds need not keep pace with streamed ones, so the loop waits for the count and not
    // for a fixed time. The limit of 40 rounds makes a stuck baseline fail at the check below
    // instead of hanging.
    for (int i = 0; i < 40 && s.muse->pipeline().analyzer().snapshot().calibration.cleanSeconds < 12; ++i) {
        s.stream(1);
    }
    // No time passes between this reading and the text lookup, so both describe the same count.
    // The cast cuts the fraction, as the title does: 12.75 would read 12.
    const double clean = s.muse->pipeline().analyzer().snapshot().calibration.cleanSeconds;
    ASSERT_GE(clean, 12);
    EXPECT_EQ(s.text("trainingBaseline"),
              "校准中 · " + std::to_string(static_cast<long long>(clean)) + " / 32 秒");
    EXPECT_FALSE(enabled(s, "trainingBaseline")) << "not again while collecting";
    for (int i = 0; i < 80 && !s.muse->pipeline().analyzer().snapshot().calibration.isReady; ++i) {
        s.stream(1);
    }
    ASSERT_TRUE(s.muse->pipeline().analyzer().snapshot().calibration.isReady);
    // Once ready the button is gone, not merely disabled, so the lookup itself must come back
    // empty.
    EXPECT_FALSE(s.find("trainingBaseline"));
    EXPECT_TRUE(s.muse->training().isRunning());
}

TEST(MuseLabTraining, TheBaselineTitleCutsTheCleanSecondsToWholeOnes)
{
    const auto zh = lab_test::language("zh");
    struct Case {
        bool collecting;
        double clean;
        const char* expected;
    };
    // Seconds are cut, not rounded: 12.7 reads 12. A huge value stops at 10^15, since converting
    // 1e300 to an integer type is undefined in C++, and NaN becomes a dash. When nothing is being
    // collected the count is ignored.
    for (const auto& c : std::vector<Case>{{true, 12.7, "校准中 · 12 / 32 秒"},
                                           {true, 0, "校准中 · 0 / 32 秒"},
                                           {true, 1e300, "校准中 · 1000000000000000 / 32 秒"},
                                           {true, nan, "校准中 · — / 32 秒"},
                                           {false, 12.7, "建立本次基线"}}) {
        tessavin::PhysiologyCalibration calibration;
        calibration.isCollecting = c.collecting;
        calibration.cleanSeconds = c.clean;
        EXPECT_EQ(MuseLabSheet::baselineButtonTitle(calibration), c.expected) << c.clean;
    }
}

TEST(MuseLabTraining, TheSoundToggleSetsAndStoresTheSetting)
{
    const auto zh = lab_test::language("zh");
    MuseLabStage s(false);
    s.open();
    ASSERT_FALSE(s.model->soundEnabled.get());
    // On and then off again, so both directions of the toggle are exercised from its initial off
    // state.
    for (const bool expected : {true, false}) {
        const auto toggle = s.inSight([&s] { return s.control(Role::toggle, "轻柔海浪声"); });
        ASSERT_TRUE(toggle);
        s.click(*toggle);
        EXPECT_EQ(s.model->soundEnabled.get(), expected);
        // The stored value must be present in both rounds: an optional holding false differs from
        // an empty one, so switching off has to write false and not just drop the key.
        EXPECT_EQ(s.fixture.defaults->boolValue("soundEnabled"), std::optional<bool>(expected));
    }
}

// The time text a practice and its record share: whole seconds rounded up, never negative, minutes not
// capped, and a value from a crafted file neither crashes nor wraps.
TEST(MuseLabTraining, TheTimeTextRoundsUpAndClampsWhatAFileCanHold)
{
    struct Case {
        double seconds;
        const char* expected;
    };
    // 59.9 rounds up to 60 and carries into 01:00. The largest values stop at 10^15 s, which is
    // 16666666666666 minutes and 40 seconds. Negative values become zero before formatting, and
    // NaN and infinity give a dash.
    for (const auto& c : std::vector<Case>{{0.2, "00:01"},
                                           {-3, "00:00"},
                                           {0, "00:00"},
                                           {600, "10:00"},
                                           {6000, "100:00"},
                                           {59.9, "01:00"},
                                           {1e300, "16666666666666:40"},
                                           {-1e300, "00:00"},
                                           {nan, "—"},
                                           {std::numeric_limits<double>::infinity(), "—"}}) {
        EXPECT_EQ(MuseLabSheet::timeText(c.seconds), c.expected) << c.seconds;
    }
}

TEST(MuseLabTraining, TheReasonLineListsTheThreeLargestReasonsOfHalfASecondOrMore)
{
    const auto zh = lab_test::language("zh");
    struct Case {
        // A map hands its entries over in key order, however they are written in the table, so the
        // expected order of equal durations is well defined.
        std::map<std::string, double> reasons;
        std::string expected;
    };
    // The half-second threshold applies before the cut to whole seconds, so 0.7 is listed yet
    // reads 0 while 0.4 is left out. With four reasons over the threshold the smallest goes. Ties
    // follow the key, so baseline precedes disconnected and streamGap. Unknown keys are printed as
    // they stand and case counts, so "Motion" is not translated. NaN is dropped and 1e300 stops at
    // 10^15.
    const std::vector<Case> cases{
        {{{"noData", 40.6}, {"motion", 12.2}, {"gap", 3.9}, {"contactPoor", 0.4}},
         "未收到数据 40 秒 · 头部运动 12 秒 · 数据间断 3 秒"},
        {{{"contactPoor", 0.7}}, "接触不佳 0 秒"},
        {{{"noData", 1}, {"motion", 9}, {"gap", 4}, {"quality", 6}},
         "头部运动 9 秒 · 信号未通过质量检查 6 秒 · 数据间断 4 秒"},
        {{{"contact", 2}, {"contactPoor", 1}}, "接触不足 2 秒 · 接触不佳 1 秒"},
        {{{"warmingUp", 2}, {"waiting", 1}}, "等待连续子窗 2 秒 · 积累窗口 1 秒"},
        {{{"newReason", 5}, {"Motion", 2}}, "newReason 5 秒 · Motion 2 秒"},
        {{{"streamGap", 3}, {"disconnected", 3}, {"baseline", 3}},
         "等待基线 3 秒 · 未收到数据 3 秒 · 采样中断 3 秒"},
        {{{"noData", 0.4}}, ""},
        {{{"noData", nan}, {"motion", 1e300}}, "头部运动 1000000000000000 秒"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MuseLabSheet::reasonLine(c.reasons), c.expected) << c.expected;
    }
}

// Pictures of the page in Chinese and in English under test-output/lab: idle with the sensor note and
// with the sensor-free one, a breath practice with its mark, the same paused, and a mind practice with
// both estimate cards on live synthetic EEG.
TEST(MuseLabTraining, LeavesPicturesOfThePage)
{
    using velmora::L10n;
    for (const char* code : {"zh", "en"}) {
        // Lives for one round of the loop, so both stages of a round are built and drawn in the
        // same language.
        const auto language = lab_test::language(code);
        // The ASSERTs inside return from this lambda only, so after a failed picture the test
        // still goes on to the next one.
        const auto picture = [code](MuseLabStage& s, const std::string& name) {
            const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "lab";
            std::filesystem::create_directories(folder);
            s.stage->settle();
            const auto image = kit::Graphics::render(s.host(), 2, velmora::DazirTheme::ink());
            ASSERT_TRUE(image);
            const auto path = folder / ("muse-lab-training-" + name + "-" + code + ".png");
            ASSERT_TRUE(kit::Graphics::writePNG(*image, path.string())) << path;
            int drawn = 0;
            // Samples every third row and column for pixels that differ from the background. A
            // page of 960 by 704 at scale 2 gives about 300,000 samples, so 2000 is under one
            // percent: enough to reject a blank picture without judging its content.
            for (int y = 0; y < image->pixelHeight(); y += 3) {
                for (int x = 0; x < image->pixelWidth(); x += 3) {
                    drawn += !kit_harness::near(image->pixel(x, y), velmora::DazirTheme::ink(), 0.01);
                }
            }
            EXPECT_GT(drawn, 2000) << name << " " << code;
        };
        {
            MuseLabStage s(false);
            s.open();
            picture(s, "idle-sensor");
            // Labels are looked up at run time because the same steps run in both languages; a
            // fixed Chinese title would not be found in the English round.
            s.choose(L10n::text("练习"), L10n::resolveStatus("自然呼吸", 0));
            picture(s, "idle-free");
            s.clickButton(L10n::text("开始这次练习"));
            practiseFor(s, 3);
            picture(s, "breath");
            s.clickButton(L10n::text("暂停"));
            // Confirms that the click took effect, so the picture named paused cannot show a
            // running practice.
            ASSERT_TRUE(s.muse->training().isPaused());
            picture(s, "paused");
        }
        // The first stage ended with its block, so this one starts from new models, now with the
        // headband in use.
        MuseLabStage s;
        s.open();
        s.connect();
        s.page(L10n::text("训练"));
        s.clickButton(L10n::text("开始这次练习"));
        // Twelve ticks of EEG and motion, so the cards are drawn from live data and not from their
        // empty state.
        s.stream(6);
        ASSERT_TRUE(s.find("verdict.Mind") && s.find("verdict.Focus"));
        picture(s, "mind");
    }
}

} // namespace
