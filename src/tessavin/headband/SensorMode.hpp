/*
 * Ties a three-way choice of preview source to two parallel text tables, one with the names used
 * in code and JSON, one for display. A value's position in the enum is its index in both tables.
 * The JSON coding at the end reuses the same text functions, so changing a name also changes what
 * is written and accepted.
 */
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "kit/foundation/Json.hpp"
#include "tessavin/ecosystem/EnumTexts.hpp"

namespace tessavin {

// Where the demonstration preview comes from.
enum class SensorMode {
    off,
    synthetic,
    replay,
};

namespace detail {
// Entries must keep the declaration order of the enum: replay has index 2 and yields "replay".
inline constexpr std::array<std::string_view, 3> kSensorModeTexts = {"off", "synthetic", "replay"};
inline constexpr std::array<std::string_view, 3> kSensorModeLabels = {"关闭反馈", "合成演示", "合成记录回放"};
} // namespace detail

inline constexpr std::array<SensorMode, 3> allSensorModeCases()
{
    return enumCases<SensorMode, 3>();
}

inline constexpr std::string_view toString(SensorMode value)
{
    return detail::kSensorModeTexts[static_cast<std::size_t>(value)];
}

inline constexpr std::optional<SensorMode> parseSensorMode(std::string_view text)
{
    return enumCaseNamed<SensorMode>(detail::kSensorModeTexts, text);
}

// The Chinese text shown for the case.
inline constexpr std::string_view label(SensorMode value)
{
    return detail::kSensorModeLabels[static_cast<std::size_t>(value)];
}

} // namespace tessavin

template <>
struct kit::JsonCoding<tessavin::SensorMode>
    : kit::JsonEnumCoding<tessavin::SensorMode, &tessavin::parseSensorMode,
                          static_cast<std::string_view (*)(tessavin::SensorMode)>(&tessavin::toString)> {
};
