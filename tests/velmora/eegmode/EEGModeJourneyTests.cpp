// The whole way a headband user goes, clicked through EEG mode's panel over a real application model:
// the bridge scans, offers a headband, connects, waits for data; synthetic EEG then carries the mode
// through the baseline to a world that follows the trend. Time is the fixture's manual clock.
#include "kit/ui/Graphics.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/eegmode/EEGModeCenterFixture.hpp"
#include "velmora/eegmode/EEGModePopoverContent.hpp"

#include <gtest/gtest.h>

namespace {

using eeg_test::bridgeEvent;
using tessavin::EEGModeState;
using tessavin::WorldInputPolicy;
using tessavin::WorldInputSource;
using Kind = EEGModeState::Kind;

struct Journey : eeg_test::CenterFixture {
    kit_harness::Language chinese{"zh_CN.UTF-8"};
    std::unique_ptr<kit_harness::Stage> stage;
    synthetic::EEGSignal eeg;
    std::uint64_t motionSequence = 0;

    Journey()
    {
        // The panel as the overlay builds it: the centre's published values in, every action back to it.
        stage = std::make_unique<kit_harness::Stage>(
            [this] {
                velmora::EEGModePopoverContent content;
                content.status = center->status.get();
                content.devices = center->devices.get();
                content.battery = center->battery.get();
                content.syntheticTrend = center->syntheticTrend.get();
                content.animated = false;
                content.width = 340;
                content.perform = [this](const velmora::EEGModeAction& action) { center->perform(action); };
                return content.body();
            },
            kit::Size{340, 760});
    }
    Kind kind() const { return center->status.get().state.kind; }
    std::optional<kit::ViewInfo> find(const std::string& id)
    {
        stage->host->invalidate();
        stage->host->update();
        return stage->host->find(kit::ViewQuery::byIdentifier(id));
    }
    void click(const std::string& id)
    {
        const auto view = find(id);
        ASSERT_TRUE(view) << id;
        stage->host->pointerPressed(view->frame.center());
        stage->host->pointerReleased(view->frame.center());
        stage->host->update();
    }
    /// A still head: EEG at 256 Hz and a resting accelerometer and gyroscope at 52 Hz for half a second.
    void streamHalfSecondStill()
    {
        const double from = clock->uptime();
        for (double t = from; t < from + 0.5; t += 1.0 / 256) {
            transport->queued.push_back(synthetic::eegSample(eeg.at(t), ++eegSequence, t));
        }
        for (double t = from; t < from + 0.5; t += 1.0 / 52) {
            ++motionSequence;
            transport->queued.push_back(synthetic::motionSample("accel", {0, 0, 1}, motionSequence, t));
            transport->queued.push_back(synthetic::motionSample("gyro", {0.5, -0.3, 0.2}, motionSequence, t));
        }
        clock->advance(0.5);
        model->tick();
    }
    /// Streams until the centre publishes `until`, at most `limit` seconds of headband time; the
    /// calibrating seconds seen on the way, in order.
    std::vector<double> streamUntil(Kind until, double limit)
    {
        std::vector<double> baseline;
        for (double spent = 0; spent < limit && kind() != until; spent += 0.5) {
            streamHalfSecondStill();
            if (kind() == Kind::calibrating) {
                baseline.push_back(center->status.get().state.seconds);
            }
        }
        return baseline;
    }
};

TEST(EEGModeJourney, FromOffThroughAHeadbandAndABaselineToAWorldThatFollows)
{
    Journey j;
    j.second();
    ASSERT_EQ(j.kind(), Kind::off);

    j.click("eegPrimaryAction"); // "开启 EEG 模式"
    EXPECT_TRUE(j.model->useMuse.get());
    EXPECT_EQ(j.model->worldInputPolicy.get(), WorldInputPolicy::eeg);
    j.second();
    EXPECT_EQ(j.transport->launches, 1) << "the bridge starts";
    j.transport->queued.push_back(bridgeEvent("status", "scanning"));
    j.second();
    EXPECT_EQ(j.kind(), Kind::scanning);
    EXPECT_TRUE(j.find("eegStopScan"));

    tessavin::RuriRirideEvent found("devices");
    found.devices = {{"A1", "Muse-0A1F", -60, std::nullopt}};
    j.transport->queued.push_back(found);
    j.second();
    ASSERT_EQ(j.kind(), Kind::choosingDevice);
    j.click("eegConnectDevice");
    ASSERT_FALSE(j.transport->sent.empty());
    EXPECT_EQ(j.transport->sent.back().command, "connect");
    EXPECT_EQ(j.transport->sent.back().id, "A1");

    j.transport->queued.push_back(bridgeEvent("status", "connecting"));
    j.second();
    EXPECT_EQ(j.kind(), Kind::connecting);
    j.transport->queued.push_back(bridgeEvent("status", "connected"));
    j.transport->queued.push_back(synthetic::deviceInfo("Muse S", "51"));
    j.second();
    ASSERT_EQ(j.kind(), Kind::signal) << "connected, waiting for the signal";
    EXPECT_FALSE(j.model->eegModeInputs().hasLiveEEG) << "no EEG has come yet";

    j.streamUntil(Kind::needsBaseline, 30);
    ASSERT_EQ(j.kind(), Kind::needsBaseline) << "a clean still signal asks for the baseline";
    EXPECT_EQ(j.find("eegPrimaryAction")->label, "建立基线");
    EXPECT_FALSE(j.center->status.get().worldResponding);

    j.click("eegPrimaryAction");
    j.streamHalfSecondStill();
    EXPECT_EQ(j.kind(), Kind::calibrating);
    const auto baseline = j.streamUntil(Kind::live, 60);
    ASSERT_EQ(j.kind(), Kind::live);
    ASSERT_FALSE(baseline.empty());
    EXPECT_TRUE(std::is_sorted(baseline.begin(), baseline.end())) << "the baseline only grows";
    EXPECT_GE(baseline.back(), 30);

    // The world takes the trend once the signal has held for a while.
    for (double spent = 0; spent < 30 && !j.center->status.get().worldResponding; spent += 0.5) {
        j.streamHalfSecondStill();
    }
    EXPECT_TRUE(j.center->status.get().worldResponding);
    EXPECT_EQ(j.model->worldInput.get().source, WorldInputSource::eegExperimental);
    EXPECT_EQ(j.find("eegPrimaryAction")->label, "关闭 EEG 模式");
}

} // namespace
