#pragma once

#include "velmora/planetcard/MenuPlanetCardDrawing.hpp"
#include "velmora/planetcard/MenuPlanetCardState.hpp"
#include "velmora/planetcard/MenuPlanetCardStore.hpp"
#include "velmora/planetcard/MenuPlanetTerrain.hpp"

#include "kit/desktop/DesktopBackend.hpp"
#include "kit/foundation/MainQueue.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

namespace kit {
class Image;
}

namespace velmora {

// The live planet card's behaviour on the main thread: when it animates and how often, its turning clock,
// the height-map build on a worker thread (cancelled when the card stops, its result brought back through
// the main queue and dropped once the card has stopped or gone), and each frame's picture from the live
// climate, scene and session phase.
class MenuPlanetCard {
  public:
    // The live world's weather as the card uses it.
    struct Climate {
        float sunHeight = 1; // y of the world's sun direction
        double rain = 0;
        double snow = 0;
        double cloudCoverage = 0;
    };
    // What the card reads from the application; every function is called on the main thread.
    struct Inputs {
        std::function<bool()> isSystemAwake = [] { return true; };
        std::function<bool()> isPreparingToExit = [] { return false; };
        std::function<bool()> reducedMotion = [] { return false; };
        std::function<bool()> lowPowerMode = [] { return false; };
        std::function<std::optional<Climate>()> latestClimate = [] { return std::nullopt; };
        std::function<double()> worldCloudAmount = [] { return 1.0; };
        std::function<std::optional<MenuPlanetSceneSnapshot>()> latestScene = [] { return std::nullopt; };
        std::function<bool()> isResting = [] { return false; };
    };
    // Builds the height map on a worker thread; throws on failure, MenuPlanetTerrain::Error(cancelled)
    // when the token stops it.
    using TerrainBuilder = std::function<MenuPlanetTerrain::HeightMap(std::stop_token)>;

    static constexpr int mapWidth = 256;
    static constexpr int mapHeight = 128;
    static constexpr std::uint64_t seed = 814179;

    MenuPlanetCard(kit::DesktopBackend& backend, kit::MainQueue& mainQueue,
                   std::shared_ptr<MenuPlanetCardStore> store, Inputs inputs, TerrainBuilder buildTerrain);
    ~MenuPlanetCard();
    MenuPlanetCard(const MenuPlanetCard&) = delete;
    MenuPlanetCard& operator=(const MenuPlanetCard&) = delete;

    // Shown in the open menu: starts the clock, the timer and, when needed, the build.
    void present();
    // Menu closed or card hidden: timer off, build cancelled, the flag cleared; picture and store stay.
    void stopAnimation();
    // Recomputes the frame interval from the inputs (call on any change of them).
    void updateTimer();
    // One frame: advances the clock, checks the terrain at most once a second, renders.
    void refresh();

    double interval() const { return interval_; }
    double elapsed() const { return elapsed_; }
    bool isBuilding() const { return static_cast<bool>(build_); }
    bool failed() const { return failure_; }
    const std::shared_ptr<const kit::Image>& picture() const { return picture_; }
    // The text the placeholder shows while there is no picture.
    std::string placeholderText() const;
    // Bumped whenever what the card shows changes.
    long long revision() const { return revision_; }
    // Called on the main thread whenever what the card shows changes (the host redraws it).
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

  private:
    struct Build;
    bool isLive() const;
    void refreshTerrain();
    void startBuild();
    void applyBuild(MenuPlanetTerrain::HeightMap map);
    void applyFailure();
    void cancelBuild();
    void render();
    void adopt(const MenuPlanetTerrain::HeightMap& map);
    void changed();
    std::shared_ptr<const kit::Image> nextPicture();

    kit::DesktopBackend& backend_;
    kit::MainQueue& mainQueue_;
    std::shared_ptr<MenuPlanetCardStore> store_;
    Inputs inputs_;
    TerrainBuilder buildTerrain_;
    std::optional<kit::DesktopBackend::TimerId> timer_;
    double interval_ = 0;
    bool presentationActive_ = false;
    std::shared_ptr<Build> build_;
    std::optional<MenuPlanetCardState> state_;
    std::shared_ptr<const kit::Image> picture_;
    // The two images `nextPicture` alternates between.
    std::shared_ptr<kit::Image> shown_;
    std::shared_ptr<kit::Image> spare_;
    std::vector<std::uint8_t> buffer_;
    bool failure_ = false;
    double elapsed_ = 0;
    std::optional<double> previousUptime_;
    double lastSourceCheck_ = -std::numeric_limits<double>::infinity();
    long long revision_ = 0;
    std::function<void()> onChange_;
    // Expires with the card, so work posted by a worker never reaches a card that is gone.
    std::shared_ptr<MenuPlanetCard*> self_;
};

} // namespace velmora
