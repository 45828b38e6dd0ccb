#pragma once

#include "kit/foundation/Json.hpp"
#include "kit/foundation/JsonReader.hpp"

#include <string_view>
#include <vector>

namespace velmora {

// Layout files store their points and rows as JSON number lists; the renderer keeps them as floats.

// The number list at `key`, which must be there.
inline std::vector<float> layoutFloats(const kit::JsonReader& reader, std::string_view key)
{
    const auto numbers = reader.required<std::vector<double>>(key);
    return {numbers.begin(), numbers.end()};
}

// The list of number lists at `key`, which must be there.
inline std::vector<std::vector<float>> layoutRows(const kit::JsonReader& reader, std::string_view key)
{
    std::vector<std::vector<float>> rows;
    for (const auto& numbers : reader.required<std::vector<std::vector<double>>>(key)) {
        rows.emplace_back(numbers.begin(), numbers.end());
    }
    return rows;
}

inline kit::Json layoutJson(const std::vector<float>& values)
{
    return std::vector<double>(values.begin(), values.end());
}

inline kit::Json layoutJson(const std::vector<std::vector<float>>& rows)
{
    kit::Json list = kit::Json::array();
    for (const auto& row : rows) {
        list.push_back(layoutJson(row));
    }
    return list;
}

} // namespace velmora
