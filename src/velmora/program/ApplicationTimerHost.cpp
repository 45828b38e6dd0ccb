/*
 * Forwards repeating timers and their cancellation to the application's scheduler, whose ids serve
 * as the timer ids.
 */
#include "velmora/program/ApplicationTimerHost.hpp"

#include "kit/desktop/Application.hpp"

namespace velmora {

AudioTimerHost::TimerId ApplicationTimerHost::scheduleRepeating(double interval, std::function<void()> fire)
{
    return application_.schedule(interval, true, std::move(fire));
}

void ApplicationTimerHost::cancel(TimerId id)
{
    application_.cancel(id);
}

} // namespace velmora
