#pragma once

#include <memory>
#include <string>

namespace kit {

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
