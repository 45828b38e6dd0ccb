/*
 * Drives the ambient sound without a sound card or real time: an offline output renders samples on
 * request, and the tests move the clock and fire the timers by hand. Most tests set the public
 * inputs (phase, style, volume, weather), call updateTargets() or setWeather(), and read the
 * target levels. Others render sound and compare it with a reference generator, or measure its
 * tones. The order render, advance, fire matters, since the fade runs in the rendered sound while
 * the timer callback notices when it has settled. The last test uses a real Pulse output with no
 * server behind it.
 */
#include "AudioTestSupport.hpp"
#include "support/doubles/ManualClock.hpp"
#include "helpers/Goertzel.hpp"

#include "kit/audio/pulse/PulseAudioOutput.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "velmora/audio/AmbientAudio.hpp"
#include "velmora/audio/DazirGenerator.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace velmora;
using tessavin::SessionPhase;
using velmora_audio_test::ManualTimers;
using velmora_audio_test::OfflineEngines;

// The full level behind the expected numbers; the fixture leaves the volume at its default. The
// working phase takes 0.84 of it: 0.075 × 0.84 = 0.063, the figure used throughout these tests.
constexpr float volume = 0.075f;
constexpr std::uint32_t framesPerStep = 2205; // 0.05 s at 44,100 Hz

// Declaration order matters: `audio` is built from the engines, timers and clock above it, and
// being last it is destroyed first, while they still exist.
struct AmbientAudioFixture : ::testing::Test {
    kit::MainQueue queue;
    ManualTimers timers;
    kit::ManualClock clock{kit::Date{0}, 1000};
    OfflineEngines engines{queue};
    AmbientAudio audio{engines.factory(), timers, clock};

    // Works without setup() too, since targets are computed even when no engine has been made;
    // tests that look at targets alone call just this.
    void working(AmbientSoundscape style = AmbientSoundscape::dazir)
    {
        audio.enabled = true;
        audio.phase = SessionPhase::working;
        audio.style = style;
        audio.updateTargets();
    }
    void setUpRunning(AmbientSoundscape style = AmbientSoundscape::dazir)
    {
        audio.enabled = true;
        audio.setup();
        working(style);
    }
    // One fade step after 0.05 s of sound.
    kit::OfflineAudioOutput::Samples step()
    {
        // Sound is rendered before the clock moves and the timer fires, so the callback finds a
        // fade that has already advanced by these 2205 frames.
        auto samples = engines.output->render(framesPerStep);
        clock.advance(0.05);
        timers.fire();
        return samples;
    }
    void settle()
    {
        // The limit of 2000 steps, 100 s of sound, turns a fade that never settles into a failed
        // check in the caller instead of an endless loop.
        for (int i = 0; i < 2000 && audio.isFading(); ++i) {
            step();
        }
    }
};

TEST_F(AmbientAudioFixture, StyleSplitsTheWorkingLevel)
{
    struct Row {
        AmbientSoundscape style;
        float dazir;
        float space;
    };
    // Working at full volume gives 0.063. The mixed style takes 0.57 of it for one layer (0.03591)
    // and 0.76 for the other (0.04788), so the two parts add up to more than one layer alone. The
    // cue level does not depend on the style.
    for (const Row& row :
         {Row{AmbientSoundscape::dazir, 0.063f, 0}, Row{AmbientSoundscape::dazirAndSpace, 0.03591f, 0.04788f},
          Row{AmbientSoundscape::deepSpace, 0, 0.063f}}) {
        working(row.style);
        EXPECT_NEAR(audio.targetDazir(), row.dazir, 1e-5) << toString(row.style);
        EXPECT_NEAR(audio.targetSpace(), row.space, 1e-5) << toString(row.style);
        EXPECT_NEAR(audio.targetCue(), volume * 0.9f, 1e-7);
    }
    EXPECT_EQ(parseAmbientSoundscape("deepSpace"), AmbientSoundscape::deepSpace);
    EXPECT_EQ(parseAmbientSoundscape("ocean"), std::nullopt);
}

TEST_F(AmbientAudioFixture, PhaseLevelsRestDeepensAndClosedEyesScaleEveryLayer)
{
    struct Row {
        SessionPhase phase;
        double restSeconds;
        float level;
    };
    // Levels are fractions of the volume. Resting climbs from 0.48 to 0.64 over 300 quiet seconds:
    // at 150 s it is halfway, 0.56, and at 600 s it stays at 0.64.
    for (const Row& row : {Row{SessionPhase::idle, 0, 0.28f}, Row{SessionPhase::working, 0, 0.84f},
                           Row{SessionPhase::wrapUp, 0, 0.64f}, Row{SessionPhase::resting, 0, 0.48f},
                           Row{SessionPhase::resting, 150, 0.56f}, Row{SessionPhase::resting, 300, 0.64f},
                           Row{SessionPhase::resting, 600, 0.64f}, Row{SessionPhase::returning, 0, 0.32f},
                           Row{SessionPhase::paused, 0, 0.12f}, Row{SessionPhase::resetting, 0, 0.12f},
                           Row{SessionPhase::ended, 0, 0}}) {
        audio.enabled = true;
        audio.phase = row.phase;
        audio.restQuietSeconds = row.restSeconds;
        audio.updateTargets();
        EXPECT_NEAR(audio.targetDazir(), row.level * volume, 1e-6)
            << toString(row.phase) << " " << row.restSeconds;
    }
    // The table left 600 quiet seconds and the ended phase behind; both are reset before the
    // scaling is measured.
    audio.restQuietSeconds = 0;
    working();
    audio.setWeather(1, 1, 1);
    const float rain = audio.targetRain();
    const float thunder = audio.targetThunder();
    // Closed eyes multiply each layer checked here by 0.76, so rain and thunder are compared with
    // their own values from before.
    audio.eyesClosed = true;
    audio.updateTargets();
    EXPECT_NEAR(audio.targetDazir(), 0.063f * 0.76f, 1e-6);
    EXPECT_NEAR(audio.targetRain(), rain * 0.76f, 1e-6);
    EXPECT_NEAR(audio.targetThunder(), thunder * 0.76f, 1e-6);
    audio.enabled = false;
    audio.updateTargets();
    EXPECT_EQ(audio.targetDazir(), 0);
    EXPECT_EQ(audio.targetCue(), 0);
}

TEST_F(AmbientAudioFixture, WeatherFactorsFollowZoom)
{
    working();
    const float a = 0.063f;
    struct Row {
        float rain, zoom, thunder;
        float targetRain, targetThunder;
    };
    // Both weather layers scale from the working level `a` and grow with zoom. Rain goes from
    // 0.091 at zoom 0 to 0.65 at zoom 1, so 14 % remains when zoomed out; thunder goes from 2.204
    // to 3.8, so 58 % remains.
    for (const Row& row : {Row{1, 1, 0, a * 0.65f, 0}, Row{1, 0, 0, a * 0.091f, 0},
                           Row{0, 0, 1, 0, a * 2.204f}, Row{0, 1, 1, 0, a * 3.8f}}) {
        audio.setWeather(row.rain, row.zoom, row.thunder);
        EXPECT_NEAR(audio.targetRain(), row.targetRain, 1e-6) << row.rain << " " << row.zoom;
        EXPECT_NEAR(audio.targetThunder(), row.targetThunder, 1e-6) << row.thunder << " " << row.zoom;
    }
}

TEST_F(AmbientAudioFixture, WeatherDeadbandsAndNonFiniteValues)
{
    working();
    audio.setWeather(0.5f, 0.5f, 0.5f);
    const float rain = audio.targetRain();
    // Changes of 0.004 in rain and zoom and 0.0009 in thunder are too small to count, so the
    // stored values and the target stay exactly as they were. A rain change of 0.01 below does
    // count.
    audio.setWeather(0.504f, 0.496f, 0.5009f);
    EXPECT_EQ(audio.weatherRain(), 0.5f);
    EXPECT_EQ(audio.targetRain(), rain);
    audio.setWeather(0.51f, 0.5f, 0.5f);
    EXPECT_EQ(audio.weatherRain(), 0.51f);

    audio.setWeather(0.51f, 0.5f, 0.0005f); // within the band, but thunder falling to 0 is always taken
    audio.setWeather(0.51f, 0.5f, 0.0f);
    EXPECT_EQ(audio.weatherThunder(), 0.0f);

    // Rain that is not a number becomes 0, unlike zoom, which holds its last value.
    audio.setWeather(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                     std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(audio.weatherRain(), 0.0f);
    EXPECT_EQ(audio.weatherZoom(), 0.5f) << "a zoom that is not finite keeps the previous one";
    // Finite values outside 0 to 1 are clamped to the nearer end.
    audio.setWeather(2, -1, 3);
    EXPECT_EQ(audio.weatherRain(), 1.0f);
    EXPECT_EQ(audio.weatherZoom(), 0.0f);
    EXPECT_EQ(audio.weatherThunder(), 1.0f);
}

TEST_F(AmbientAudioFixture, StaleThunderFadesWithinAStepAfterOneAndAHalfSeconds)
{
    setUpRunning();
    audio.setWeather(0, 1, 1);
    ASSERT_GT(audio.targetThunder(), 0);
    // Within the deadband, weather still counts as arriving.
    for (int i = 0; i < 10; ++i) {
        step();
        // Sent again after every step, so the weather's age is zero when the loop ends and the
        // waits below count from there.
        audio.setWeather(0, 1, 1);
    }
    EXPECT_GT(audio.targetThunder(), 0);
    clock.advance(1.45);
    timers.fire();
    EXPECT_GT(audio.targetThunder(), 0);
    // Brings the age from 1.45 s to 1.55 s, past the limit of 1.5 s, so the next timer call drops
    // the thunder.
    clock.advance(0.1);
    timers.fire();
    EXPECT_EQ(audio.targetThunder(), 0);
    EXPECT_EQ(audio.weatherThunder(), 0);
}

// The fade's level `frames` frames after it began towards `target` from 0: 8 % of the distance every
// 0.05 s, applied frame by frame.
double fadedLevel(double target, double frames)
{
    // After 4410 frames, two steps, the power is 0.92² = 0.8464, so the level is 0.1536 of the
    // target.
    return target * (1 - std::pow(0.92, frames / framesPerStep));
}

TEST_F(AmbientAudioFixture, RenderedLevelFollowsTheFadeAndSilencePausesTheEngine)
{
    setUpRunning();
    ASSERT_TRUE(audio.engine()->isRunning());
    EXPECT_EQ(timers.interval(), 0.05);
    // The mixer scales the ocean generator's own samples: measure the level sample by sample, weighted as
    // the measurement weighs each sample.
    DazirGenerator reference;
    std::size_t measured = 0;
    // Gives the gain that best fits the samples to the reference, product / energy, beside the
    // same weighted mean of the expected fade. The reference and the `measured` count advance with
    // every sample, so each rendered block must pass through here once and in order; a skipped
    // block would shift all later comparisons.
    const auto measure = [&](const kit::OfflineAudioOutput::Samples& samples) {
        double product = 0, energy = 0, expected = 0;
        for (std::size_t i = 0; i < samples.left.size(); ++i) {
            const StereoFrame frame = reference.next();
            product += double(samples.left[i]) * frame.left;
            energy += double(frame.left) * frame.left;
            expected += double(frame.left) * frame.left * fadedLevel(0.063, double(++measured));
        }
        return std::pair{product / energy, expected / energy};
    };
    for (int i = 0; i < 20; ++i) {
        measure(step());
    }
    const auto [afterOneSecond, expected] = measure(engines.output->render(framesPerStep));
    EXPECT_NEAR(afterOneSecond, expected, 1e-5);
    // One second is 20 steps, and 0.92 to the power 20 is about 0.189.
    EXPECT_NEAR(1 - fadedLevel(0.063, 44100) / 0.063, 0.19, 0.005)
        << "about 19 % of the change is left after a second";

    audio.enabled = false;
    audio.updateTargets();
    EXPECT_TRUE(audio.engine()->isRunning()) << "the layers fade before the engine pauses";
    settle();
    EXPECT_FALSE(audio.isFading());
    EXPECT_EQ(audio.dazirMixer()->outputVolume(), 0);
    EXPECT_FALSE(audio.engine()->isRunning());
}

TEST_F(AmbientAudioFixture, TheAmbienceQueuesGenerouslyAndFadesOnTheAudioSideWhileTheMainLoopStalls)
{
    setUpRunning();
    ASSERT_TRUE(engines.latency);
    EXPECT_EQ(*engines.latency, kit::AudioLatencyPolicy::steady());
    EXPECT_GE(engines.latency->initial, 0.1) << "a busy machine must not break the ambience";
    // A second of sound and not one fade step from the main loop: the level still follows the fade, frame
    // by frame.
    DazirGenerator reference;
    // Rendered in one call with no timer fired, so a fade that relied on the callback would not
    // move here.
    const auto samples = engines.output->render(44100);
    int checked = 0;
    for (std::size_t i = 0; i < samples.left.size(); ++i) {
        const StereoFrame frame = reference.next();
        // Samples one frame in 997 and skips quiet ones, since dividing by a value near 0 would
        // magnify rounding errors.
        if (i % 997 == 0 && std::fabs(frame.left) > 0.05f) {
            EXPECT_NEAR(samples.left[i] / frame.left, fadedLevel(0.063, double(i + 1)), 1e-6) << i;
            ++checked;
        }
    }
    // Guards against a pass in which the filter above let hardly any frame through.
    EXPECT_GT(checked, 10);
    EXPECT_TRUE(audio.isFading()) << "the main loop still notices when the fade settles";
}

TEST_F(AmbientAudioFixture, EndedSilencesThunderAtOnceAndVolumeZeroSilencesEverything)
{
    setUpRunning();
    audio.setWeather(0, 1, 1);
    // The 40 steps last 2 s, longer than thunder lives without news, so the weather is sent again
    // after each one.
    for (int i = 0; i < 40; ++i) {
        step();
        audio.setWeather(0, 1, 1);
    }
    ASSERT_GT(audio.thunderMixer()->outputVolume(), 0);
    audio.phase = SessionPhase::ended;
    audio.updateTargets();
    EXPECT_EQ(audio.thunderMixer()->outputVolume(), 0);
    EXPECT_GT(audio.dazirMixer()->outputVolume(), 0) << "the other layers fade";
    EXPECT_EQ(audio.targetCue(), 0);
    settle();
    EXPECT_FALSE(audio.engine()->isRunning());

    // Going back to work raises the layers again, so that the zero volume below has sound to cut.
    working();
    for (int i = 0; i < 10; ++i) {
        step();
    }
    // Unlike a change of phase or `enabled`, zero volume needs no settle(): levels, cue and engine
    // stop within updateTargets().
    audio.desiredVolume = 0;
    audio.updateTargets();
    EXPECT_EQ(audio.dazirMixer()->outputVolume(), 0);
    EXPECT_EQ(audio.cuePlayer()->volume(), 0);
    EXPECT_FALSE(audio.engine()->isRunning());
    EXPECT_FALSE(audio.isFading());
    // A cue at zero volume must not wake the paused engine, and an engine that is not running
    // renders no samples at all.
    audio.playCue(SessionPhase::working);
    EXPECT_FALSE(audio.engine()->isRunning());
    EXPECT_TRUE(engines.output->render(100).left.empty());
}

struct CueFixture : AmbientAudioFixture {
    // The cue alone: the layers' fades run while the sound renders, so they are held at 0 here.
    kit::OfflineAudioOutput::Samples cue(SessionPhase phase, std::uint32_t frames)
    {
        for (kit::MixerNode* layer :
             {audio.dazirMixer(), audio.spaceMixer(), audio.rainMixer(), audio.thunderMixer()}) {
            layer->setOutputVolume(0);
        }
        audio.playCue(phase);
        return engines.output->render(frames);
    }
};

TEST_F(CueFixture, WorkingCueIsTwoTonesForPointSevenTwoSeconds)
{
    setUpRunning();
    // A full second is rendered, longer than the cue, so that its end falls inside the samples.
    const auto samples = cue(SessionPhase::working, 44100);
    const auto first = std::find_if(samples.left.begin(), samples.left.end(), [](float s) { return s != 0; });
    const auto last =
        std::find_if(samples.left.rbegin(), samples.left.rend(), [](float s) { return s != 0; });
    // The reverse iterator gives the position just past the last nonzero sample; taking away the
    // first one's index leaves the length. 0.72 s × 44,100 is 31,752 frames, and the tolerance
    // allows for ends that are exactly 0.
    const auto length = samples.left.rend() - last - (first - samples.left.begin());
    EXPECT_NEAR(length, 31752, 2);
    const double f1 = sorelle_test::toneAmplitude(samples.left, 196.0, 44100);
    const double f2 = sorelle_test::toneAmplitude(samples.left, 293.7, 44100);
    EXPECT_GT(f1, 0);
    EXPECT_NEAR(f2 / f1, 0.45, 0.02);
    // 146.8 Hz belongs to the resting cue, so it must be nearly absent from this one.
    EXPECT_LT(sorelle_test::toneAmplitude(samples.left, 146.8, 44100), f1 / 20);
    EXPECT_EQ(samples.left, samples.right);
    // The cue's level: the player's volume × the sound's own peak of about 0.48 × 1.45.
    const float peak = *std::max_element(samples.left.begin(), samples.left.end());
    EXPECT_NEAR(peak / audio.targetCue(), 0.48 * 1.3, 0.1);
}

TEST_F(CueFixture, RestAndReturnCuesHaveTheirOwnTonesAndASecondCueRestarts)
{
    setUpRunning();
    for (const auto& [phase, f1, f2] : {std::tuple{SessionPhase::resting, 146.8, 220.0},
                                        std::tuple{SessionPhase::returning, 174.6, 261.6}}) {
        const auto samples = cue(phase, 31752);
        const double a1 = sorelle_test::toneAmplitude(samples.left, f1, 44100);
        EXPECT_NEAR(sorelle_test::toneAmplitude(samples.left, f2, 44100) / a1, 0.45, 0.02) << toString(phase);
    }
    // Stops after 13,000 of the 31,752 frames, so the next cue begins while this one is still
    // sounding.
    cue(SessionPhase::working, 13000);
    const auto restarted = cue(SessionPhase::working, 31752);
    std::vector<float> expected(31752);
    AmbientAudio::renderCue(SessionPhase::working, expected.data(), 31752);
    // The restarted sound must match a fresh cue from its first frame to near its end. renderCue()
    // gives it before the player's volume, hence the factor targetCue().
    for (std::size_t n : {std::size_t{1}, std::size_t{5000}, std::size_t{15876}, std::size_t{31000}}) {
        EXPECT_NEAR(restarted.left[n], expected[n] * audio.targetCue(), 1e-6) << n;
    }
}

TEST_F(AmbientAudioFixture, EngineThatCannotStartLeavesTheLevelsMovingAndCuesSilent)
{
    // Set before setUpRunning(), so the engine's first start already fails.
    engines.failToStart = true;
    setUpRunning();
    EXPECT_FALSE(audio.engine()->isRunning());
    // No sound comes out, yet the timer callback still moves the mixer level.
    step();
    EXPECT_GT(audio.dazirMixer()->outputVolume(), 0);
    audio.playCue(SessionPhase::working);
    EXPECT_TRUE(engines.output->render(100).left.empty());
}

TEST(AmbientAudioPulse, WithoutASoundServerTheSoundscapeStaysSilent)
{
    kit::MainQueue queue;
    ManualTimers timers;
    kit::ManualClock clock;
    AmbientAudio audio(
        [&](double rate, const kit::AudioLatencyPolicy&) {
            return std::make_unique<kit::AudioEngine>(
                rate,
                std::make_unique<kit::PulseAudioOutput>("Sorelle test", "unix:/nonexistent/sorelle/native"),
                queue);
        },
        timers, clock);
    audio.enabled = true;
    audio.setup();
    audio.phase = SessionPhase::working;
    audio.updateTargets();
    audio.playCue(SessionPhase::working);
    EXPECT_FALSE(audio.engine()->isRunning());
    // With no server the engine never runs, so the level can rise here through the timer alone.
    timers.fire();
    EXPECT_GT(audio.dazirMixer()->outputVolume(), 0);
}

} // namespace
