#include "tessavin/world/WorldInputSource.hpp"

#include "tessavin/records/Enumerations.hpp"

namespace tessavin {
namespace {
constexpr enumerations::Table<WorldInputSource, 5> table{
    allWorldInputSources, {"natural", "eegExperimental", "body", "previewEEG", "previewBody"}};
} // namespace

std::string_view toString(WorldInputSource value)
{
    return table.text(value);
}
std::optional<WorldInputSource> parseWorldInputSource(std::string_view text)
{
    return table.parse(text);
}

} // namespace tessavin
