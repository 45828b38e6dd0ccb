#include "tessavin/world/WorldInputOrigin.hpp"

#include "tessavin/records/Enumerations.hpp"

namespace tessavin {
namespace {
constexpr enumerations::Table<WorldInputOrigin, 3> table{allWorldInputOrigins,
                                                         {"live", "synthetic", "replay"}};
} // namespace

std::string_view toString(WorldInputOrigin value)
{
    return table.text(value);
}
std::optional<WorldInputOrigin> parseWorldInputOrigin(std::string_view text)
{
    return table.parse(text);
}

} // namespace tessavin
