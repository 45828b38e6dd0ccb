/*
 * Decides which list of feedback sources the badge gets to see. A forced list, read from the
 * environment or set directly, takes precedence over the list passed to the update. Only the
 * update publishes, so a newly forced list shows from the next update on.
 */
#include "tessavin/world/WorldSourceStatus.hpp"

#include <string>
#include <string_view>

namespace tessavin {

WorldSourceStatus::WorldSourceStatus(std::optional<std::vector<WorldFeedbackSource>> acceptanceSources)
    : acceptanceSources_(std::move(acceptanceSources))
{
}

void WorldSourceStatus::setAcceptanceSources(std::optional<std::vector<WorldFeedbackSource>> forced)
{
    acceptanceSources_ = std::move(forced);
}

std::optional<std::vector<WorldFeedbackSource>>
WorldSourceStatus::forcedSources(const kit::Environment& environment, bool releasedApplication)
{
    if (releasedApplication || !environment.value("VELMORA_ACCEPTANCE_SCENES")) {
        return std::nullopt;
    }
    const std::optional<std::string> value = environment.value("VELMORA_ACCEPTANCE_SOURCES");
    if (!value) {
        return std::nullopt;
    }
    std::vector<WorldFeedbackSource> forced;
    std::string_view rest = *value;
    while (true) {
        const std::size_t comma = rest.find(',');
        // Without a further comma the length is npos, and the piece is all that remains.
        const std::string_view piece = rest.substr(0, comma);
        if (const auto source = parseWorldFeedbackSource(piece)) {
            forced.push_back(*source);
        }
        if (comma == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(comma + 1);
    }
    // A value with no recognised piece returns an empty list rather than none; once forced, that
    // empty list hides the given sources.
    return forced;
}

void WorldSourceStatus::update(const std::vector<WorldFeedbackSource>& given)
{
    const std::vector<WorldFeedbackSource>& effective = acceptanceSources_ ? *acceptanceSources_ : given;
    if (effective != sources.get()) {
        sources.set(effective);
    }
}

} // namespace tessavin
