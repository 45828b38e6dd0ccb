/*
 * Wires four generated layers and a cue player into an engine, turns the driver's fields and the
 * weather into target levels, and lets each mixer glide to its own. updateTargets() is the hub:
 * setWeather() calls it after a large enough change, and it ends in beginFade(), which starts the
 * engine and a repeating timer when something should sound. The timer's advanceFade() waits for
 * the levels to land, then stops the timer and pauses the engine if nothing is left to hear.
 * Targets are stored even without a graph, so updateTargets() has to run after setup() before
 * sound begins.
 */
#include "velmora/audio/AmbientAudio.hpp"

#include "velmora/audio/AmbientSources.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {

using tessavin::SessionPhase;

AmbientAudio::AmbientAudio(AudioEngineFactory engineFactory, AudioTimerHost& timers,
                           const kit::UptimeClock& uptime)
    : engineFactory_(std::move(engineFactory)), timers_(timers), uptime_(uptime)
{
}

AmbientAudio::~AmbientAudio()
{
    // The timer's callback holds a bare this, so it must be cancelled before the object goes.
    stopFadeTimer();
}

void AmbientAudio::setup()
{
    // Nobody plays the ambience by hand: a long queue that grows after a gap keeps it whole on a busy
    // machine.
    auto engine = makeStereoEngine(engineFactory_, sampleRate, kit::AudioLatencyPolicy::steady());
    if (!engine) {
        return;
    }
    const kit::AudioFormat format = engine->outputFormat();
    auto dazirSource = AmbientSources::makeDazirSource();
    auto spaceSource = AmbientSources::makeSpaceSource();
    auto rainSource = AmbientSources::makeRainSource();
    auto thunderSource = AmbientSources::makeThunderSource();
    auto dazirMixer = std::make_shared<kit::MixerNode>();
    auto spaceMixer = std::make_shared<kit::MixerNode>();
    auto rainMixer = std::make_shared<kit::MixerNode>();
    auto thunderMixer = std::make_shared<kit::MixerNode>();
    auto cuePlayer = std::make_shared<kit::PlayerNode>();
    for (const std::shared_ptr<kit::AudioNode>& node : std::initializer_list<std::shared_ptr<kit::AudioNode>>{
             dazirSource, spaceSource, rainSource, thunderSource, dazirMixer, spaceMixer, rainMixer,
             thunderMixer, cuePlayer}) {
        engine->attach(node);
    }
    engine->connect(*dazirSource, *dazirMixer, format);
    engine->connect(*spaceSource, *spaceMixer, format);
    engine->connect(*rainSource, *rainMixer, format);
    engine->connect(*thunderSource, *thunderMixer, format);
    kit::MixerNode& main = engine->mainMixerNode();
    for (kit::AudioNode* node : std::initializer_list<kit::AudioNode*>{
             thunderMixer.get(), rainMixer.get(), dazirMixer.get(), spaceMixer.get(), cuePlayer.get()}) {
        engine->connect(*node, main, format);
    }
    // All levels start at zero, so the first glide rises from silence.
    for (kit::MixerNode* mixer : {dazirMixer.get(), spaceMixer.get(), rainMixer.get(), thunderMixer.get()}) {
        mixer->setOutputVolume(0);
    }
    cuePlayer->setVolume(0);
    // Members are filled only once the whole graph is wired; if no engine was made they stay null
    // and graphReady() stays false.
    engine_ = std::move(engine);
    dazirMixer_ = std::move(dazirMixer);
    spaceMixer_ = std::move(spaceMixer);
    rainMixer_ = std::move(rainMixer);
    thunderMixer_ = std::move(thunderMixer);
    cuePlayer_ = std::move(cuePlayer);
}

void AmbientAudio::setWeather(float rain, float zoom, float thunder)
{
    // Stamped before the early return below: an unchanged reading still counts as fresh, or steady
    // thunder would expire.
    lastWeatherUpdate_ = uptime_.uptime();
    const float newRain = std::isfinite(rain) ? std::clamp(rain, 0.0f, 1.0f) : 0.0f;
    // A non-finite zoom keeps the last one, because zero would itself change the loudness of rain
    // and thunder.
    const float newZoom = std::isfinite(zoom) ? std::clamp(zoom, 0.0f, 1.0f) : weatherZoom_;
    const float newThunder = std::isfinite(thunder) ? std::clamp(thunder, 0.0f, 1.0f) : 0.0f;
    // Thunder falling from 0.0008 to 0 lies inside its deadband; without this exception the
    // remainder would stay in the target.
    const bool thunderEnded = newThunder == 0.0f && weatherThunder_ != 0.0f;
    // The comparison is with the last accepted values, so slow drift adds up: rain creeping up
    // from 0.500 by 0.002 a call is taken at 0.506.
    const bool withinDeadbands = std::fabs(newRain - weatherRain_) <= 0.005f &&
                                 std::fabs(newZoom - weatherZoom_) <= 0.005f &&
                                 std::fabs(newThunder - weatherThunder_) <= 0.001f;
    if (withinDeadbands && !thunderEnded) {
        return;
    }
    weatherRain_ = newRain;
    weatherZoom_ = newZoom;
    weatherThunder_ = newThunder;
    updateTargets();
}

float AmbientAudio::phaseLevel(SessionPhase phase, double restQuietSeconds)
{
    switch (phase) {
    case SessionPhase::idle:
        return 0.28f;
    case SessionPhase::working:
        return 0.84f;
    case SessionPhase::wrapUp:
        return 0.64f;
    case SessionPhase::resting:
        // Rest grows louder with quiet time: 0.48 at first, 0.56 after 150 s, and 0.64 from 300 s
        // on.
        return static_cast<float>(0.48 + 0.16 * std::min(1.0, restQuietSeconds / 300.0));
    case SessionPhase::returning:
        return 0.32f;
    case SessionPhase::paused:
    case SessionPhase::resetting:
        return 0.12f;
    case SessionPhase::ended:
        return 0.0f;
    }
    return 0.0f;
}

// Clears only the reading, so the thunder target must be computed after this call.
void AmbientAudio::expireStaleThunder()
{
    if (weatherThunder_ > 0 && uptime_.uptime() - lastWeatherUpdate_ > thunderStaleSeconds) {
        weatherThunder_ = 0;
    }
}

void AmbientAudio::updateTargets()
{
    expireStaleThunder();
    // Working at volume 0.075 with gain 1 and open eyes gives 0.84 × 0.075 = 0.063; closed eyes
    // lower that to about 0.048.
    float amplitude =
        phaseLevel(phase, restQuietSeconds) * desiredVolume * feedbackGain * (eyesClosed ? 0.76f : 1.0f);
    if (!enabled) {
        amplitude = 0;
    }
    switch (style) {
    case AmbientSoundscape::dazir:
        targetDazir_ = amplitude;
        targetSpace_ = 0;
        break;
    case AmbientSoundscape::deepSpace:
        targetDazir_ = 0;
        targetSpace_ = amplitude;
        break;
    case AmbientSoundscape::dazirAndSpace:
        // The squares of the two shares add up to about 0.90, which keeps the pair near the power
        // of one layer.
        targetDazir_ = 0.57f * amplitude;
        targetSpace_ = 0.76f * amplitude;
        break;
    }
    // Rain and thunder build on the amplitude, so switching the sound off silences them too. With
    // amplitude 0.063, full rain gives about 0.041 at zoom 1 and 0.006 at zoom 0.
    targetRain_ = weatherRain_ * amplitude * (0.14f + 0.86f * weatherZoom_) * 0.65f;
    targetThunder_ = weatherThunder_ * amplitude * (0.58f + 0.42f * weatherZoom_) * 3.8f;

    const bool cueAllowed = enabled && phase != SessionPhase::ended;
    // The cue follows the volume but not the phase level: 0.075 gives 0.0675.
    targetCue_ = cueAllowed ? desiredVolume * 0.9f : 0.0f;
    if ((!cueAllowed || desiredVolume == 0) && cuePlayer_) {
        cuePlayer_->stop();
    }
    // Thunder is cut at once here, while on disabling or at the session's end the other layers
    // still glide out.
    if ((!enabled || phase == SessionPhase::ended || desiredVolume == 0) && thunderMixer_) {
        thunderMixer_->setOutputVolume(0);
    }
    // Volume zero skips the fade: beginFade() then finds every layer silent and stops the timer.
    if (desiredVolume == 0 && graphReady()) {
        setAllLevels(0, 0, 0, 0);
        cuePlayer_->setVolume(0);
        pauseAndReset();
    }
    beginFade();
}

bool AmbientAudio::graphReady() const
{
    return engine_ && dazirMixer_ && spaceMixer_ && rainMixer_ && thunderMixer_;
}

double AmbientAudio::layerRemainingPerSecond()
{
    // 1 / 0.05 is 20 steps, and 0.92 to the 20th leaves about 19 % of the distance after a second.
    return std::pow(1.0 - 0.08, 1.0 / fadeInterval);
}

double AmbientAudio::thunderRemainingPerSecond()
{
    return std::pow(1.0 - 0.34, 1.0 / fadeInterval);
}

bool AmbientAudio::rendersElsewhere() const
{
    return engine_ && engine_->isRunning();
}

void AmbientAudio::glideToTargets()
{
    const double layer = layerRemainingPerSecond();
    dazirMixer_->glideOutputVolume(targetDazir_, layer, 0.0005f);
    spaceMixer_->glideOutputVolume(targetSpace_, layer, 0.0005f);
    rainMixer_->glideOutputVolume(targetRain_, layer, 0.0005f);
    thunderMixer_->glideOutputVolume(targetThunder_, thunderRemainingPerSecond(), 0.00005f);
    if (cuePlayer_) {
        cuePlayer_->glideVolume(targetCue_, layer, 0.0005f);
    }
}

bool AmbientAudio::anyTargetAudible() const
{
    // The cue's target does not count, so a cue alone does not keep the engine running.
    return targetDazir_ > 0 || targetSpace_ > 0 || targetRain_ > 0 || targetThunder_ > 0;
}

void AmbientAudio::beginFade()
{
    if (!graphReady()) {
        return;
    }
    if (anyTargetAudible()) {
        if (!engine_->isRunning()) {
            engine_->start(); // a failure leaves the engine silent; the levels still move
        }
        glideToTargets();
        ensureFadeTimer();
        return;
    }
    // With no audible target the levels may still be above zero; the engine has to run on until
    // they have glided down.
    const bool allSilent = dazirMixer_->outputVolume() == 0 && spaceMixer_->outputVolume() == 0 &&
                           rainMixer_->outputVolume() == 0 && thunderMixer_->outputVolume() == 0;
    if (allSilent) {
        if (cuePlayer_) {
            cuePlayer_->setVolume(0);
        }
        stopFadeTimer();
        pauseAndReset();
    } else {
        glideToTargets();
        ensureFadeTimer();
    }
}

// The levels glide on the audio side; this step notices stale thunder and a settled fade. An engine that
// renders nowhere (it could not start) has its levels moved here, by the step's share of frames.
void AmbientAudio::advanceFade()
{
    if (!graphReady()) {
        return;
    }
    // Repeats the stale check because only the thunder target should move here, without a full
    // updateTargets().
    if (weatherThunder_ > 0 && uptime_.uptime() - lastWeatherUpdate_ > thunderStaleSeconds) {
        weatherThunder_ = 0;
        targetThunder_ = 0;
        thunderMixer_->glideOutputVolume(0, thunderRemainingPerSecond(), 0.00005f);
    }
    if (!rendersElsewhere()) {
        // One step is 0.05 × 44,100 = 2,205 frames.
        const auto frames = static_cast<std::uint32_t>(std::lround(fadeInterval * sampleRate));
        for (kit::MixerNode* mixer :
             {dazirMixer_.get(), spaceMixer_.get(), rainMixer_.get(), thunderMixer_.get()}) {
            mixer->advanceGlide(frames);
        }
        if (cuePlayer_) {
            cuePlayer_->advanceGlide(frames);
        }
    }
    // Exact equality relies on a glide landing on its target value itself, not just near it.
    const bool levelsSettled =
        dazirMixer_->outputVolume() == targetDazir_ && spaceMixer_->outputVolume() == targetSpace_ &&
        rainMixer_->outputVolume() == targetRain_ && thunderMixer_->outputVolume() == targetThunder_;
    // While thunder sounds the check keeps going, so that stale thunder is noticed within a step.
    const bool thunderDone = weatherThunder_ == 0 || !enabled || phase == SessionPhase::ended;
    if (!levelsSettled || !thunderDone) {
        return;
    }
    if (cuePlayer_) {
        cuePlayer_->setVolume(targetCue_);
    }
    // This cancels the timer from inside its own callback, which the timer host has to allow.
    stopFadeTimer();
    if (!enabled || !anyTargetAudible()) {
        pauseAndReset();
    }
}

void AmbientAudio::setAllLevels(float dazir, float space, float rain, float thunder)
{
    dazirMixer_->setOutputVolume(dazir);
    spaceMixer_->setOutputVolume(space);
    rainMixer_->setOutputVolume(rain);
    thunderMixer_->setOutputVolume(thunder);
}

void AmbientAudio::ensureFadeTimer()
{
    // At most one timer exists; repeated updates join the running one instead of restarting its
    // interval.
    if (fadeTimer_) {
        return;
    }
    fadeTimer_ = timers_.scheduleRepeating(fadeInterval, [this] { advanceFade(); });
}

void AmbientAudio::stopFadeTimer()
{
    if (fadeTimer_) {
        timers_.cancel(*fadeTimer_);
        fadeTimer_.reset();
    }
}

void AmbientAudio::pauseAndReset()
{
    if (engine_ && engine_->isRunning()) {
        engine_->pause();
        engine_->reset();
    }
}

} // namespace velmora
