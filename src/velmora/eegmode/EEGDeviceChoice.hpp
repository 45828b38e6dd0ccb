#pragma once

#include <string>

namespace velmora {

/// One headband offered for connection: the identifier the bridge reported and the name to show.
struct EEGDeviceChoice {
    std::string id;
    std::string name;

    bool operator==(const EEGDeviceChoice&) const = default;
};

} // namespace velmora
