#pragma once

#include "tessavin/world/WorldFeedbackSource.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessavin {

/// The texts of the small badge that names the acting feedback sources and says how to turn them off.
/// Each Chinese text passes through `translate` (the interface's translation look-up) before it is joined.
namespace WorldSourceBadge {

using Translate = std::function<std::string(std::string_view)>;

/// The sources the badge shows: all of them, or all but EEG when the host shows EEG itself.
std::vector<WorldFeedbackSource> shownSources(const std::vector<WorldFeedbackSource>& sources, bool hidesEEG);
/// The short name of one source (the untranslated key).
std::string_view name(WorldFeedbackSource source);
/// The short names joined by " · ".
std::string title(const std::vector<WorldFeedbackSource>& sources, const Translate& translate);
/// One explaining line per source, then the way back to natural; joined by line breaks.
std::string reason(const std::vector<WorldFeedbackSource>& sources, bool opensLab,
                   const Translate& translate);

} // namespace WorldSourceBadge
} // namespace tessavin
