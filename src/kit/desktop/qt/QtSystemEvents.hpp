#pragma once

#include "kit/desktop/services/SystemEventSource.hpp"

#include <QDBusConnection>

#include <memory>

namespace kit {

/// System events from the Linux desktop over D-Bus: logind on the system bus (PrepareForSleep with a
/// "delay" sleep inhibitor, the session's Lock/Unlock signals and its Active and LockedHint properties)
/// and the screen saver's ActiveChanged (freedesktop and GNOME) on the session bus. Where none of these
/// services exists (a build machine, a container) nothing arrives; that is logged once.
std::shared_ptr<SystemEventSource> makeQtSystemEvents();
/// The same over the given connections (tests run a private bus daemon).
std::shared_ptr<SystemEventSource> makeQtSystemEvents(const QDBusConnection& systemBus,
                                                      const QDBusConnection& sessionBus);

} // namespace kit
