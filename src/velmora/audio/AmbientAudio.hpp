#pragma once

#include "kit/audio/AudioEngine.hpp"
#include "kit/audio/SourceNode.hpp"
#include "kit/foundation/Clock.hpp"
#include "tessavin/records/SessionPhase.hpp"
#include "velmora/audio/AmbientSoundscape.hpp"
#include "velmora/audio/AudioEngineFactory.hpp"
#include "velmora/audio/AudioTimerHost.hpp"

#include <limits>
#include <memory>
#include <optional>

namespace velmora {

/// The ambient soundscape: ocean, deep space, rain and thunder made in code, each behind a mixer whose level
/// fades towards its target, plus a two-tone cue when a round, a rest or a return begins. It runs on an
/// engine of its own at 44,100 Hz, on an output that keeps a generous buffer so a busy machine does not
/// break the sound. The fades run on the audio side, sample by sample, at the pace of the 20 Hz steps they
/// replace (8 % of the remaining distance each 0.05 s, thunder 34 %), so a late main loop never makes them
/// late or stepped; a 20 Hz check on the main loop notices stale thunder and a settled fade and then
/// pauses the engine. Main thread only.
class AmbientAudio {
  public:
    static constexpr double sampleRate = 44100.0;
    static constexpr double fadeInterval = 0.05;
    static constexpr std::uint32_t cueFrames = 31752; // 0.72 s
    static constexpr double thunderStaleSeconds = 1.5;
    /// The share of a level's distance to its target left after one second: 0.92 and 0.66 to the 20th.
    static double layerRemainingPerSecond();
    static double thunderRemainingPerSecond();

    AmbientAudio(AudioEngineFactory engineFactory, AudioTimerHost& timers, const kit::UptimeClock& uptime);
    AmbientAudio(const AmbientAudio&) = delete;
    AmbientAudio& operator=(const AmbientAudio&) = delete;
    ~AmbientAudio();

    // What the driver writes before calling updateTargets().
    bool enabled = false;
    float desiredVolume = 0.075f; // the user's volume × 0.3
    AmbientSoundscape style = AmbientSoundscape::dazir;
    tessavin::SessionPhase phase = tessavin::SessionPhase::idle;
    float feedbackGain = 1.0f;   // 0.94 … 1.06
    double restQuietSeconds = 0; // 0 … 600, 0 outside rests
    bool eyesClosed = false;

    /// Builds the engine graph (not started). Call only while there is no engine and sound is enabled.
    void setup();
    /// The world's rain, camera closeness and thunder, about five times a second while it draws.
    void setWeather(float rain, float zoom, float thunder);
    /// Recomputes every target from the fields and starts or continues the fade.
    void updateTargets();
    /// Plays the cue of the phase just entered.
    void playCue(tessavin::SessionPhase phase);

    // Inspection.
    kit::AudioEngine* engine() const { return engine_.get(); }
    bool hasEngine() const { return engine_ != nullptr; }
    bool isFading() const { return fadeTimer_.has_value(); }
    float targetDazir() const { return targetDazir_; }
    float targetSpace() const { return targetSpace_; }
    float targetRain() const { return targetRain_; }
    float targetThunder() const { return targetThunder_; }
    float targetCue() const { return targetCue_; }
    float weatherRain() const { return weatherRain_; }
    float weatherZoom() const { return weatherZoom_; }
    float weatherThunder() const { return weatherThunder_; }
    kit::MixerNode* dazirMixer() const { return dazirMixer_.get(); }
    kit::MixerNode* spaceMixer() const { return spaceMixer_.get(); }
    kit::MixerNode* rainMixer() const { return rainMixer_.get(); }
    kit::MixerNode* thunderMixer() const { return thunderMixer_.get(); }
    kit::PlayerNode* cuePlayer() const { return cuePlayer_.get(); }

    /// The phase's level before volume, gain and closed eyes.
    static float phaseLevel(tessavin::SessionPhase phase, double restQuietSeconds);
    /// The cue's two tones for a phase: (f1, f2) in Hz.
    static std::pair<double, double> cueFrequencies(tessavin::SessionPhase phase);
    /// The cue's samples (one channel) for a phase.
    static void renderCue(tessavin::SessionPhase phase, float* samples, std::uint32_t frames);

  private:
    bool graphReady() const;
    bool anyTargetAudible() const;
    void expireStaleThunder();
    void beginFade();
    void advanceFade();
    void glideToTargets();
    bool rendersElsewhere() const;
    void ensureFadeTimer();
    void stopFadeTimer();
    void pauseAndReset();
    void setAllLevels(float dazir, float space, float rain, float thunder);

    AudioEngineFactory engineFactory_;
    AudioTimerHost& timers_;
    const kit::UptimeClock& uptime_;

    std::unique_ptr<kit::AudioEngine> engine_;
    std::shared_ptr<kit::MixerNode> dazirMixer_;
    std::shared_ptr<kit::MixerNode> spaceMixer_;
    std::shared_ptr<kit::MixerNode> rainMixer_;
    std::shared_ptr<kit::MixerNode> thunderMixer_;
    std::shared_ptr<kit::PlayerNode> cuePlayer_;
    float weatherRain_ = 0;
    float weatherZoom_ = 0;
    float weatherThunder_ = 0;
    double lastWeatherUpdate_ = -std::numeric_limits<double>::infinity();
    float targetRain_ = 0;
    float targetThunder_ = 0;
    std::optional<AudioTimerHost::TimerId> fadeTimer_;
    float targetDazir_ = 0;
    float targetSpace_ = 0;
    float targetCue_ = 0;
};

} // namespace velmora
