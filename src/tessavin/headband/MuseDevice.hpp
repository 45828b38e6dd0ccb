#pragma once

#include <optional>
#include <string>

namespace tessavin {

// A headband found by a scan of the bridge.
struct MuseDevice {
    std::string id;
    std::string name;
    std::optional<double> rssi;
    std::optional<bool> lowEnergy;

    bool operator==(const MuseDevice&) const = default;
};

} // namespace tessavin
