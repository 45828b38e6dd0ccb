/*
 * Plays the world instrument on an offline output with a tiny bank of constant samples, so that
 * levels and note ends can be worked out by hand. The fixture keeps background jobs in a list and
 * runs the main queue on demand, which lets a test stop between enabling, preparing, rendering and
 * completion. Time passes only as frames are rendered: a strike fills a voice, rendering its
 * longer take to the end frees it, and the engine pauses when no voice is left.
 */
#include "AudioTestSupport.hpp"

#include "kit/foundation/MainQueue.hpp"
#include "velmora/audio/WorldInstrumentAudio.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace velmora;
using velmora_audio_test::OfflineEngines;
namespace DSP = WorldInstrumentDSP;

// The near take is the shorter, so from frame 400 to 1,000 the far take sounds alone, and it
// decides when the voice ends.
constexpr std::size_t nearFrames = 400;
constexpr std::size_t farFrames = 1000;

// A small bank whose takes are easy to recognise: near takes hold 1, far takes 2.
std::vector<DSP::NotePair> smallBank()
{
    std::vector<DSP::NotePair> bank(20);
    for (auto& pair : bank) {
        pair.near = {std::vector<float>(nearFrames, 1.0f), std::vector<float>(nearFrames, 1.0f)};
        pair.far = {std::vector<float>(farFrames, 2.0f), std::vector<float>(farFrames, 2.0f)};
    }
    return bank;
}

// Member order matters: the instrument is built last, from the queue, the engines, the counter and
// the job list, and is destroyed first, while those still exist.
struct InstrumentFixture : ::testing::Test {
    kit::MainQueue queue;
    OfflineEngines engines{queue};
    int bankRenders = 0;
    // Jobs wait here until a test runs them, so the state during preparation can be looked at.
    std::vector<std::function<void()>> backgroundJobs;
    WorldInstrumentAudio instrument{
        engines.factory(), queue,
        [this] {
            ++bankRenders;
            return smallBank();
        },
        [this](std::function<void()> job) { backgroundJobs.push_back(std::move(job)); }};

    // Runs the waiting jobs on the test's own thread, then drains the main queue so that whatever
    // they posted there takes effect before the next check.
    void finishBackground()
    {
        for (auto& job : backgroundJobs) {
            job();
        }
        backgroundJobs.clear();
        queue.drain();
    }
    void ready()
    {
        instrument.setEnabled(true);
        finishBackground();
        ASSERT_TRUE(instrument.isReady());
    }
    // Before the graph is built there is no output, and only the queue is drained. After
    // rendering, the drain lets the completions of finished takes reach the instrument.
    void render(std::uint32_t frames)
    {
        if (engines.output != nullptr) {
            engines.output->render(frames);
        }
        queue.drain();
    }
    // One entry per voice in position order, with −1 for a free voice.
    std::vector<int> sounding() const
    {
        std::vector<int> notes;
        for (std::size_t i = 0; i < instrument.voiceTotal(); ++i) {
            notes.push_back(instrument.voiceNote(i).value_or(-1));
        }
        return notes;
    }
};

TEST_F(InstrumentFixture, PreparesTheBankOnceAndAnnouncesReadiness)
{
    int readyCalls = 0;
    instrument.onReady = [&] {
        ++readyCalls;
        EXPECT_TRUE(instrument.isReady());
    };
    EXPECT_FALSE(instrument.noteOn(0));
    // Enabling twice while preparation is under way must queue a single job.
    instrument.setEnabled(true);
    instrument.setEnabled(true);
    EXPECT_EQ(backgroundJobs.size(), 1u);
    EXPECT_FALSE(instrument.noteOn(0)) << "not ready while preparing";
    finishBackground();
    EXPECT_EQ(readyCalls, 1);
    EXPECT_EQ(bankRenders, 1);
    ASSERT_NE(instrument.engine(), nullptr) << "enabled and ready: the graph is built";
    EXPECT_EQ(engines.latency, kit::AudioLatencyPolicy::responsive())
        << "a key keeps a short path to its sound";
    EXPECT_EQ(instrument.voiceTotal(), 12u);
    EXPECT_FALSE(instrument.engine()->isRunning());

    instrument.setEnabled(false);
    instrument.setEnabled(true);
    EXPECT_TRUE(backgroundJobs.empty()) << "the bank stays prepared";
    EXPECT_TRUE(instrument.noteOn(3));
}

TEST_F(InstrumentFixture, TurnedOffDuringPreparationBuildsNoGraphUntilOn)
{
    // The bank is still finished after the instrument is turned off, but the engine is built only
    // at the next enable, which needs no second preparation.
    instrument.setEnabled(true);
    instrument.setEnabled(false);
    finishBackground();
    EXPECT_TRUE(instrument.isReady());
    EXPECT_EQ(instrument.engine(), nullptr);
    EXPECT_FALSE(instrument.noteOn(1));
    instrument.setEnabled(true);
    EXPECT_NE(instrument.engine(), nullptr);
}

TEST_F(InstrumentFixture, HeldNoteIsRefusedUntilReleasedAndRefusalsChangeNothing)
{
    ready();
    EXPECT_TRUE(instrument.noteOn(4));
    EXPECT_FALSE(instrument.noteOn(4));
    // Releasing a key makes the note playable again without cutting its sound, so the next strike
    // takes voice 1 while voice 0 rings on.
    instrument.noteOff(4);
    EXPECT_TRUE(instrument.noteOn(4));
    EXPECT_EQ(sounding()[0], 4);
    EXPECT_EQ(sounding()[1], 4) << "the first strike still rings";
    // Valid notes are 0 to 19, one for each pair in the bank.
    EXPECT_FALSE(instrument.noteOn(-1));
    EXPECT_FALSE(instrument.noteOn(20));
    instrument.setVolume(0);
    EXPECT_FALSE(instrument.noteOn(7));
    EXPECT_EQ(instrument.held().size(), 0u) << "volume 0 stops everything";
}

TEST_F(InstrumentFixture, ThirteenthNoteTakesTheVoiceStruckLongestAgo)
{
    ready();
    for (int note = 0; note < 12; ++note) {
        ASSERT_TRUE(instrument.noteOn(note));
    }
    // Serials count strikes from 1. Twelve notes give voices 0 to 11 the serials 1 to 12; note 12
    // replaces serial 1 in voice 0 and becomes 13, which leaves voice 1, with serial 2, as the
    // oldest for note 13.
    EXPECT_EQ(instrument.voiceSerial(0), 1u);
    EXPECT_TRUE(instrument.noteOn(12));
    EXPECT_EQ(instrument.voiceNote(0), 12);
    EXPECT_EQ(instrument.voiceSerial(0), 13u);
    EXPECT_TRUE(instrument.noteOn(13));
    EXPECT_EQ(instrument.voiceNote(1), 13);

    // The first voice's old far take would have ended by now; its completion must not free the reused voice.
    render(farFrames + 10);
    EXPECT_EQ(instrument.voiceNote(0), std::nullopt) << "its own take ended";
    EXPECT_FALSE(instrument.engine()->isRunning()) << "the last far take ended: the engine pauses";

    EXPECT_TRUE(instrument.noteOn(14));
    EXPECT_TRUE(instrument.engine()->isRunning());
    EXPECT_EQ(instrument.voiceNote(0), 14) << "free voices: the lowest position";
}

TEST_F(InstrumentFixture, ReusedVoicesOldCompletionChangesNothing)
{
    ready();
    for (int note = 0; note < 12; ++note) {
        instrument.noteOn(note);
    }
    // 900 of the far take's 1,000 frames have now been played.
    render(farFrames - 100);
    instrument.noteOn(12); // takes voice 0 just before its first far take ends
    for (int note = 0; note < 12; ++note) {
        instrument.noteOff(note);
    }
    // The eleven untouched voices reach frame 1,100 and end, while voice 0 is only 200 frames into
    // note 12. If the completion of its old take were accepted, the voice would be freed and the
    // engine paused with a note still sounding.
    render(200); // the other eleven end now; voice 0 plays note 12 on
    EXPECT_EQ(instrument.voiceNote(0), 12);
    EXPECT_TRUE(instrument.engine()->isRunning());
    render(farFrames);
    EXPECT_EQ(instrument.voiceNote(0), std::nullopt);
    EXPECT_FALSE(instrument.engine()->isRunning());
}

TEST_F(InstrumentFixture, StopAllSilencesAtOnceAndLateCompletionsChangeNothing)
{
    ready();
    instrument.setContext(0.5);
    instrument.noteOn(1);
    instrument.noteOn(2);
    render(100);
    // The note is still sounding, so the new zoom starts a glide, and stopAll has one to cut
    // short.
    instrument.setContext(1);
    ASSERT_TRUE(instrument.isRamping());
    instrument.stopAll();
    EXPECT_TRUE(instrument.held().empty());
    EXPECT_FALSE(instrument.isRamping());
    EXPECT_FALSE(instrument.engine()->isRunning());
    EXPECT_EQ(instrument.engine()->mainMixerNode().outputVolume(), 0);
    // The glide is not left half way: both mixers land on the gains of the last zoom.
    EXPECT_EQ(instrument.nearMixer()->outputVolume(), 1.0f);
    EXPECT_EQ(instrument.farMixer()->outputVolume(), instrument.desiredGains().far);
    EXPECT_EQ(sounding(), std::vector<int>(12, -1));
    // Serial 0 marks a voice with no strike, since strikes count from 1.
    EXPECT_EQ(instrument.voiceSerial(0), 0u);
    // Lets anything the stopped takes left in the queue run first. Were it still to count, it
    // could free voice 0 under the new note.
    queue.drain();
    EXPECT_TRUE(instrument.noteOn(1));
    render(50);
    EXPECT_EQ(instrument.voiceNote(0), 1);
}

TEST_F(InstrumentFixture, VolumeRows)
{
    struct Row {
        double volume;
        float desired;
    };
    // The rows fit 0.32 × volume with the volume held between 0 and 0.5: 0.25 gives 0.08, while
    // 0.5 and 0.6 both give 0.16.
    for (const Row& row : {Row{0.6, 0.16f}, Row{0.25, 0.08f}, Row{0.5, 0.16f}, Row{-1, 0}}) {
        instrument.setVolume(row.volume);
        EXPECT_NEAR(instrument.desiredVolume(), row.desired, 1e-7) << row.volume;
    }
    // Sets a level other than 0 first, so that a NaN that is ignored can be told from one taken as
    // 0.
    instrument.setVolume(0.25);
    instrument.setVolume(std::numeric_limits<double>::quiet_NaN());
    EXPECT_NEAR(instrument.desiredVolume(), 0.08f, 1e-7);
    ready();
    instrument.noteOn(0);
    instrument.setVolume(0.5);
    EXPECT_NEAR(instrument.engine()->mainMixerNode().outputVolume(), 0.16f, 1e-7);
}

// The split glides on the render side: only rendered frames move it, however late the main thread runs.
TEST_F(InstrumentFixture, ZoomSplitsNearAndFarAndRampsOnlyWhileRunning)
{
    struct Row {
        double zoom;
        float near, far;
    };
    // The rows fit an equal-power split over a smoothed zoom. For 0.25 the smoothing gives 3 ×
    // 0.0625 − 2 × 0.015625 = 0.15625; the sine and cosine of that share of a quarter turn are
    // 0.243 and 0.970. Zooms above 1 count as 1.
    for (const Row& row :
         {Row{0, 0, 1}, Row{0.25, 0.243f, 0.970f}, Row{0.5, 0.7071f, 0.7071f}, Row{1, 1, 0}, Row{3, 1, 0}}) {
        instrument.setContext(row.zoom);
        EXPECT_NEAR(instrument.desiredGains().near, row.near, 5e-4) << row.zoom;
        EXPECT_NEAR(instrument.desiredGains().far, row.far, 5e-4) << row.zoom;
    }
    instrument.setContext(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(instrument.desiredGains().near, 1.0f);

    ready();
    instrument.setContext(0.25);
    EXPECT_FALSE(instrument.isRamping()) << "paused: the mixers take the gains at once";
    EXPECT_NEAR(instrument.nearMixer()->outputVolume(), 0.243f, 5e-4);

    instrument.noteOn(5);
    instrument.setContext(1);
    ASSERT_TRUE(instrument.isRamping());
    const auto frames = [](double seconds) {
        return std::uint32_t(std::lround(seconds * WorldInstrumentAudio::sampleRate));
    };
    // A sixth of the way in a thirtieth of a second, as the split always moved: here half that time, while
    // the note still sounds.
    render(frames(1.0 / 60));
    // After a thirtieth of a second 0.84 of the distance is left, so after half that time √0.84,
    // about 0.917, is left. The near gain is then 0.243 + 0.757 × 0.083, about 0.306. At 32,000 Hz
    // this is some 533 frames, well inside the 1,000 of the far take.
    EXPECT_NEAR(instrument.nearMixer()->outputVolume(), 0.243f + (1 - 0.243f) * (1 - std::sqrt(0.84f)), 1e-3);
    EXPECT_TRUE(instrument.isRamping());
    render(frames(1)); // the note ends and the engine pauses: the split lands where the camera is
    EXPECT_FALSE(instrument.isRamping());
    EXPECT_EQ(instrument.nearMixer()->outputVolume(), 1.0f);
    EXPECT_EQ(instrument.farMixer()->outputVolume(), instrument.desiredGains().far);
}

TEST_F(InstrumentFixture, BothTakesSoundTogetherThroughTheirMixers)
{
    ready();
    instrument.setVolume(0.5); // 0.16
    instrument.setContext(0.5);
    ASSERT_TRUE(instrument.noteOn(9));
    const auto samples = engines.output->render(farFrames + 10);
    const float gain = std::sin(std::numbers::pi_v<float> / 4);
    // With both gains at 0.7071 the first frame is 0.16 × 0.7071 × 3, about 0.339. Once the near
    // take has ended 0.226 is left, and from frame 1,000 silence.
    EXPECT_NEAR(samples.left[0], 0.16f * gain * (1 + 2), 1e-5) << "near and far from the first frame";
    EXPECT_NEAR(samples.left[nearFrames], 0.16f * gain * 2, 1e-5) << "the far take rings on";
    EXPECT_EQ(samples.left[farFrames], 0.0f);
}

} // namespace
