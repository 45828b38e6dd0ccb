#pragma once

#include "tessavin/keepsake/KeepsakeSceneItem.hpp"
#include "tessavin/world/WorldEchoTrace.hpp"

#include <string>
#include <string_view>

namespace velmora {

// The short texts shown beside a picked glass float or keepsake: the day (month/day within today's year,
// else year/month/day), then the round's minutes or the keepsake's sentence on one line.
namespace DazirEchoCaption {

inline constexpr std::size_t longestSentence = 40; // characters (grapheme clusters)

std::string echoCaptionText(const tessavin::WorldEchoTrace& trace, std::string_view today);
std::string keepsakeCaptionText(const tessavin::KeepsakeSceneItem& item, std::string_view today);
// The sentence on one line: split at every line break, empty pieces dropped, joined by single spaces,
// spaces and tabs trimmed at both ends, cut to 39 characters and "…" when longer than 40.
std::string oneLineSentence(std::string_view caption);

} // namespace DazirEchoCaption
} // namespace velmora
