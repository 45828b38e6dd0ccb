/*
 * Gives the three verdicts their JSON names and their Chinese labels by using the enum value as a
 * table index. Parsing goes the other way, from a name to a value, and the JSON coding at the end
 * is built from that pair of functions. A new verdict therefore needs an entry in both tables and
 * larger array sizes.
 */
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "kit/foundation/Json.hpp"
#include "tessavin/ecosystem/EnumTexts.hpp"

namespace tessavin {

// The verdict on a demonstration frame or preview.
enum class SensorQuality {
    valid,
    degraded,
    unavailable,
};

namespace detail {
// Same order as the enum, since toString(degraded) simply reads index 1; reordering one side alone
// would swap names silently.
inline constexpr std::array<std::string_view, 3> kSensorQualityTexts = {"valid", "degraded", "unavailable"};
inline constexpr std::array<std::string_view, 3> kSensorQualityLabels = {"演示数据有效", "等待有效窗口",
                                                                         "无可用数据"};
} // namespace detail

inline constexpr std::array<SensorQuality, 3> allSensorQualityCases()
{
    return enumCases<SensorQuality, 3>();
}

inline constexpr std::string_view toString(SensorQuality value)
{
    return detail::kSensorQualityTexts[static_cast<std::size_t>(value)];
}

inline constexpr std::optional<SensorQuality> parseSensorQuality(std::string_view text)
{
    return enumCaseNamed<SensorQuality>(detail::kSensorQualityTexts, text);
}

// The Chinese text shown for the case.
inline constexpr std::string_view label(SensorQuality value)
{
    return detail::kSensorQualityLabels[static_cast<std::size_t>(value)];
}

} // namespace tessavin

template <>
struct kit::JsonCoding<tessavin::SensorQuality>
    : kit::JsonEnumCoding<tessavin::SensorQuality, &tessavin::parseSensorQuality,
                          static_cast<std::string_view (*)(tessavin::SensorQuality)>(&tessavin::toString)> {
};
