#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "kit/foundation/Json.hpp"
#include "tessavin/ecosystem/EnumTexts.hpp"

namespace tessavin {

// The five kinds of timed practice. The first three follow a body signal and account its coverage; breath and
// timer count time only.
enum class BiofeedbackMode {
    mind,
    body,
    heart,
    breath,
    timer,
};

namespace detail {
inline constexpr std::array<std::string_view, 5> kBiofeedbackModeTexts = {"mind", "body", "heart", "breath",
                                                                          "timer"};
inline constexpr std::array<std::string_view, 5> kBiofeedbackModeLabels = {"脑波观察", "静坐", "心跳觉察",
                                                                           "自然呼吸", "安静计时"};
} // namespace detail

inline constexpr std::array<BiofeedbackMode, 5> allBiofeedbackModeCases()
{
    return enumCases<BiofeedbackMode, 5>();
}

inline constexpr std::string_view toString(BiofeedbackMode value)
{
    return detail::kBiofeedbackModeTexts[static_cast<std::size_t>(value)];
}

inline constexpr std::optional<BiofeedbackMode> parseBiofeedbackMode(std::string_view text)
{
    return enumCaseNamed<BiofeedbackMode>(detail::kBiofeedbackModeTexts, text);
}

// The Chinese text shown for the case.
inline constexpr std::string_view label(BiofeedbackMode value)
{
    return detail::kBiofeedbackModeLabels[static_cast<std::size_t>(value)];
}

// Whether the mode accounts a body signal's coverage (breath and timer only count time).
inline constexpr bool accountsCoverage(BiofeedbackMode mode)
{
    return mode != BiofeedbackMode::breath && mode != BiofeedbackMode::timer;
}

} // namespace tessavin

template <>
struct kit::JsonCoding<tessavin::BiofeedbackMode>
    : kit::JsonEnumCoding<tessavin::BiofeedbackMode, &tessavin::parseBiofeedbackMode,
                          static_cast<std::string_view (*)(tessavin::BiofeedbackMode)>(&tessavin::toString)> {
};
