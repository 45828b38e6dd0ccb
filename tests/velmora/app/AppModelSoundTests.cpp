/*
 * Checks what the model tells its audio and instrument doubles as the phase, the clock, the window
 * and the sound switch change. Most tests drive the model through a session or set its flags, call
 * updateAudio(), and read the session or cues the audio double kept. Time comes from the fixture's
 * clock, so minutes of rest pass without waiting.
 */
#include "velmora/app/AppModelFixture.hpp"

#include <cmath>
#include <limits>

namespace {

using app_test::ModelFixture;
using tessavin::SessionPhase;

// The base fixture is built before the model member, so launch() can use it. Sound is turned on in
// the constructor because a launch leaves it off whatever the store holds.
struct SoundFixture : ModelFixture {
    std::shared_ptr<velmora::AppModel> model = launch();
    SoundFixture() { model->soundEnabled = true; }
};

TEST(AppModelSound, AQuietRestIsCountedUpToTenMinutesAndOnlyWhileResting)
{
    SoundFixture fixture;
    auto& model = *fixture.model;
    model.start("写作", "一段", "打开文档", 25, std::nullopt);
    fixture.clock->advance(60);
    model.updateAudio();
    // The 60 seconds of work must not leak into the quiet count; it starts with the rest.
    EXPECT_EQ(fixture.audio->session().restQuietSeconds, 0);
    model.rest();
    fixture.clock->advance(120);
    model.updateAudio();
    EXPECT_NEAR(fixture.audio->session().restQuietSeconds, 120, 1e-6);
    fixture.clock->advance(780);
    model.updateAudio();
    // 120 + 780 is 900 seconds of rest, held at the limit of 600.
    EXPECT_EQ(fixture.audio->session().restQuietSeconds, 600);
    EXPECT_EQ(fixture.audio->session().phase, SessionPhase::resting);
}

TEST(AppModelSound, TheRoutedAudioGainIsHeldWithinItsBounds)
{
    struct Row {
        double gain;
        float expected;
    };
    // Gains are held between 0.94 and 1.06, and 1.02 passes unchanged. NaN and infinity become the
    // neutral 1.0; infinity does not go to the upper bound.
    const Row rows[] = {{2.0, 1.06f},
                        {0.5, 0.94f},
                        {1.02, 1.02f},
                        {std::numeric_limits<double>::quiet_NaN(), 1.0f},
                        {std::numeric_limits<double>::infinity(), 1.0f}};
    SoundFixture fixture;
    for (const auto& row : rows) {
        // Edits a copy of the routed result and publishes it again, leaving its other fields as
        // they were.
        auto routed = fixture.model->worldInput.get();
        routed.audioGain = row.gain;
        fixture.model->worldInput = routed;
        fixture.model->updateAudio();
        EXPECT_FLOAT_EQ(fixture.audio->session().feedbackGain, row.expected) << row.gain;
    }
}

TEST(AppModelSound, OneCuePerEntryIntoWorkingRestingAndReturning)
{
    SoundFixture fixture;
    auto& model = *fixture.model;
    // Updates come in pairs to show that a cue belongs to the change of phase, not to the update.
    model.updateAudio();
    model.updateAudio();
    EXPECT_TRUE(fixture.audio->cues.empty()); // idle plays nothing
    model.start("写作", "一段", "打开文档", 25, std::nullopt);
    model.updateAudio();
    model.updateAudio();
    model.rest();
    model.updateAudio();
    // Twenty minutes may carry the session beyond resting, so the checks fix the first two cues
    // and accept further ones by rule.
    fixture.clock->advance(20 * 60);
    model.tick();
    model.updateAudio();
    ASSERT_GE(fixture.audio->cues.size(), 2u);
    EXPECT_EQ(fixture.audio->cues[0], SessionPhase::working);
    EXPECT_EQ(fixture.audio->cues[1], SessionPhase::resting);
    for (auto phase : fixture.audio->cues) {
        EXPECT_TRUE(phase == SessionPhase::working || phase == SessionPhase::resting ||
                    phase == SessionPhase::returning);
    }
    for (std::size_t i = 1; i < fixture.audio->cues.size(); ++i) {
        EXPECT_NE(fixture.audio->cues[i], fixture.audio->cues[i - 1]); // one cue per entry
    }

    SoundFixture silent; // a soundscape that is off plays no cue
    silent.model->soundEnabled = false;
    silent.model->start("写作", "一段", "打开文档", 25, std::nullopt);
    silent.model->updateAudio();
    EXPECT_TRUE(silent.audio->cues.empty());
}

TEST(AppModelSound, TheInstrumentPlaysOnlyInTheVisibleMainWindowWithSoundOnAndAwake)
{
    struct Row {
        const char* name;
        bool instrument, sound, window, restWorld;
        bool expected;
    };
    // Each later row departs from "all on" in a single flag, so a failure names the condition that
    // was ignored.
    const Row rows[] = {
        {"all on", true, true, true, false, true},
        {"instrument off", false, true, true, false, false},
        {"sound off", true, false, true, false, false},
        {"window hidden", true, true, false, false, false},
        {"rest world shown", true, true, true, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ModelFixture fixture;
        auto model = fixture.launch();
        model->soundVolume = 0.3;
        model->isWindowVisible = row.window;
        model->isRestWorldVisible = row.restWorld;
        model->soundEnabled = row.sound;
        model->worldInstrumentEnabled = row.instrument;
        EXPECT_EQ(fixture.instrument->enabled(), row.expected);
        // The volume reaches the instrument even in rows where it stays disabled.
        EXPECT_EQ(fixture.instrument->volume(), 0.3);
    }
}

TEST(AppModelSound, ShowingAWorldSwitchesTheSoundscapeAndSendsTheSeaAgain)
{
    SoundFixture fixture;
    auto& model = *fixture.model;
    EXPECT_TRUE(fixture.audio->enabled());
    model.isWindowVisible = false;
    EXPECT_FALSE(fixture.audio->enabled());
    // Audio went silent when the window was hidden; it must be back once the rest world and the
    // window are both shown.
    model.isRestWorldVisible = true;
    model.isWindowVisible = true;
    EXPECT_TRUE(fixture.audio->enabled());
    EXPECT_GE(fixture.audio->setups, 1);
}

} // namespace
