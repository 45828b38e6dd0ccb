/*
 * Gives each system event the text of its enumerator; the views refer to string literals, so they
 * stay valid for the whole run.
 */
#include "kit/desktop/services/SystemEventSource.hpp"

namespace kit {

std::string_view toString(SystemEvent event)
{
    switch (event) {
    case SystemEvent::willSleep:
        return "willSleep";
    case SystemEvent::didWake:
        return "didWake";
    case SystemEvent::sessionDidResign:
        return "sessionDidResign";
    case SystemEvent::sessionDidBecome:
        return "sessionDidBecome";
    case SystemEvent::screensDidSleep:
        return "screensDidSleep";
    case SystemEvent::screensDidWake:
        return "screensDidWake";
    case SystemEvent::screenLocked:
        return "screenLocked";
    case SystemEvent::screenUnlocked:
        return "screenUnlocked";
    case SystemEvent::willTerminate:
        return "willTerminate";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "unknown";
}

} // namespace kit
