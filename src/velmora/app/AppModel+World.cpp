#include "velmora/app/AppModel.hpp"

#include "tessavin/world/FocusLightSetting.hpp"
#include "velmora/app/WorldLifeCues.hpp"

#include <cmath>
#include <optional>
#include <string>

namespace velmora {
namespace {

tessavin::WorldEcosystemContext contextOf(tessavin::SessionPhase phase)
{
    switch (phase) {
    case tessavin::SessionPhase::working:
    case tessavin::SessionPhase::wrapUp:
        return tessavin::WorldEcosystemContext::working;
    case tessavin::SessionPhase::resting:
        return tessavin::WorldEcosystemContext::resting;
    default:
        return tessavin::WorldEcosystemContext::ambient;
    }
}

/// Uptime since the previous update; 0 for the first, for a clock that went back and for nonsense.
double elapsedSince(const std::optional<double>& previous, double at)
{
    if (!previous) {
        return 0;
    }
    const double delta = at - *previous;
    return std::isnan(delta) || delta < 0 ? 0 : delta;
}

} // namespace

bool AppModel::worldSeenByDirector() const
{
    const auto& catalog = worldCatalog.get();
    return isWorldOnScreen() && catalog.ecosystemEnabled && (isRestWorldVisible || !catalog.inspect) &&
           !worldInputPreview && !catalog.paused;
}

void AppModel::updateWorld(double at)
{
    const double delta = elapsedSince(lastWorldUptime_, at);
    lastWorldUptime_ = at;
    const auto& record = snapshot.get();
    const auto& cues = currentLifeCues();
    const bool awake = isSystemAwake;
    const bool throughout = awakeContinuity_.tick(awake);
    worldDirector_.advance(delta, worldSeenByDirector(), awake, effectiveReducedMotion(),
                           contextOf(record.phase), cues, record.dayKey, throughout);
    if (isWorldOnScreen() && awake) {
        subsystems_.worldFeed->send(worldDirector_.state());
        if (ecosystem.get().presentationDiffers(worldDirector_.state())) {
            ecosystem = worldDirector_.state();
        }
    }
    routeWorldInputs(at);
}

void AppModel::installWorldObservers()
{
    // The cues depend on the record alone; an old record's events without a day key are resolved
    // through their rounds, so they are worked out once per record, not twice a second.
    lifeCueSubscription_ =
        snapshot.subscribe([this](const tessavin::SessionSnapshot&) { lifeCues_.reset(); });
    focusLightWatch_ = defaults_->changed.subscribe([this](const std::string& key) {
        if (key == tessavin::FocusLightSetting::key) {
            focusLight_.store(-1);
        }
    });
}

const std::vector<tessavin::WorldLifeCue>& AppModel::currentLifeCues()
{
    if (!lifeCues_) {
        lifeCues_ = WorldLifeCues::collect(snapshot.get(), calendar_);
    }
    return *lifeCues_;
}

tessavin::WorldInputIdentity AppModel::worldInputIdentity() const
{
    if (worldInputPreview) {
        return WorldInputPreview::identity();
    }
    return {tessavin::WorldInputOrigin::live, worldAcquisitionIdentity_,
            std::to_string(subsystems_.muse->referenceGeneration())};
}

void AppModel::routeWorldInputs(double at)
{
    const bool enabled = isSystemAwake && isWorldOnScreen();
    std::optional<tessavin::MuseWorldInputAdapter::Inputs> inputs;
    // While the sea is on screen the headband is read on every update, also while a preview covers it.
    // Off screen (or asleep) the router takes no body signal at all, so the pipeline is left unread: the
    // adapter holds nothing, and the first update on screen reads the pipeline as it is then.
    if (enabled) {
        const auto& muse = *subsystems_.muse;
        const bool connected = useMuse && muse.state() == "connected";
        inputs = muse.worldInputs(worldInputIdentity(), connected, muse.feedbackEnabled(), at);
    }
    if (worldInputPreview) {
        inputs =
            WorldInputPreview{worldPreviewFault, worldPreviewTrend, worldPreviewMoving, worldPreviewPulse}
                .inputs(at);
    }
    const auto routed = inputs ? worldRouter_.update(at, worldInputPolicy, enabled, worldInputPreview,
                                                     inputs->eeg, inputs->motion, inputs->pulse)
                               : worldRouter_.update(at, worldInputPolicy, enabled, worldInputPreview,
                                                     std::nullopt, std::nullopt, std::nullopt);
    if (!(routed == worldInput.get())) {
        worldInput = routed;
    }
}

void AppModel::worldPresented(const std::vector<std::string>& instanceIDs)
{
    const auto& catalog = worldCatalog.get();
    const bool counts = isWorldOnScreen() && isSystemAwake && !worldInputPreview &&
                        (isRestWorldVisible || !catalog.inspect) && !catalog.paused &&
                        !effectiveReducedMotion() && catalog.ecosystemEnabled;
    if (!counts) {
        return;
    }
    for (const auto& id : instanceIDs) {
        if (worldShown_.insert(id).second) {
            worldDirector_.markPresented(id, true, true);
        }
    }
    std::set<std::string> living;
    for (const auto& instance : worldDirector_.state().instances) {
        if (worldShown_.count(instance.id)) {
            living.insert(instance.id);
        }
    }
    worldShown_ = std::move(living);
}

} // namespace velmora
