#pragma once

#include "kit/foundation/Json.hpp"

#include <string>

namespace tessavin {

/// A first step left for a later start (the evening review's first step for tomorrow).
struct CarriedFirstStep {
    std::string text;
    std::string dayKey; ///< the logical day of the review that left it

    friend bool operator==(const CarriedFirstStep&, const CarriedFirstStep&) = default;
};

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::CarriedFirstStep> {
    static Json encode(const tessavin::CarriedFirstStep& value);
    static tessavin::CarriedFirstStep decode(const Json& value, const std::string& path);
};
