#pragma once

#include "kit/foundation/Json.hpp"
#include "tessavin/world/WorldDirector.hpp"
#include "tessavin/world/WorldDirectorException.hpp"

#include <optional>
#include <string>
#include <vector>

namespace tessavin::director_test {

/// The director's time ceiling: no time a document holds may lie beyond it.
inline constexpr double T = WorldDirector::timeCeiling;

inline const WorldDirectorLimits& appLimits()
{
    static const WorldDirectorLimits limits(36, 3, 30, 240, 480);
    return limits;
}

/// The refusal a stored document meets, or none when a director can be built over it.
inline std::optional<WorldDirectorError> refusal(const WorldEcosystemState& state)
{
    try {
        (void)WorldDirector(state);
        return std::nullopt;
    } catch (const WorldDirectorException& error) {
        return error.error();
    }
}

/// The document's exact JSON text: equal texts mean equal to the last bit of every number.
inline std::string text(const WorldEcosystemState& state)
{
    return kit::encodeJson(kit::toJson(state));
}

inline WorldEcosystemState reread(const WorldEcosystemState& state)
{
    return kit::fromJson<WorldEcosystemState>(kit::parseJson(text(state)), "ecosystem");
}

/// A director over a document the test has shaped; fails the test when the document is refused.
inline WorldDirector adopt(const WorldEcosystemState& state)
{
    return WorldDirector(state);
}

inline const std::vector<WorldLifeCue> noCues{};

/// Visible, awake, animated updates of `step` seconds until presentation time has moved `seconds`.
inline void present(WorldDirector& director, double seconds, double step = 5,
                    WorldEcosystemContext context = WorldEcosystemContext::ambient)
{
    for (double done = 0; done < seconds; done += step) {
        director.advance(step, true, true, false, context, noCues, std::nullopt, false);
    }
}

/// Updates that move only world age and awake time (the sea not on screen).
inline void stayAwake(WorldDirector& director, double seconds,
                      const std::optional<std::string>& dayKey = std::nullopt)
{
    for (double done = 0; done < seconds; done += 120) {
        director.advance(120, false, true, false, WorldEcosystemContext::ambient, noCues, dayKey, false);
    }
}

} // namespace tessavin::director_test
