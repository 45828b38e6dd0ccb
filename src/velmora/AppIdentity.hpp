#pragma once

#include "tessavin/world/VelmoraInstance.hpp"

#include <string_view>

namespace velmora {

// The names the application is known by. Notification names, queue labels and the acceptance suites start
// with the reverse-domain prefix; the released application's preferences suite is its bundle identifier.
struct AppIdentity {
    static constexpr std::string_view reverseDomainPrefix = "org.sorelle.velmora";
    // The core library decides where records live, so the identifier itself is kept there.
    static constexpr std::string_view formalBundleIdentifier =
        tessavin::VelmoraInstance::formalBundleIdentifier;
    static constexpr std::string_view unbundledSuffix = tessavin::VelmoraInstance::unbundledSuffix;

    // Linux has no application bundle: the installed `sorelle` program is the released application, so its
    // identifier is the formal one.
    static constexpr std::string_view bundleIdentifier() { return formalBundleIdentifier; }
};

} // namespace velmora
