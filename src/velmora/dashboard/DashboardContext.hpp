#pragma once

#include "kit/foundation/Calendar.hpp"
#include "kit/foundation/Clock.hpp"
#include "velmora/app/AppModel.hpp"

#include <functional>
#include <memory>

namespace velmora {

/// What every round panel needs of the world outside the view: the model, and the two clocks that a
/// click reads (the wall time and the system uptime at the moment of the click) with the user's
/// calendar. The main window builds one from the model's own clocks; tests pass manual clocks.
struct DashboardContext {
    std::shared_ptr<AppModel> model;
    std::shared_ptr<const kit::WallClock> wallClock;
    std::shared_ptr<const kit::UptimeClock> uptimeClock;
    kit::Calendar calendar;

    using EngineOperation = std::function<void(tessavin::SessionEngine&, kit::Date now, double uptime)>;

    kit::Date wallNow() const { return wallClock->now(); }
    double uptime() const { return uptimeClock->uptime(); }
    /// Runs `operation` on the model's engine with both clocks read now, then the model's change road
    /// (republish, save, companions) with no completion.
    void runEngine(const EngineOperation& operation) const;
    /// The system's clocks and calendar over `model`.
    static DashboardContext system(std::shared_ptr<AppModel> model);
};

} // namespace velmora
