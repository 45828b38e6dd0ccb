#pragma once

#include "kit/foundation/Date.hpp"
#include "tessavin/keepsake/KeepsakeSceneItem.hpp"
#include "tessavin/records/SessionPhase.hpp"
#include "tessavin/world/WorldClimateState.hpp"
#include "tessavin/world/WorldInputSnapshot.hpp"
#include "tessavin/world/WorldWeatherPreset.hpp"
#include "velmora/values/AuroraSceneSettings.hpp"
#include "velmora/values/RestBreathingStyle.hpp"
#include "velmora/values/WorldStateFeed.hpp"
#include "velmora/world/view/DazirMetalView.hpp"
#include "velmora/world/frame/DazirRendererSource.hpp"
#include "velmora/values/WorldCatalogSettings.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// One description of the ocean view, rebuilt on every interface update; `Coordinator` keeps what lives
// across updates (the renderer, the tokens seen) and `apply` pushes a description into the view and the
// renderer in one fixed order.
class DazirWorldViewCoordinator;

struct DazirWorldView {
    using Coordinator = DazirWorldViewCoordinator;

    double progress = 0;
    double richness = 0.12;
    double signal = 0.5;
    bool signalEnabled = false;
    bool isResting = false;
    RestBreathingStyle breathingStyle = RestBreathingStyle::aurora;
    AuroraSceneSettings aurora;
    kit::Date breathingEpoch;
    double inhaleSeconds = 4;
    double exhaleSeconds = 6;
    bool reducedMotion = false;
    bool isActive = true;
    std::int64_t cameraResetToken = 0;
    std::int64_t cameraOverviewToken = 0;
    DazirMetalView::ZoomBinding zoom;
    bool interfaceVisible = true; // accepted; nothing reads it
    bool overviewShortcutEnabled = true;
    WorldCatalogSettings catalog;
    std::shared_ptr<WorldStateFeed> ecosystemFeed;
    tessavin::WorldInputSnapshot worldInput;
    std::function<void(const std::vector<std::string>&)> onWorldPresented;
    tessavin::WorldWeatherPreset weatherPreset = tessavin::WorldWeatherPreset::living;
    double weatherPace = 1;
    double weatherOffset = 0;
    double cloudAmount = 1;
    double cloudSize = 1;
    double cloudAltitude = 0.5;
    double cloudEvolution = 1;
    double backgroundGlow = 1;
    std::int64_t lightningPreviewToken = 0;
    bool autonomousMotion = true;
    bool instrumentEnabled = false;
    bool instrumentAudible = false;
    std::function<void(int)> onNoteOn;
    std::function<void(int)> onNoteOff;
    std::function<void()> onNotesStopped;
    std::function<void(float zoom, float rain, float thunder)> onSoundContext;
    std::function<void(const tessavin::WorldClimateState&)> onClimateContext;
    std::function<void(const MenuPlanetSceneSnapshot&)> onMenuSceneContext;
    std::int64_t volcanoPreviewToken = 0;
    tessavin::SessionPhase renderPhase = tessavin::SessionPhase::idle;
    bool isRestOverlay = false;
    std::function<void()> onEchoBottle;

    static float breathingStyleCode(RestBreathingStyle style);

    // Makes the view: a failure label without a device; a renderer at once when the shared set exists,
    // else when it has loaded (the settings that arrived meanwhile are applied then).
    std::shared_ptr<DazirMetalView> makeView(DazirMetalView::Services services, DazirRendererSource& source,
                                             const std::shared_ptr<Coordinator>& coordinator) const;
    void update(DazirMetalView& view, Coordinator& coordinator) const;
    static void dismantle(DazirMetalView& view, Coordinator& coordinator);
    // Ends the view's part in its program while its GPU objects stay where they are (an ocean kept to the
    // process's end): no load completion, update, timer or input reaches the view after it.
    static void retire(DazirMetalView& view, Coordinator& coordinator);
    static void install(const DazirRendererSource::Maker& maker, DazirMetalView& view,
                        Coordinator& coordinator);
    void apply(DazirMetalView& view, Coordinator& coordinator) const;
};

// What lives across updates of one host: the renderer (its only owner) and the tokens seen.
class DazirWorldViewCoordinator {
  public:
    std::shared_ptr<DazirRenderer> renderer;
    std::optional<DazirWorldView> latest;
    bool dismantled = false;
    std::int64_t resetToken = 0;
    std::int64_t overviewToken = 0;
    std::optional<std::int64_t> volcanoPreviewToken;
    std::weak_ptr<WorldStateFeed> feed;
    std::weak_ptr<DazirRenderer> feedRenderer;
};

} // namespace velmora
