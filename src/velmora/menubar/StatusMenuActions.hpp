#pragma once

#include "velmora/ui/StatusQuickTile.hpp"

#include <functional>
#include <memory>

namespace velmora {

class AppModel;
template <class T> class ModelValue;

/// Runs what the user chooses in the status menu. Every wrapped choice is ignored while the program
/// prepares to quit and answers the come-back reminder; most then pass the sheet gate, which parks
/// them while the user edits a sheet in the main window. The closures hold the model weakly (a parked
/// action holds it until it runs) and never the controller.
class StatusMenuActions {
  public:
    /// How an action treats an open session sheet.
    enum class Gate {
        direct,      ///< runs at once
        gated,       ///< parked while a sheet is open
        revealFirst, ///< reveals the main window, then gated
        openCheck,   ///< only reveals when its sheet already shows, else revealFirst
    };

    struct Environment {
        std::weak_ptr<AppModel> model;
        /// Acknowledges the reminder on the controller's light; holds the controller weakly.
        std::function<void()> acknowledgeReminder;
        /// Brings the main window forward and activates the application; may be empty.
        std::function<void()> revealWorld;
        /// Runs a job on a later turn of the main queue; the main queue's when empty.
        std::function<void(std::function<void()>)> post;
    };

    explicit StatusMenuActions(Environment environment);

    /// The wrapper: ignored without a model or while quitting; acknowledges the reminder, then runs.
    std::function<void()> guarded(std::function<void()> action) const;
    /// `action` under its gate form, wrapped; `shownFlag` is the sheet flag of an open check.
    std::function<void()> item(Gate gate, std::function<void()> action,
                               ModelValue<bool> AppModel::*shownFlag = nullptr) const;
    /// Closes the menu first; the tile's (wrapped) action runs on a later turn.
    void runQuickAction(const StatusQuickTile& tile, const std::function<void()>& closeMenu) const;
    /// The record-problem row: reopen, load from disk or retry the save, by the model's route.
    void runRecordAction() const;

    const Environment& environment() const { return environment_; }

  private:
    std::function<void()> gatedAction(Gate gate, std::function<void()> action,
                                      ModelValue<bool> AppModel::*shownFlag) const;

    Environment environment_;
};

} // namespace velmora
