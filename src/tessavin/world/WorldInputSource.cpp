/*
 * Converts sources to their case names and back through one table; its texts follow the order of
 * allWorldInputSources, so both lists have to change together.
 */
#include "tessavin/world/WorldInputSource.hpp"

#include "tessavin/ecosystem/Enumerations.hpp"

namespace tessavin {
namespace {
constexpr enumerations::Table<WorldInputSource, 5> worldInputSourceNames{
    allWorldInputSources, {"natural", "eegExperimental", "body", "previewEEG", "previewBody"}};
} // namespace

std::string_view toString(WorldInputSource value)
{
    return worldInputSourceNames.text(value);
}
std::optional<WorldInputSource> parseWorldInputSource(std::string_view text)
{
    return worldInputSourceNames.parse(text);
}

} // namespace tessavin
