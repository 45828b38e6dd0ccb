#pragma once

#include <string>

#include "kit/foundation/Date.hpp"
#include "kit/foundation/Json.hpp"
#include "kit/foundation/Uuid.hpp"

namespace tessavin {

// One period in which the eye-closure estimate said closed. Dates are wall-clock seconds since 2001, stored
// as JSON numbers.
struct EyeClosureInterval {
    kit::UUID id;
    kit::Date startedAt;
    kit::Date endedAt;
    std::string channel;
    std::string algorithmVersion;

    // Both dates finite and the end not before the start.
    bool isConsistent() const;

    bool operator==(const EyeClosureInterval&) const = default;
};

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::EyeClosureInterval> {
    static Json encode(const tessavin::EyeClosureInterval& interval);
    static tessavin::EyeClosureInterval decode(const Json& value, const std::string& path);
};
