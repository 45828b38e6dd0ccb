/*
 * Converts stream origins to and from their names through one table in the order of
 * allWorldInputOrigins; JSON uses both functions, so renaming an entry makes text already written
 * unreadable.
 */
#include "tessavin/world/WorldInputOrigin.hpp"

#include "tessavin/ecosystem/Enumerations.hpp"

namespace tessavin {
namespace {
constexpr enumerations::Table<WorldInputOrigin, 3> worldInputOriginNames{allWorldInputOrigins,
                                                                         {"live", "synthetic", "replay"}};
} // namespace

std::string_view toString(WorldInputOrigin value)
{
    return worldInputOriginNames.text(value);
}
std::optional<WorldInputOrigin> parseWorldInputOrigin(std::string_view text)
{
    return worldInputOriginNames.parse(text);
}

} // namespace tessavin
