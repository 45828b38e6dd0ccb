/*
 * Forwards each WorldTimers call to the desktop application, converting timer ids between the two
 * types.
 */
#include "velmora/world/view/ApplicationWorldTimers.hpp"

#include "kit/desktop/Application.hpp"

namespace velmora {

WorldTimers::TimerId ApplicationWorldTimers::schedule(double seconds, bool repeats,
                                                      std::function<void()> fire)
{
    return static_cast<TimerId>(application_.schedule(seconds, repeats, std::move(fire)));
}

// Pass only ids returned by schedule on the same application, since the cast checks nothing.
void ApplicationWorldTimers::cancel(TimerId id)
{
    application_.cancel(static_cast<kit::DesktopBackend::TimerId>(id));
}

double ApplicationWorldTimers::uptime() const
{
    return application_.uptime();
}

} // namespace velmora
