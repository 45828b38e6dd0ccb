#include "tessavin/records/SessionPhase.hpp"

#include "tessavin/records/Enumerations.hpp"

namespace tessavin {
namespace {
constexpr enumerations::Table<SessionPhase, 8> table{
    allSessionPhases, {"idle", "working", "wrapUp", "resting", "returning", "paused", "resetting", "ended"}};
} // namespace

std::string_view toString(SessionPhase phase)
{
    return table.text(phase);
}
std::optional<SessionPhase> parseSessionPhase(std::string_view text)
{
    return table.parse(text);
}

} // namespace tessavin

kit::Json kit::JsonCoding<tessavin::SessionPhase>::encode(tessavin::SessionPhase value)
{
    return tessavin::table.encode(value);
}
tessavin::SessionPhase kit::JsonCoding<tessavin::SessionPhase>::decode(const Json& value,
                                                                       const std::string& path)
{
    return tessavin::table.decode(value, path);
}
