#pragma once

#include "kit/foundation/Json.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace tessavin {

/// Why a round is paused. Stored by its case name.
enum class PauseCause { manual, sleep, screenLock, restart, clockChanged };

inline constexpr std::array<PauseCause, 5> allPauseCauses{PauseCause::manual, PauseCause::sleep,
                                                          PauseCause::screenLock, PauseCause::restart,
                                                          PauseCause::clockChanged};

std::string_view toString(PauseCause cause);
std::optional<PauseCause> parsePauseCause(std::string_view text);

/// The Chinese pause message that goes with a cause (also its translation key). For a screen lock
/// this is the text shown while locked; the engine replaces it at unlock.
std::string_view pauseText(PauseCause cause);

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::PauseCause> {
    static Json encode(tessavin::PauseCause value);
    static tessavin::PauseCause decode(const Json& value, const std::string& path);
};
