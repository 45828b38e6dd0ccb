#pragma once

#include "kit/desktop/MenuModel.hpp"
#include "kit/foundation/Clock.hpp"
#include "velmora/menubar/StatusMenuActions.hpp"
#include "velmora/ui/StatusQuickTile.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class AppModel;
class MenuPlanetCard;

/// The status item's menu, filled anew from the model each time it opens: the record-problem row, the
/// phase with its time left and intention, the quick-action tiles, the full list of the phase's actions,
/// the sea and records, the preferences and the language. Every choice runs through `StatusMenuActions`.
class StatusMenu {
  public:
    /// What one filling needs besides the model.
    struct Context {
        const StatusMenuActions* actions = nullptr;
        std::shared_ptr<const kit::WallClock> wallClock;
        std::shared_ptr<const kit::UptimeClock> uptimeClock;
        /// A reminder, preview or stop-cue pulse runs on the light.
        bool lightActive = false;
        /// The desktop asks for less motion.
        bool systemReducesMotion = false;
        /// The picture of the planet at the top; none: the menu opens on the phase.
        std::shared_ptr<const MenuPlanetCard> planetCard;
        /// A tile was chosen: close the menu, then run it.
        std::function<void(const StatusQuickTile&)> selectTile;
        /// Opens the collection sheet; none: the row stays out of the menu.
        std::function<void()> openCollection;
        /// Whether the lab has a panel to show; false: its row stays out of the menu.
        bool labAvailable = true;
        std::function<void()> showGiftCard;
        std::function<void()> showAbout;
        std::function<void()> requestQuit;
    };

    /// One action of the phase: its tile and its row in "全部操作".
    struct PhaseAction {
        std::string tileKey;
        std::string tileTitle;
        std::string listKey;
        std::string listTitle;
        std::string symbol;
        DazirHue hue;
        GlyphMotion motion = GlyphMotion::bounce;
        StatusMenuActions::Gate gate = StatusMenuActions::Gate::gated;
        std::function<void()> action;
    };

    /// Fills `menu` (emptied first) and returns the tiles it shows; empty without a model.
    static std::vector<StatusQuickTile> populate(kit::MenuModel& menu, const std::shared_ptr<AppModel>& model,
                                                 const Context& context);

    /// The actions of the model's phase, in tile order.
    static std::vector<PhaseAction> phaseActions(const std::shared_ptr<AppModel>& model,
                                                 const Context& context);
    /// The intention on one line, at most 64 characters (grapheme clusters, never cut inside one).
    static std::string intentionLine(std::string_view intention);
    /// The height of the tile row: 92 for five or more tiles in English, else 78.
    static double tileRowHeight(std::size_t tiles, bool english);

  private:
    static void addPlanetCard(kit::MenuModel& menu, const Context& context);
    static void addRecordProblem(kit::MenuModel& menu, const AppModel& model, const Context& context,
                                 bool ready);
    static void addPhaseRows(kit::MenuModel& menu, const AppModel& model);
    static std::vector<StatusQuickTile> addActions(kit::MenuModel& menu,
                                                   const std::shared_ptr<AppModel>& model,
                                                   const Context& context, bool ready);
    static void addSeaSection(kit::MenuModel& menu, const std::shared_ptr<AppModel>& model,
                              const Context& context, bool ready);
    static void addPreferences(kit::MenuModel& menu, const std::shared_ptr<AppModel>& model,
                               const Context& context, bool ready);
};

} // namespace velmora
