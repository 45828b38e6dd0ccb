/*
 * Assembles the world view's inputs from the model and the host's overrides. The two factories
 * fill in a MainWorldView for the main window or a rest panel, and body() then reads the model,
 * lets an optional override win where one is set, and wires the callbacks. Sound and menu data sit
 * behind shared pointers, so callbacks from an earlier evaluation still reach the same objects.
 * The model is held by reference and must outlive every view built here.
 */
#include "velmora/viewkit/MainWorldView.hpp"

#include "velmora/app/AppModel.hpp"

#include <cmath>

namespace velmora {

bool MainWorldView::reducedMotion(bool modelSwitch, const std::function<bool()>& system)
{
    // An empty function counts as motion not reduced.
    return modelSwitch || (system && system());
}

bool MainWorldView::instrumentAudible(bool soundEnabled, const std::function<double()>& volume)
{
    // An empty function counts as silent, as does a volume of exactly 0.
    return soundEnabled && volume && volume() > 0;
}

void MainWorldView::offerMenuScene(std::optional<MenuPlanetSceneSnapshot>& held,
                                   const MenuPlanetSceneSnapshot& scene)
{
    // An infinite time, once held, would turn away every later finite scene, and NaN would pass
    // the comparison below because it compares false.
    if (!std::isfinite(scene.capturedAt)) {
        return;
    }
    // With 12.0 held, a scene from 11.5 is dropped, while another from 12.0 replaces it.
    if (held && held->capturedAt > scene.capturedAt) {
        return;
    }
    held = scene;
}

DazirWorldView MainWorldView::body() const
{
    AppModel& m = model;
    DazirWorldView v;
    v.progress = m.progress();
    v.richness = m.richness();
    v.signal = 0.5;
    v.signalEnabled = false;
    v.isResting = m.snapshot.get().phase == tessavin::SessionPhase::resting;
    v.breathingStyle = m.restBreathingStyle;
    v.aurora = m.auroraScene();
    v.breathingEpoch = m.breathingEpoch();
    v.inhaleSeconds = m.inhaleSeconds;
    v.exhaleSeconds = m.exhaleSeconds;
    const bool systemReduce = systemReduceMotion;
    v.reducedMotion = reducedMotion(m.reducedMotion, [systemReduce] { return systemReduce; });
    v.isActive = isActive;
    v.cameraResetToken = cameraResetToken;
    v.cameraOverviewToken = cameraOverviewToken;
    v.zoom = zoom;
    v.interfaceVisible = interfaceVisible;
    v.overviewShortcutEnabled = overviewShortcutEnabled;
    // An unset override means the model's current value; the two switches further down follow the
    // same rule.
    v.catalog = catalog ? *catalog : m.worldCatalog.get();
    v.ecosystemFeed = m.subsystems().worldFeed;
    v.worldInput = m.worldInput;
    v.onWorldPresented = [&m](const std::vector<std::string>& ids) { m.worldPresented(ids); };
    v.weatherPreset = m.worldWeatherPreset;
    v.weatherPace = m.worldWeatherPace;
    v.weatherOffset = m.worldWeatherOffset;
    v.cloudAmount = m.worldCloudAmount;
    v.cloudSize = m.worldCloudSize;
    v.cloudAltitude = m.worldCloudAltitude;
    v.cloudEvolution = m.worldCloudEvolution;
    v.backgroundGlow = m.worldBackgroundGlow;
    v.lightningPreviewToken = m.worldLightningPreviewToken;
    v.autonomousMotion = autonomousMotion ? *autonomousMotion : m.worldAutonomous.get();
    v.instrumentEnabled = instrumentEnabled ? *instrumentEnabled : m.worldInstrumentEnabled.get();
    v.instrumentAudible = instrumentAudible(m.soundEnabled, [&m] { return m.soundVolume.get(); });
    // The callbacks capture this pointer rather than the view, which may be gone when they run.
    // Functions assigned to the shared Sound later are picked up too.
    const std::shared_ptr<Sound> s = sound;
    v.onNoteOn = [s](int index) {
        // Calling an empty std::function throws, so each slot is tested just before use.
        if (s->noteOn) {
            s->noteOn(index);
        }
    };
    v.onNoteOff = [s](int index) {
        if (s->noteReleased) {
            s->noteReleased(index);
        }
    };
    v.onNotesStopped = [s] {
        if (s->stopAll) {
            s->stopAll();
        }
    };
    // The argument order changes on the way: zoom comes first here but second in setWeather.
    v.onSoundContext = [s](float zoomValue, float rain, float thunder) {
        if (s->setInstrumentContext) {
            s->setInstrumentContext(static_cast<double>(zoomValue));
        }
        if (s->setWeather) {
            s->setWeather(rain, zoomValue, thunder);
        }
    };
    const std::shared_ptr<MenuContext> context = menu;
    v.onClimateContext = [context](const tessavin::WorldClimateState& climate) {
        context->latestMenuClimate = climate;
    };
    v.onMenuSceneContext = [context](const MenuPlanetSceneSnapshot& scene) {
        offerMenuScene(context->latestMenuScene, scene);
    };
    v.volcanoPreviewToken = m.volcanoPreviewToken;
    v.renderPhase = m.snapshot.get().phase;
    v.isRestOverlay = isRestOverlay;
    // On a rest overlay the bottle callback keeps its default, so a rest panel cannot open the
    // carried step through it.
    if (!isRestOverlay) {
        v.onEchoBottle = [&m] { m.openCarriedStep(); };
    }
    return v;
}

MainWorldView MainWorldView::mainWindow(AppModel& model, std::int64_t overviewToken, bool sessionPanel,
                                        bool overviewShortcutEnabled)
{
    MainWorldView view(model);
    // Reads and writes go straight to the model, so a zoom made in the view is there at the next
    // evaluation.
    view.zoom = {[&model] { return model.zoom.get(); }, [&model](double value) { model.zoom = value; }};
    view.isActive = model.isWindowVisible && model.isSystemAwake && !model.isRestWorldVisible;
    view.cameraResetToken = model.cameraResetToken;
    view.cameraOverviewToken = overviewToken;
    view.interfaceVisible = sessionPanel;
    view.overviewShortcutEnabled = overviewShortcutEnabled;
    return view;
}

MainWorldView MainWorldView::restPlanet(AppModel& model, DazirMetalView::ZoomBinding zoom)
{
    MainWorldView view(model);
    view.zoom = std::move(zoom);
    view.interfaceVisible = false;
    view.overviewShortcutEnabled = false;
    view.isActive = model.isSystemAwake;
    // Set to false rather than left empty, since an empty override would follow the model's
    // switch.
    view.instrumentEnabled = false;
    view.autonomousMotion = false;
    // Works on a copy, so clearing the inspection fields leaves the model's own catalog as it was.
    WorldCatalogSettings backdrop = model.worldCatalog;
    backdrop.inspect = false;
    backdrop.isolate = false;
    backdrop.scenicSite = 0;
    view.catalog = backdrop;
    view.isRestOverlay = true;
    return view;
}

} // namespace velmora
