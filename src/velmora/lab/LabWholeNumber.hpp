#pragma once

#include <optional>
#include <string>

namespace velmora {

/// How a reading becomes a whole number on the lab's pages.
enum class LabRounding {
    towardZero, ///< 59.9 s → 59, 0.999 → 99 %
    nearest,    ///< halves away from zero: 71.6 bpm → 72
    up,         ///< 4.2 s left → 5
};

/// The lab's one conversion from a reading to a whole number. Its values come from the bridge, from a
/// journal on disk or from a summary file, any of which can hold any finite double: converting 1e300
/// straight to an integer is undefined, so the value is clamped to ±`labWholeBound` first and a value
/// that is not finite has no whole number at all.
std::optional<long long> labWholeNumber(double value, LabRounding rounding = LabRounding::towardZero);

/// The largest magnitude `labWholeNumber` gives; well inside a long long and beyond any real reading.
inline constexpr double labWholeBound = 1e15;

/// `labWholeNumber` as text: the decimal digits, or "—" for a value that is not finite.
std::string labWholeText(double value, LabRounding rounding = LabRounding::towardZero);

} // namespace velmora
