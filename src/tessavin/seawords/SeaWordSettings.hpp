#pragma once

#include "tessavin/seawords/SeaWordEnumerations.hpp"

namespace tessavin {

/// The user's three sea-word settings as the scheduler reads them.
struct SeaWordSettings {
    bool enabled = true;
    SeaWordFrequency frequency = SeaWordFrequency::moderate;
    bool showWhenInterfaceHidden = false;

    friend bool operator==(const SeaWordSettings&, const SeaWordSettings&) = default;
};

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::SeaWordSettings> {
    static Json encode(const tessavin::SeaWordSettings& value);
    static tessavin::SeaWordSettings decode(const Json& value, const std::string& path);
};
