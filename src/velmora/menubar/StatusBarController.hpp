#pragma once

#include "kit/desktop/MenuModel.hpp"
#include "kit/desktop/StatusItem.hpp"
#include "kit/foundation/Signal.hpp"
#include "tessavin/records/SessionPhase.hpp"
#include "velmora/menubar/MenuBarLightController.hpp"
#include "velmora/menubar/StatusMenu.hpp"
#include "velmora/menubar/StatusMenuActions.hpp"
#include "velmora/planetcard/MenuPlanetCard.hpp"
#include "velmora/planetcard/MenuPlanetCardStore.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

class AppModel;

/// The tray planet: keeps the status item's image, tooltip and menu in step with the model and the
/// light, redrawing only when what it shows changed, and fills the menu each time it opens. It owns no
/// session state and holds the model weakly.
class StatusBarController {
  public:
    /// What the item shows, compared field by field; rotation and orbit arrive quantised.
    struct LabelState {
        std::string title;
        std::string symbol;
        bool active = false;
        double intensity = 0;
        double rotation = 0;
        double orbit = 0;
        bool darkAppearance = false;
        std::string accessibility;
        friend bool operator==(const LabelState&, const LabelState&) = default;
    };

    struct Environment {
        MenuBarLightController::Environment light;
        /// The tray item; none: only the title is composed.
        kit::StatusItem* statusItem = nullptr;
        /// The repeating title clock (interval, repeats, fire) → id, and its cancel.
        std::function<long(double, bool, std::function<void()>)> schedule;
        std::function<void(long)> cancel;
        /// Runs a job on a later turn of the main queue; the main queue's when empty.
        std::function<void(std::function<void()>)> post;
        /// The menu's services (collection, gift card, about, quit, clocks, motion, languages); the
        /// actions and the tile selection are the controller's.
        StatusMenu::Context menu;
    };

    /// What the menu's planet card is made from.
    struct PlanetCardServices {
        kit::DesktopBackend* backend = nullptr;
        kit::MainQueue* mainQueue = nullptr;
        MenuPlanetCard::Inputs inputs;
        MenuPlanetCard::TerrainBuilder buildTerrain;
    };

    explicit StatusBarController(Environment environment);
    ~StatusBarController();
    StatusBarController(const StatusBarController&) = delete;
    StatusBarController& operator=(const StatusBarController&) = delete;

    /// Connects to the model; only the first call while the model lives has any effect.
    void bind(const std::shared_ptr<AppModel>& model, bool installStatusItem,
              std::function<void()> revealWorld);

    /// From the next filling on, the menu opens on a new planet card, animated while the popup shows it;
    /// every card shares one height-map store.
    void attachPlanetCard(PlanetCardServices services);

    MenuBarLightController& light() { return *light_; }
    /// The card of the last filling; none before a card is attached.
    const std::shared_ptr<MenuPlanetCard>& planetCard() const { return planetCard_; }
    const std::string& statusTitle() const { return statusTitle_; }
    const std::optional<LabelState>& lastLabel() const { return lastLabel_; }
    /// How many images were drawn into the item.
    int draws() const { return draws_; }
    bool menuIsOpen() const { return menuIsOpen_; }
    bool titleClockRuns() const { return titleClock_.has_value(); }
    const std::shared_ptr<kit::MenuModel>& menu() const { return menu_; }
    const StatusMenuActions& actions() const { return *actions_; }

    /// The phase's label (a translation key) and symbol.
    static const char* phaseLabel(tessavin::SessionPhase phase);
    static const char* phaseSymbol(tessavin::SessionPhase phase);
    /// The label, with the time left when a timed phase (or a pause) shows and both settings allow it.
    static std::string titleText(const AppModel& model);

  private:
    void menuWillOpen();
    void menuDidClose();
    void populate();
    void modelChanged();
    void updateLabel();
    void refreshTitleClock();
    void scheduleMenuRebuild();
    std::shared_ptr<MenuPlanetCard> makePlanetCard();
    void planetCardInputsChanged();
    LabelState labelState(const AppModel& model, const std::string& title, const std::string& text) const;
    /// The one call into the drawing.
    // The planet mark alone at each size a tray gives its items: on Linux the host shows a square icon
    // and no text, so the text goes to the tooltip.
    static std::vector<std::shared_ptr<const kit::Image>> drawImages(const LabelState& label);

    Environment environment_;
    std::unique_ptr<MenuBarLightController> light_;
    std::weak_ptr<AppModel> model_;
    std::function<void()> revealWorld_;
    kit::StatusItem* statusItem_ = nullptr;
    std::shared_ptr<kit::MenuModel> menu_ = std::make_shared<kit::MenuModel>();
    std::unique_ptr<StatusMenuActions> actions_;
    std::vector<kit::Subscription> subscriptions_;
    std::optional<LabelState> lastLabel_;
    bool menuIsOpen_ = false;
    bool rebuildScheduled_ = false;
    std::optional<long> titleClock_;
    std::string statusTitle_;
    std::vector<StatusQuickTile> quickActions_;
    std::optional<PlanetCardServices> planetCardServices_;
    std::shared_ptr<MenuPlanetCardStore> planetCardStore_ = std::make_shared<MenuPlanetCardStore>();
    std::shared_ptr<MenuPlanetCard> planetCard_;
    int draws_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace velmora
