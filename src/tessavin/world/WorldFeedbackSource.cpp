/*
 * Converts feedback sources to and from their names through one constexpr table; the names stand
 * in the order of allWorldFeedbackSources, so a change of order there must be repeated here.
 */
#include "tessavin/world/WorldFeedbackSource.hpp"

#include "tessavin/ecosystem/Enumerations.hpp"

namespace tessavin {
namespace {
constexpr enumerations::Table<WorldFeedbackSource, 3> worldFeedbackSourceNames{allWorldFeedbackSources,
                                                                               {"eeg", "body", "eyes"}};
} // namespace

std::string_view toString(WorldFeedbackSource value)
{
    return worldFeedbackSourceNames.text(value);
}
std::optional<WorldFeedbackSource> parseWorldFeedbackSource(std::string_view text)
{
    return worldFeedbackSourceNames.parse(text);
}

} // namespace tessavin
