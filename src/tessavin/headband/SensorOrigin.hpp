#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "kit/foundation/Json.hpp"
#include "tessavin/ecosystem/EnumTexts.hpp"

namespace tessavin {

// Which demonstration source made a frame; the labels say the data are not an EEG measurement.
enum class SensorOrigin {
    synthetic,
    replay,
};

namespace detail {
inline constexpr std::array<std::string_view, 2> kSensorOriginTexts = {"synthetic", "replay"};
inline constexpr std::array<std::string_view, 2> kSensorOriginLabels = {"合成演示 · 非脑电测量",
                                                                        "合成记录回放 · 非脑电测量"};
} // namespace detail

inline constexpr std::array<SensorOrigin, 2> allSensorOriginCases()
{
    return enumCases<SensorOrigin, 2>();
}

inline constexpr std::string_view toString(SensorOrigin value)
{
    return detail::kSensorOriginTexts[static_cast<std::size_t>(value)];
}

inline constexpr std::optional<SensorOrigin> parseSensorOrigin(std::string_view text)
{
    return enumCaseNamed<SensorOrigin>(detail::kSensorOriginTexts, text);
}

// The Chinese text shown for the case.
inline constexpr std::string_view label(SensorOrigin value)
{
    return detail::kSensorOriginLabels[static_cast<std::size_t>(value)];
}

} // namespace tessavin

template <>
struct kit::JsonCoding<tessavin::SensorOrigin>
    : kit::JsonEnumCoding<tessavin::SensorOrigin, &tessavin::parseSensorOrigin,
                          static_cast<std::string_view (*)(tessavin::SensorOrigin)>(&tessavin::toString)> {
};
