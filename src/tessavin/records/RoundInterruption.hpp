/*
 * Declares a dated interruption of a round as a plain comparable value, with the text and JSON
 * conversions used to store it.
 */
#pragma once

#include "kit/foundation/Date.hpp"
#include "kit/foundation/Json.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace tessavin {

/// An interruption noted on a round.
struct RoundInterruption {
    enum class Kind { restart, sleep, screenLock };

    kit::Date date;
    Kind kind = Kind::restart;

    // Declared because the constructor below would otherwise suppress it; it leaves the kind at
    // restart.
    RoundInterruption() = default;
    RoundInterruption(kit::Date date, Kind kind) : date(date), kind(kind) {}

    friend bool operator==(const RoundInterruption&, const RoundInterruption&) = default;
};

// The name table takes its kinds from this array, so a new kind needs an entry here, a larger size
// and a name at the same position.
inline constexpr std::array<RoundInterruption::Kind, 3> allRoundInterruptionKinds{
    RoundInterruption::Kind::restart, RoundInterruption::Kind::sleep, RoundInterruption::Kind::screenLock};

std::string_view toString(RoundInterruption::Kind kind);
std::optional<RoundInterruption::Kind> parseRoundInterruptionKind(std::string_view text);

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::RoundInterruption> {
    static Json encode(const tessavin::RoundInterruption& value);
    static tessavin::RoundInterruption decode(const Json& value, const std::string& path);
};
