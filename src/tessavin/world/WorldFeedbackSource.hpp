#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tessavin {

/// A feedback source that acts on the world now; the order is the badge's display order.
enum class WorldFeedbackSource { eeg, body, eyes };

inline constexpr std::array<WorldFeedbackSource, 3> allWorldFeedbackSources{
    WorldFeedbackSource::eeg, WorldFeedbackSource::body, WorldFeedbackSource::eyes};

std::string_view toString(WorldFeedbackSource value);
/// Exact case name; anything else is none.
std::optional<WorldFeedbackSource> parseWorldFeedbackSource(std::string_view text);

} // namespace tessavin
