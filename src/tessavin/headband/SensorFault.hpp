/*
 * Defines the simulated faults with their stored names and Chinese labels, all usable at compile
 * time. The enum value is the index into both text arrays.
 */
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "kit/foundation/Json.hpp"
#include "tessavin/ecosystem/EnumTexts.hpp"

namespace tessavin {

// A fault the synthetic generator can simulate, for trying the quality gate in the lab.
enum class SensorFault {
    // Values run from 0 without gaps, as the array lookups need. A new case needs a text in both
    // arrays and a new count in each place that says 5.
    normal,
    contactLost,
    disconnected,
    stale,
    outOfOrder,
};

namespace detail {
// Keep the enum's order. Too few texts would still compile, with the last ones empty.
inline constexpr std::array<std::string_view, 5> kSensorFaultTexts = {"normal", "contactLost", "disconnected",
                                                                      "stale", "outOfOrder"};
inline constexpr std::array<std::string_view, 5> kSensorFaultLabels = {"正常", "模拟接触不良", "模拟断连",
                                                                       "模拟数据过期", "模拟乱序"};
} // namespace detail

inline constexpr std::array<SensorFault, 5> allSensorFaultCases()
{
    return enumCases<SensorFault, 5>();
}

inline constexpr std::string_view toString(SensorFault value)
{
    return detail::kSensorFaultTexts[static_cast<std::size_t>(value)];
}

inline constexpr std::optional<SensorFault> parseSensorFault(std::string_view text)
{
    return enumCaseNamed<SensorFault>(detail::kSensorFaultTexts, text);
}

// The Chinese text shown for the case.
inline constexpr std::string_view label(SensorFault value)
{
    return detail::kSensorFaultLabels[static_cast<std::size_t>(value)];
}

} // namespace tessavin

// Stored by name, so reordering cases leaves saved data readable. The cast picks this enum's
// `toString` from the overloads of that name.
template <>
struct kit::JsonCoding<tessavin::SensorFault>
    : kit::JsonEnumCoding<tessavin::SensorFault, &tessavin::parseSensorFault,
                          static_cast<std::string_view (*)(tessavin::SensorFault)>(&tessavin::toString)> {
};
