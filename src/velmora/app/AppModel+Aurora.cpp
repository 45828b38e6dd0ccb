/*
 * Decides what drives the aurora and words that choice for the user. A feedback gate is built
 * fresh from the settings, the session phase and the Muse state, and the round, the trackers and
 * the engine's biofeedback condition are judged against it. updateAuroraFeedback is the writing
 * step: it advances the tracker and the presence state, picks a target and feeds the blend, which
 * auroraScene then reads for drawing. The label methods follow similar priorities without changing
 * state. The observers at the end carry setting changes to storage, the Muse and the simulated
 * sensor.
 */
#include "velmora/app/AppModel.hpp"

#include "tessavin/world/FocusLightSetting.hpp"
#include "velmora/l10n/L10n.hpp"

#include <cmath>
#include <cstdio>

namespace velmora {
namespace {

using tessavin::AuroraFeedbackState;
using tessavin::AuroraInputBlend;
using tessavin::AuroraResponse;
using tessavin::WorkingAuroraInput;
using tessavin::WorldFeedbackGate;

bool isWorkPhase(tessavin::SessionPhase phase)
{
    return phase == tessavin::SessionPhase::working || phase == tessavin::SessionPhase::wrapUp;
}

// Paused, returning, resetting and ended all become idle here, so a caller that must tell them
// apart has to look at the session phase itself.
AuroraFeedbackState::Phase auroraPhase(tessavin::SessionPhase phase)
{
    if (isWorkPhase(phase)) {
        return AuroraFeedbackState::Phase::work;
    }
    return phase == tessavin::SessionPhase::resting ? AuroraFeedbackState::Phase::rest
                                                    : AuroraFeedbackState::Phase::idle;
}

/// Declared minutes as a whole number when within 0.05 of one, else with one decimal.
std::string declaredMinutesText(double declaredSeconds)
{
    const double minutes = declaredSeconds / 60;
    const double whole = std::round(minutes);
    char text[48];
    // 1502 seconds is 25.03 minutes and prints as "25", while 1530 seconds is 25.5 and keeps its
    // decimal.
    if (std::abs(minutes - whole) <= 0.05) {
        std::snprintf(text, sizeof text, "%.0f", whole);
    } else {
        std::snprintf(text, sizeof text, "%.1f", minutes);
    }
    return text;
}

} // namespace

// A recovering headband still counts as in use, so moving between connected and recovering does
// not change the gate. The state is compared as text and must match these words exactly.
bool AppModel::museInUse() const
{
    if (!useMuse) {
        return false;
    }
    const auto state = subsystems_.muse->state();
    return state == "connected" || state == "recovering";
}

tessavin::WorldFeedbackGate AppModel::feedbackGate() const
{
    const auto phase = snapshot.get().phase;
    WorldFeedbackGate gate;
    gate.policy = worldInputPolicy;
    gate.museInUse = museInUse();
    gate.phase = isWorkPhase(phase)                         ? WorldFeedbackGate::Phase::work
                 : phase == tessavin::SessionPhase::resting ? WorldFeedbackGate::Phase::rest
                                                            : WorldFeedbackGate::Phase::other;
    gate.auroraFollowsFeedback = auroraFollowsFeedback;
    gate.eyeDimScope = eyeDimScope;
    gate.eyeReferenceReady = subsystems_.muse->eyeReferenceReady();
    // An eyes-closed estimate counts only once its reference is ready; before that the gate
    // reports false whatever the Muse says.
    gate.eyesClosedEstimate = gate.eyeReferenceReady && subsystems_.muse->eyesClosed();
    gate.syntheticInput = worldInputPreview;
    // One active preview of any kind marks the whole gate as previewing. A simulated sensor mode
    // counts too, although it is not a preview switch.
    gate.previewing = worldInputPreview || auroraManual || auroraPreview || eyeDimPreview ||
                      previewEvolution || sensorMode.get() != tessavin::SensorMode::off;
    return gate;
}

// Takes the caller's gate instead of building another, so that one decision rests on one set of
// values. Synthetic input fails the test even with a headband in use.
bool AppModel::feedbackUsable(const WorldFeedbackGate& gate) const
{
    return gate.eegFeedbackEnabled() && gate.museInUse && !gate.syntheticInput;
}

bool AppModel::effectiveReducedMotion() const
{
    return reducedMotion || (desktopSettings_ && kit::reduceMotionFrom(*desktopSettings_));
}

// Tells the engine about the condition only when it differs from the last one sent. lastCondition_
// must therefore change together with the engine; if it ran ahead, a real change would be skipped.
void AppModel::syncFeedbackCondition()
{
    const auto condition = feedbackGate().condition();
    if (condition == lastCondition_) {
        return;
    }
    engine_.setBiofeedbackCondition(condition);
    lastCondition_ = condition;
}

std::vector<tessavin::WorldFeedbackSource> AppModel::worldFeedbackSources() const
{
    // The aurora counts as EEG-driven only while it is shown, is not set by hand and its tracker
    // has left neutral.
    const bool auroraFromEEG = auroraScene().enabled && !auroraManual &&
                               auroraFeedback.get().source() != AuroraFeedbackState::Source::neutral;
    return feedbackGate().sources(worldInput.get().source, auroraFromEEG);
}

// Picks the input by priority: manual values, then what the current round claims, then the
// presence aurora, and last rest or off. The kind travels with the response, so the blend receives
// both the source and its strength.
AppModel::AuroraTarget AppModel::auroraTarget() const
{
    if (auroraManual) {
        // The manual control is in minutes and the response takes seconds, so 10 minutes is passed
        // as 600.
        return {AuroraInputBlend::Input::manual,
                AuroraResponse::relative(auroraManualSignal, auroraManualMinutes * 60)};
    }
    const auto& tracker = auroraFeedback.get();
    const auto feedbackResponse =
        AuroraResponse::relative(tracker.relativeSignal(), tracker.sustainedSeconds());
    const auto input = auroraRound_.input(feedbackGate(), engine_.snapshot());
    switch (input.kind) {
    case WorkingAuroraInput::Kind::declared:
        return {AuroraInputBlend::Input::declared,
                AuroraResponse::declared(input.countedWorkSeconds, input.declaredSeconds,
                                         effectiveReducedMotion())};
    case WorkingAuroraInput::Kind::eeg:
        return {AuroraInputBlend::Input::eeg, feedbackResponse};
    case WorkingAuroraInput::Kind::none:
        break;
    }
    if (presenceAuroraVisible(input)) {
        const auto& presence = eegPresence.get();
        return {AuroraInputBlend::Input::presence, presence.response()};
    }
    // Rest and off carry the same tracker response and differ only in the kind handed to the
    // blend.
    const bool resting = snapshot.get().phase == tessavin::SessionPhase::resting;
    return {resting ? AuroraInputBlend::Input::rest : AuroraInputBlend::Input::off, feedbackResponse};
}

// Builds the drawing values on demand and stores nothing, apart from the cached focus light
// setting. The scene is enabled during rest or a preview even when no work input is active.
AuroraSceneSettings AppModel::auroraScene() const
{
    const auto gate = feedbackGate();
    const auto input = auroraRound_.input(gate, engine_.snapshot());
    AuroraSceneSettings scene;
    scene.working = input.kind == WorkingAuroraInput::Kind::declared ||
                    input.kind == WorkingAuroraInput::Kind::eeg || presenceAuroraVisible(input);
    scene.enabled = scene.working || snapshot.get().phase == tessavin::SessionPhase::resting || auroraPreview;
    // Manual values bypass the blend, so they reach the scene as they are set. Otherwise the
    // blended response is used, with the raw target standing in while the blend has nothing to
    // show yet.
    if (auroraManual) {
        scene.response = AuroraResponse::relative(auroraManualSignal, auroraManualMinutes * 60);
    } else {
        scene.response = auroraBlend_.shown ? *auroraBlend_.shown : auroraTarget().response;
    }
    scene.altitude = auroraAltitude;
    scene.span = auroraSpan;
    scene.folds = auroraFolds;
    scene.chroma = auroraChroma;
    scene.flow = auroraFlow;
    scene.ring = auroraRing;
    scene.layers = auroraLayers;
    scene.rays = auroraRays;
    scene.intensity = auroraIntensity;
    // The conditional binds more loosely than the or, so the preview or a usable gate with a
    // positive dim gives 1.0, and there are no values in between.
    scene.eyeDim = eyeDimPreview || (feedbackUsable(gate) && gate.eyeDim() > 0) ? 1.0 : 0.0;
    scene.focusLight = focusLightEnabled() ? tessavin::FocusLightInput::from(engine_.snapshot())
                                           : tessavin::FocusLightInput::off;
    return scene;
}

bool AppModel::focusLightEnabled() const
{
    // A negative cached value means the setting has not been read. The first call stores 0 or 1,
    // and later calls skip the settings while that value stands, so a changed setting is not
    // noticed here.
    int known = focusLight_.load();
    if (known < 0) {
        known = tessavin::FocusLightSetting::enabled(*defaults_) ? 1 : 0;
        focusLight_.store(known);
    }
    return known == 1;
}

// Presence light may appear only where the round claims no input and the session is not resting,
// so it cannot compete with a declared or EEG round.
bool AppModel::presenceAuroraVisible(const WorkingAuroraInput& input) const
{
    return input.kind == WorkingAuroraInput::Kind::none &&
           snapshot.get().phase != tessavin::SessionPhase::resting && eegPresence.get().visible;
}

// Collects what the presence aurora needs for one step, or an inactive input as soon as one
// condition fails. Preview data and headband data take separate paths, so a synthetic trend is not
// labelled live.
tessavin::EEGPresenceAurora::Input AppModel::eegPresenceInput(AuroraFeedbackState::Phase phase,
                                                              const WorldFeedbackGate& gate,
                                                              std::optional<double> liveSignal) const
{
    using tessavin::SessionPhase;
    using tessavin::WorldInputSource;
    const auto sessionPhase = snapshot.get().phase;
    // The aurora phase is idle for paused and resetting as well, so the session phase is checked
    // again to keep the presence light out of both.
    const bool quietDay = sessionPhase == SessionPhase::idle || sessionPhase == SessionPhase::returning ||
                          sessionPhase == SessionPhase::ended;
    const bool speaking = (gate.museInUse && !gate.syntheticInput) || worldInputPreview;
    if (phase != AuroraFeedbackState::Phase::idle || !quietDay || !gate.eegFeedbackEnabled() || !speaking ||
        !isSystemAwake || !isWindowVisible || isRestWorldVisible || auroraManual || auroraPreview) {
        return tessavin::EEGPresenceAurora::Input::inactive();
    }
    const auto& routed = worldInput.get();
    tessavin::EEGPresenceAurora::Input input;
    input.allowed = true;
    if (worldInputPreview) {
        // With another preview source the origin and signal keep their defaults, while the sample
        // end and the elevated flag are still filled in.
        const bool previewEEG = routed.source == WorldInputSource::previewEEG;
        if (previewEEG) {
            input.origin = tessavin::WorldInputOrigin::synthetic;
            input.relativeSignal = worldPreviewTrend;
        }
        input.sampleEnd = routed.sampleEnd;
        // The comparison is strict: a trend of exactly 0.6 is not elevated.
        input.elevated = worldPreviewTrend > 0.6;
        return input;
    }
    const bool liveEEG = routed.source == WorldInputSource::eegExperimental;
    // The origin becomes live only when a signal came with the source. An EEG source without one
    // passes an empty signal on.
    if (liveEEG && liveSignal) {
        input.origin = tessavin::WorldInputOrigin::live;
    }
    if (liveEEG) {
        input.relativeSignal = liveSignal;
    }
    input.sampleEnd = subsystems_.muse->analysisWindowEnd();
    input.elevated = subsystems_.muse->feedbackTrend() == tessavin::PhysiologyTrend::higher;
    return input;
}

// Reduces the Muse trend to three fixed levels around 0.5, or to nothing when the source is not
// EEG, the feedback is unusable or the focus trend is unknown.
std::optional<double> AppModel::liveAuroraSignal() const
{
    const auto& muse = *subsystems_.muse;
    if (worldInput.get().source != tessavin::WorldInputSource::eegExperimental || !muse.feedbackUsable() ||
        muse.focusTrend() == tessavin::PhysiologyTrend::unknown) {
        return std::nullopt;
    }
    switch (muse.feedbackTrend()) {
    case tessavin::PhysiologyTrend::higher:
        return 0.65;
    case tessavin::PhysiologyTrend::lower:
        return 0.35;
    // A feedback trend that is neither higher nor lower lands on the midpoint, so a known focus
    // trend still yields a signal.
    default:
        return 0.5;
    }
}

// The order matters: the round observes the gate before its mode is asked, and the tracker and
// presence are stored before auroraTarget reads them. The blend comes last because it needs that
// finished target.
void AppModel::updateAuroraFeedback()
{
    const auto phase = auroraPhase(snapshot.get().phase);
    const auto liveSignal = liveAuroraSignal();
    const auto gate = feedbackGate();
    auroraRound_.observe(gate, engine_.snapshot());
    // While a work round runs in declared mode the tracker stays disabled, even if a headband
    // becomes usable halfway through.
    const bool declaredLatch =
        phase == AuroraFeedbackState::Phase::work &&
        auroraRound_.mode(gate, engine_.snapshot()) == WorkingAuroraInput::Mode::declared;
    const bool enabled =
        feedbackUsable(gate) && !declaredLatch && isSystemAwake && (isWindowVisible || isRestWorldVisible);
    const double at = uptime();
    // The tracker is advanced as a copy and written back only if it differs, so a step that
    // changes nothing leaves the observable value alone. Presence is handled the same way below.
    auto tracker = auroraFeedback.get();
    tracker.update(at, phase, enabled, subsystems_.muse->analysisWindowEnd(), liveSignal,
                   subsystems_.muse->feedbackTrend() == tessavin::PhysiologyTrend::higher);
    if (!(tracker == auroraFeedback.get())) {
        auroraFeedback = tracker;
    }
    auto presence = eegPresence.get();
    presence.update(at, eegPresenceInput(phase, gate, liveSignal));
    if (!(presence == eegPresence.get())) {
        eegPresence = presence;
    }
    const auto target = auroraTarget();
    auroraBlend_.update(target.input, target.response, at, effectiveReducedMotion());
}

// Follows the priorities of auroraTarget, so the words name the input that is being shown; a
// branch moved here needs the same move there.
std::string AppModel::auroraInputLabel() const
{
    if (auroraManual) {
        return "手动模拟 · 不计入脑电或成果记录";
    }
    const auto gate = feedbackGate();
    const bool usable = feedbackUsable(gate);
    const auto input = auroraRound_.input(gate, engine_.snapshot());
    if (input.kind == WorkingAuroraInput::Kind::declared) {
        const auto minutes = declaredMinutesText(input.declaredSeconds);
        return L10n::substitute(usable ? "跟随本轮声明的 {0} 分钟 · 不读取生理信号 · 头带下一轮起生效"
                                       : "跟随本轮声明的 {0} 分钟 · 不读取生理信号",
                                {minutes});
    }
    if (input.kind == WorkingAuroraInput::Kind::eeg && !usable) {
        return "本轮按 EEG 开始 · 头带暂不可用，保持中性光";
    }
    if (presenceAuroraVisible(input)) {
        return eegPresence.get().origin == tessavin::WorldInputOrigin::synthetic
                   ? "合成试映 · 极光随合成趋势初现 · 不计入记录"
                   : "EEG 模式 · 极光随实验趋势初现（相对本次基线）";
    }
    const auto& tracker = auroraFeedback.get();
    if (tracker.source() == AuroraFeedbackState::Source::neutral) {
        if (!usable) {
            return auroraFollowsFeedback ? "工作时跟随每轮声明的时长 · 不读取生理信号" : "工作时不显示极光";
        }
        return "中性光 · 当前没有可解释的 Muse 趋势";
    }
    if (tracker.source() == AuroraFeedbackState::Source::live) {
        // The cast drops the fraction, so 59.9 seconds reads as 59.
        const auto seconds = static_cast<long long>(tracker.sustainedSeconds());
        return L10n::substitute("Muse 实验趋势 · 连续偏高 {0} 秒（只累计偏高的窗口）",
                                {std::to_string(seconds)});
    }
    return "刚才工作的余辉 · 两分钟内回到中性光";
}

// The first match wins when several previews run together, with the general wording kept for last.
std::optional<std::string> AppModel::activePreviewLabel() const
{
    if (worldInputPreview) {
        return "世界响应试映 · 合成输入，不计入记录";
    }
    if (auroraManual) {
        return "手动极光预览 · 不计入记录";
    }
    if (auroraPreview) {
        return "极光画面预览";
    }
    if (eyeDimPreview || previewEvolution || sensorMode.get() != tessavin::SensorMode::off) {
        return "正在预览，不计入记录";
    }
    return std::nullopt;
}

// Clears the previews without running their reactions. The sensor mode's reaction would have
// informed the Muse, so that call is made by hand, after the value is already off.
void AppModel::endPreviews()
{
    worldInputPreview.setWithoutReaction(false);
    auroraManual.setWithoutReaction(false);
    auroraPreview.setWithoutReaction(false);
    eyeDimPreview.setWithoutReaction(false);
    previewEvolution.setWithoutReaction(false);
    sensorMode.setWithoutReaction(tessavin::SensorMode::off);
    subsystems_.muse->setSensorMode(sensorMode);
}

// Starts the tracker over, dropping its sustained seconds. The presence state and the blend are
// not touched here.
void AppModel::resetAuroraFeedback()
{
    auroraFeedback = tessavin::AuroraFeedbackState();
}

void AppModel::installFeedbackObservers()
{
    useMuse.react([this] {
        defaults_->setBool("useMuse", useMuse);
        // Turning the Muse on ends a simulated sensor mode, and turning it off shuts the Muse down
        // and clears the tracker so that its old trend does not linger.
        if (useMuse) {
            sensorMode.setWithoutReaction(tessavin::SensorMode::off);
            subsystems_.muse->setSensorMode(tessavin::SensorMode::off);
        } else {
            subsystems_.muse->shutdown();
            resetAuroraFeedback();
        }
    });
    worldInputPolicy.react([this] {
        defaults_->setString("worldInputPolicy", toString(worldInputPolicy.get()));
        // The tracker restarts so that nothing gathered under the old policy carries over, and the
        // gate is then rebuilt from the new one.
        resetAuroraFeedback();
        subsystems_.muse->setFeedbackEnabled(feedbackGate().eegFeedbackEnabled());
    });
    sensorMode.react([this] { subsystems_.muse->setSensorMode(sensorMode); });
    sensorFault.react([this] { sensor_.fault = sensorFault; });
    demoIntensity.react([this] { sensor_.demoIntensity = demoIntensity; });
    // The reactions above handle later changes, so the present values are copied to the sensor
    // once here.
    sensor_.fault = sensorFault;
    sensor_.demoIntensity = demoIntensity;
}

} // namespace velmora
