#include "HeadbandLiveFixture.hpp"
#include "tessavin/headband/MuseWorldInputAdapter.hpp"

namespace {

using tessavin::EyeObservationState;
using tessavin::EyeReferenceStage;

// The eye estimate runs on the live model's own EEG: a personal reference from weak and strong alpha, then
// eyes-closed periods whose length the test sets through the wall clock the tick dates them with.
class HeadbandLiveEyeTest : public testing_support::HeadbandLiveFixture {
  protected:
    void SetUp() override
    {
        connectHeadband();
        restartStreamClock();
        eyesOpen();
        stream(5);
    }

    void eyesOpen() { eeg.tones = {{10, 2}, {20, 6}, {6, 6}}; }
    void eyesClosed() { eeg.tones = {{10, 30}, {20, 3}, {6, 3}}; }

    template <class Condition> bool streamUntil(Condition condition, double seconds)
    {
        for (double spent = 0; spent < seconds; spent += 0.5) {
            if (condition()) {
                return true;
            }
            stream(0.5);
        }
        return condition();
    }

    void buildReference()
    {
        model->beginOpenEyeReference();
        ASSERT_TRUE(
            streamUntil([&] { return model->eyeEstimator().stage() == EyeReferenceStage::needsClosed; }, 90))
            << model->eyeReferenceStatus();
        EXPECT_EQ(model->eyeReferenceStatus(), "睁眼参考已采集；准备好后开始闭眼参考");
        eyesClosed();
        stream(5);
        ASSERT_TRUE(model->beginClosedEyeReference());
        ASSERT_TRUE(streamUntil(
            [&] { return model->eyeEstimator().stage() != EyeReferenceStage::collectingClosed; }, 90));
        ASSERT_EQ(model->eyeEstimator().stage(), EyeReferenceStage::ready) << model->eyeReferenceStatus();
        EXPECT_EQ(model->eyeReferenceStatus(),
                  "个人参考可区分 · " + *model->eyeEstimator().channel() + " · 实验估计");
    }

    // Streams closed-eye EEG until the estimate says closed, then on until the last valid window is dated
    // `length` seconds after the period began; then the head moves, which makes the windows unusable.
    void closedPeriodOf(double length, const std::function<void()>& whileClosed = {})
    {
        eyesClosed();
        ASSERT_TRUE(streamUntil([&] { return model->eyeState() == EyeObservationState::closed; }, 30));
        if (whileClosed) {
            whileClosed();
        }
        const kit::Date began = *model->eyeEstimator().stateChangedAt();
        auto seen = model->eyeEstimator().lastValidAt();
        // A new window comes every second, every other tick: date the tick two after a new one.
        for (int guard = 0; guard < 40; ++guard) {
            stream(0.5);
            if (model->eyeEstimator().lastValidAt() != seen) {
                seen = model->eyeEstimator().lastValidAt();
                if (seen->seconds - began.seconds + 1 >= length) {
                    break;
                }
            }
        }
        stream(0.5);
        clock->setNow(kit::Date{began.seconds + length - 0.5});
        stream(0.5); // this tick sees the next window, dated began + length
        ASSERT_DOUBLE_EQ(model->eyeEstimator().lastValidAt()->seconds - began.seconds, length);
        rotation = {90, 90, 90};
        ASSERT_TRUE(streamUntil([&] { return model->eyeState() == EyeObservationState::unknown; }, 10));
        rotation = {0.5, -0.3, 0.2};
        ended = kit::Date{began.seconds + length};
        started = began;
    }

    kit::Date started;
    kit::Date ended;
};

TEST_F(HeadbandLiveEyeTest, ClosedPeriodsUnderThreeSecondsAreDroppedAndLongerOnesEndAtTheLastValidWindow)
{
    buildReference();
    closedPeriodOf(2.5);
    EXPECT_TRUE(model->eyeIntervals().empty());

    eyesOpen();
    stream(6);
    closedPeriodOf(3.0);
    ASSERT_EQ(model->eyeIntervals().size(), 1u);
    const auto& interval = model->eyeIntervals().front();
    EXPECT_EQ(interval.startedAt, started);
    EXPECT_EQ(interval.endedAt, ended); // the last valid window, not when the movement was noticed
    EXPECT_LT(ended.seconds, clock->now().seconds);
    EXPECT_EQ(interval.algorithmVersion, "eye-alpha-temporal-0.3");
    EXPECT_EQ(interval.channel, *model->eyeEstimator().channel());

    // Logging switched off during a period drops it, even when switched on again before it ends.
    eyesOpen();
    stream(6);
    closedPeriodOf(4.0, [&] {
        model->setRecordEyeIntervals(false);
        model->setRecordEyeIntervals(true);
    });
    EXPECT_EQ(model->eyeIntervals().size(), 1u);

    // The log is on disk.
    makeModel();
    EXPECT_EQ(model->eyeIntervals().size(), 1u);
}

TEST_F(HeadbandLiveEyeTest, TheWorldInputAdapterReadsTheLiveModelsPipeline)
{
    stream(3);
    const tessavin::WorldInputIdentity identity{tessavin::WorldInputOrigin::live, "muse", std::nullopt};
    const auto inputs = tessavin::MuseWorldInputAdapter::inputs(*model->signalPipeline(), identity, true,
                                                                model->feedbackEnabled(), clock->uptime());
    EXPECT_TRUE(inputs.eeg.connected);
    EXPECT_FALSE(inputs.eeg.feedbackUsable);
    EXPECT_TRUE(inputs.motion.sampleEnd.has_value());
    EXPECT_TRUE(inputs.eeg.windowEnd.has_value());
    EXPECT_FALSE(inputs.motion.moving);
}

} // namespace
