#pragma once

#include "velmora/world/menuplanet/MenuPlanetSceneSnapshot.hpp"
#include "velmora/world/view/DazirWorldView.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class AppModel;

// The one place where the model's world values become the ocean view's inputs: for each input either a
// value the host passes in or the model's current one, and the view's callbacks wired back to the model,
// the world instrument and the ambient sound. Rebuilt on every evaluation; keeps no state of its own.
struct MainWorldView {
    // The sound behind the callbacks, handed in by the program (silent by default).
    struct Sound {
        std::function<void(int)> noteOn;
        // The note rings out; it only leaves the instrument's held set.
        std::function<void(int)> noteReleased;
        std::function<void()> stopAll;
        std::function<void(double zoom)> setInstrumentContext;
        std::function<void(float rain, float zoom, float thunder)> setWeather;
    };
    // What the renderer reports for the menu-bar planet card.
    struct MenuContext {
        std::optional<tessavin::WorldClimateState> latestMenuClimate;
        std::optional<MenuPlanetSceneSnapshot> latestMenuScene;
    };

    explicit MainWorldView(AppModel& host) : model(host) {}

    AppModel& model;
    bool systemReduceMotion = false;
    DazirMetalView::ZoomBinding zoom;
    bool interfaceVisible = true;
    bool isActive = true;
    bool overviewShortcutEnabled = true;
    std::int64_t cameraResetToken = 0;
    std::int64_t cameraOverviewToken = 0;
    std::optional<bool> instrumentEnabled;
    std::optional<bool> autonomousMotion;
    std::optional<WorldCatalogSettings> catalog;
    bool isRestOverlay = false;
    std::shared_ptr<Sound> sound = std::make_shared<Sound>();
    std::shared_ptr<MenuContext> menu = std::make_shared<MenuContext>();

    // The ocean view's description for this evaluation.
    DazirWorldView body() const;

    // The main window's bottom layer: zoom bound to the model, active while the window shows, the system is
    // awake and no rest world covers the screen.
    static MainWorldView mainWindow(AppModel& model, std::int64_t overviewToken, bool sessionPanel,
                                    bool overviewShortcutEnabled);
    // The passive backdrop of a rest panel: no instrument, no wandering, no inspection, no bottle.
    static MainWorldView restPlanet(AppModel& model, DazirMetalView::ZoomBinding zoom);

    // The model's switch wins; the system's setting is read only when the switch is off.
    static bool reducedMotion(bool modelSwitch, const std::function<bool()>& system);
    // The volume is read only when sound is on.
    static bool instrumentAudible(bool soundEnabled, const std::function<double()>& volume);
    // Keeps the newest scene: non-finite capture times are dropped, older ones ignored, equal ones replace.
    static void offerMenuScene(std::optional<MenuPlanetSceneSnapshot>& held,
                               const MenuPlanetSceneSnapshot& scene);
};

} // namespace velmora
