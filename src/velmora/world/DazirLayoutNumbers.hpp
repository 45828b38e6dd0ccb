#pragma once

#include "kit/foundation/Json.hpp"

#include <string>
#include <vector>

namespace velmora {

// Layout files store their points and rows as JSON number lists; the renderer keeps them as floats.
inline std::vector<float> layoutFloats(const kit::Json& value, const std::string& path)
{
    const auto numbers = kit::fromJson<std::vector<double>>(value, path);
    return {numbers.begin(), numbers.end()};
}

inline kit::Json layoutJson(const std::vector<float>& values)
{
    return std::vector<double>(values.begin(), values.end());
}

} // namespace velmora
