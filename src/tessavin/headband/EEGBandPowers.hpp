#pragma once

#include <optional>

#include "kit/foundation/Json.hpp"

namespace tessavin {

// Power of the five classic EEG bands, in µV².
struct EEGBandPowers {
    double delta = 0; // 1 to 4 Hz
    double theta = 0; // 4 to 8 Hz
    double alpha = 0; // 8 to 13 Hz
    double beta = 0;  // 13 to 30 Hz
    double gamma = 0; // 30 to 45 Hz

    double total() const;
    // Each band as a share of the total; a vanishing total gives shares of zero, never a division by zero.
    EEGBandPowers relative() const;

    bool operator==(const EEGBandPowers&) const = default;
};

} // namespace tessavin

// {"delta", "theta", "alpha", "beta", "gamma"}: all five numbers required; other keys are ignored.
template <> struct kit::JsonCoding<tessavin::EEGBandPowers> {
    static Json encode(const tessavin::EEGBandPowers& powers);
    static tessavin::EEGBandPowers decode(const Json& value, const std::string& path);
};
