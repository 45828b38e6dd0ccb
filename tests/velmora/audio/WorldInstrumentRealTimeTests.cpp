/*
 * Strikes one note on an output that the test renders by hand, and checks that both takes begin on
 * the same frame after a fixed delay and that the voice and engine come to rest once the longer
 * take is over.
 */
#include "velmora/audio/WorldInstrumentAudio.hpp"

#include "AudioTestSupport.hpp"
#include "kit/foundation/MainQueue.hpp"

#include "helpers/CapturingAudioOutput.hpp"

#include <gtest/gtest.h>

namespace {

using namespace velmora;
namespace DSP = WorldInstrumentDSP;

using CapturingOutput = sorelle_test::CapturingAudioOutput;

TEST(WorldInstrumentRealTime, NearAndFarTakesStartOnTheSameFrameEightMillisecondsOn)
{
    kit::MainQueue queue;
    CapturingOutput* output = nullptr;
    WorldInstrumentAudio instrument(
        [&](double rate, const kit::AudioLatencyPolicy&) {
            auto capturing = std::make_unique<CapturingOutput>();
            // The engine owns the output; this pointer is for rendering and is valid only as long
            // as that engine lives.
            output = capturing.get();
            return std::make_unique<kit::AudioEngine>(rate, std::move(capturing), queue);
        },
        queue,
        [] {
            std::vector<DSP::NotePair> bank(20);
            for (auto& pair : bank) {
                pair.near = {std::vector<float>(500, 1.0f), std::vector<float>(500, 1.0f)};
                pair.far = {std::vector<float>(900, 2.0f), std::vector<float>(900, 2.0f)};
            }
            return bank;
        },
        [](std::function<void()> job) { job(); });
    instrument.setContext(0.5);
    instrument.setEnabled(true);
    // The job already ran inside setEnabled, so one drain is enough to become ready.
    queue.drain();
    ASSERT_TRUE(instrument.isReady());
    ASSERT_TRUE(instrument.noteOn(2));
    ASSERT_NE(output, nullptr);
    std::vector<float> left(2048), right(2048);
    output->render(2048, left.data(), right.data());
    const auto first = std::find_if(left.begin(), left.end(), [](float s) { return s != 0; }) - left.begin();
    EXPECT_EQ(first, 256) << "8 ms at 32,000 Hz";
    // No volume was set, so 0.08 is the starting level: 0.08 × 0.7071 × (1 + 2) is about 0.170.
    EXPECT_NEAR(left[first], 0.08f * std::sin(std::numbers::pi_v<float> / 4) * 3, 1e-5)
        << "both takes at once";
    // The far take's 900 frames end at 256 + 900 = 1,156, inside the 2,048 rendered.
    EXPECT_EQ(left[first + 900], 0.0f);
    output->endCycle();
    queue.drain();
    EXPECT_EQ(instrument.voiceNote(0), std::nullopt);
    EXPECT_FALSE(instrument.engine()->isRunning());
}

} // namespace
