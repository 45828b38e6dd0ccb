/*
 * Maps session phases to their stored names and back through one table, which the text functions
 * and the JSON coding share.
 */
#include "tessavin/records/SessionPhase.hpp"

#include "tessavin/ecosystem/Enumerations.hpp"

namespace tessavin {
namespace {
// Matched by position with allSessionPhases. Changing a name here changes the stored form, so
// documents holding the old name would no longer match.
constexpr enumerations::Table<SessionPhase, 8> sessionPhaseNames{
    allSessionPhases, {"idle", "working", "wrapUp", "resting", "returning", "paused", "resetting", "ended"}};
} // namespace

std::string_view toString(SessionPhase phase)
{
    return sessionPhaseNames.text(phase);
}
std::optional<SessionPhase> parseSessionPhase(std::string_view text)
{
    return sessionPhaseNames.parse(text);
}

} // namespace tessavin

kit::Json kit::JsonCoding<tessavin::SessionPhase>::encode(tessavin::SessionPhase value)
{
    return tessavin::sessionPhaseNames.encode(value);
}
tessavin::SessionPhase kit::JsonCoding<tessavin::SessionPhase>::decode(const Json& value,
                                                                       const std::string& path)
{
    return tessavin::sessionPhaseNames.decode(value, path);
}
