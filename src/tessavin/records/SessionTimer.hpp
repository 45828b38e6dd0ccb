#pragma once

#include "kit/foundation/Date.hpp"
#include "kit/foundation/Json.hpp"

namespace tessavin {

/// The running phase timer, anchored on both clocks. Remaining time is counted on the uptime only.
struct SessionTimer {
    double remainingAtAnchor = 0; ///< seconds left in the phase at the anchor
    kit::Date wallAnchor;         ///< wall time of the anchor
    double uptimeAnchor = 0;      ///< seconds of system uptime at the anchor

    /// `wallAnchor` plus `remainingAtAnchor` seconds.
    kit::Date deadline() const { return wallAnchor.addingTimeInterval(remainingAtAnchor); }

    friend bool operator==(const SessionTimer&, const SessionTimer&) = default;
};

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::SessionTimer> {
    static Json encode(const tessavin::SessionTimer& value);
    static tessavin::SessionTimer decode(const Json& value, const std::string& path);
};
