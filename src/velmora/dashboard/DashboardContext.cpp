/*
 * Applies a panel's operation to the engine before telling the model it changed, so the model
 * reports the new state, and builds contexts over system clocks.
 */
#include "velmora/dashboard/DashboardContext.hpp"

namespace velmora {

void DashboardContext::runEngine(const EngineOperation& operation) const
{
    operation(model->mutableEngine(), wallNow(), uptime());
    model->changed();
}

DashboardContext DashboardContext::system(std::shared_ptr<AppModel> model)
{
    return {std::move(model), std::make_shared<kit::SystemWallClock>(),
            std::make_shared<kit::SystemUptimeClock>(), kit::Calendar(kit::TimeZone::current())};
}

} // namespace velmora
