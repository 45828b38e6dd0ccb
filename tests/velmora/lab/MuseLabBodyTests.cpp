// The sensor lab's motion and optics page over a live headband model fed through the fake bridge: what it
// shows with nothing connected, the head's motion words as the IMU goes stale, the axis values, the raw
// optics grid, and the pulse and blood-oxygen readings.
#include "MuseLabStage.hpp"

#include <cmath>
#include <limits>
#include <set>

using lab_test::MuseLabStage;
using velmora::MuseLabSheet;

namespace {

// Readings with a fixed place keep it and show a dash or a waiting line, with the unit still there
// for the axes and the pulse. The variability line and the optics group are left out altogether
// until there is something to show.
TEST(MuseLabBody, WithNothingConnectedEveryReadingWaits)
{
    const auto zh = lab_test::language("zh");
    MuseLabStage s;
    s.open();
    s.page("运动与光学");
    EXPECT_EQ(s.text("motionState"), "等待新鲜 IMU");
    for (const char* axis : {"x", "y", "z"}) {
        EXPECT_EQ(s.text(std::string("accel.") + axis), std::string(axis) + "  — g");
        EXPECT_EQ(s.text(std::string("gyro.") + axis), std::string(axis) + "  — °/s");
    }
    EXPECT_EQ(s.text("accel.rate"), "等待数据 / 规格未知 · 0 样本");
    EXPECT_EQ(s.text("gyro.rate"), "等待数据 / 规格未知 · 0 样本");
    EXPECT_EQ(s.text("pulseValue"), "— bpm");
    EXPECT_EQ(s.text("spo2Value"), "—");
    EXPECT_FALSE(s.find("pulseVariability"));
    EXPECT_FALSE(s.find("opticsGroup"));
}

// Runs the head through rest, movement and silence in one connection, so that the last known
// movement is still recent when the IMU stops. Freshness has to be judged before movement, or the
// old word would stay on the page.
TEST(MuseLabBody, AStaleIMUWaitsEvenWhileTheHeadWasLastSeenMoving)
{
    const auto zh = lab_test::language("zh");
    MuseLabStage s;
    s.open();
    s.page("运动与光学");
    s.connect();
    s.stream(3);
    EXPECT_EQ(s.text("motionState"), "当前较静稳");
    EXPECT_EQ(s.text("accel.z"), "z  1.000 g");
    EXPECT_EQ(s.text("gyro.x"), "x  0.500 °/s");
    s.rotation = {60, -45, 30};
    s.stream(3);
    EXPECT_EQ(s.text("motionState"), "有明显头部运动");
    s.stream(3, false); // EEG goes on, the IMU falls silent
    const auto& motion = s.muse->pipeline().analyzer().snapshot().motion;
    // The silence must have been long enough for the analysis itself to call the motion stale;
    // otherwise the texts below would prove nothing.
    ASSERT_FALSE(motion.isFresh);
    // Whether the moving flag survives the silence is left open. If it does, this check shows that
    // staleness takes precedence; the check after it holds in both cases.
    if (motion.moving) {
        EXPECT_EQ(s.text("motionState"), "等待新鲜 IMU") << "stale wins over moving";
    }
    EXPECT_EQ(s.text("motionState"), "等待新鲜 IMU");
}

TEST(MuseLabBody, RawOpticsFillFourRowsOfFourAndNameAMissingSensor)
{
    const auto zh = lab_test::language("zh");
    MuseLabStage s;
    s.open();
    s.page("运动与光学");
    s.connect("Muse S Athena", "1031");
    std::vector<std::optional<double>> values;
    for (int i = 1; i <= 16; ++i) {
        // Steps of one eighth are exact in binary and fit in three decimals, so sensor 1 carries
        // 100.125 and must read exactly that. Sensor 7 has no value, which is different from a
        // value of zero.
        values.push_back(i == 7 ? std::nullopt : std::optional<double>(100.0 + i / 8.0));
    }
    s.deliver(
        {synthetic::sample("optics", synthetic::opticsChannels(), "uA", 64, values, 1, s.uptime() + 0.1)});
    ASSERT_TRUE(s.find("opticsGroup"));
    // Sixteen cells with four distinct row positions and four distinct column positions make up
    // the grid. Rounding keeps tiny layout differences from counting as extra rows or columns.
    std::set<double> rows;
    std::set<double> columns;
    for (int i = 1; i <= 16; ++i) {
        const auto cell = s.inSight([&s, i] { return s.find("optics." + std::to_string(i)); });
        ASSERT_TRUE(cell) << i;
        EXPECT_TRUE(s.shows("OPTICS" + std::to_string(i)));
        // The height is taken relative to the first cell, looked up again at the same moment, so a
        // page that moves while a cell is brought into sight does not change the result.
        rows.insert(std::round(cell->frame.center().y - s.find("optics.1")->frame.center().y));
        columns.insert(std::round(cell->frame.x));
    }
    EXPECT_EQ(rows.size(), 4u);
    EXPECT_EQ(columns.size(), 4u);
    EXPECT_EQ(s.text("optics.1"), "100.125 µA");
    EXPECT_EQ(s.text("optics.7"), "缺失");
}

TEST(MuseLabBody, PulseAndOxygenReadingsRoundAndShowOnlyWhatTheAnalysisVouchesFor)
{
    struct Case {
        bool valid;
        std::optional<double> bpm;
        std::optional<double> prv;
        const char* reading;
        std::optional<std::string> variability;
    };
    // The validity flag governs the pulse rate but not the variability, which appears whenever it
    // has a value: the second case hides 71.6 and still shows 42.4 as 42 ms. Both numbers are
    // rounded, so 71.6 reads 72 and 42.6 reads 43. A valid pulse without a candidate reads 0,
    // while one that is not a number reads as a dash.
    const std::vector<Case> cases{
        {true, 71.6, std::nullopt, "72 bpm", std::nullopt},
        {false, 71.6, 42.4, "— bpm", "PPG-derived PRV · RMSSD 42 ms"},
        {true, std::nullopt, 42.6, "0 bpm", "PPG-derived PRV · RMSSD 43 ms"},
        {true, std::numeric_limits<double>::quiet_NaN(), std::nullopt, "— bpm", std::nullopt},
    };
    for (const auto& c : cases) {
        tessavin::PhysiologyPulse pulse;
        pulse.isValid = c.valid;
        pulse.candidateBPM = c.bpm;
        pulse.prvRMSSDMilliseconds = c.prv;
        EXPECT_EQ(MuseLabSheet::pulseReading(pulse), c.reading);
        EXPECT_EQ(MuseLabSheet::pulseVariability(pulse), c.variability);
    }
    tessavin::PhysiologySpO2 oxygen;
    oxygen.percent = 96.6;
    // The percentage is already set but not yet valid, so it must stay hidden. Once the flag is
    // set, the same 96.6 rounds to 97.
    EXPECT_EQ(MuseLabSheet::oxygenReading(oxygen), "—");
    oxygen.isValid = true;
    EXPECT_EQ(MuseLabSheet::oxygenReading(oxygen), "97%");
}

} // namespace
