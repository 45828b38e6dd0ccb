#pragma once

#include "kit/desktop/DesktopSettings.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kit {

// Reads GNOME's enable-animations through org.freedesktop.portal.Settings on
// the session bus, without blocking: the answer (and every later change the
// portal signals) arrives on the main thread's event loop. With no bus or no
// portal the value stays absent, which the kit treats as "animations on".
// An empty bus address means the session bus.
std::unique_ptr<DesktopSettings> makeQtPortalSettings(const std::string& busAddress = {});

// Serves a stand-in for the settings portal on the session bus, for machines
// without a desktop portal and for tests. Values are booleans keyed by
// (namespace, key); `set` changes one and emits the portal's change signal.
class QtPortalSettingsStub {
  public:
    explicit QtPortalSettingsStub(const std::string& busAddress = {});
    ~QtPortalSettingsStub();
    QtPortalSettingsStub(const QtPortalSettingsStub&) = delete;
    QtPortalSettingsStub& operator=(const QtPortalSettingsStub&) = delete;
    // False when the bus is missing or the portal's name is taken.
    bool isServing() const;
    void set(const std::string& space, const std::string& key, bool value);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace kit
