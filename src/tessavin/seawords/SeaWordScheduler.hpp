#pragma once

#include "kit/foundation/Date.hpp"
#include "tessavin/seawords/SeaWordContext.hpp"
#include "tessavin/seawords/SeaWordCorpus.hpp"
#include "tessavin/seawords/SeaWordPick.hpp"
#include "tessavin/seawords/SeaWordSchedulerState.hpp"

#include <optional>
#include <string>
#include <vector>

/// Decides, tick by tick, whether a sea word surfaces now and which. Pure: everything random comes from the
/// counted generator in the state, so the same seed and the same calls choose the same lines.
namespace tessavin::SeaWordScheduler {

inline constexpr double roundStartGrace = 12;
inline constexpr double longPendingWindow = 60;
inline constexpr double maximumTick = 5;
inline constexpr std::size_t maximumRecentMemory = 24;

/// How long a pending moment waits for permission: 12 s during work or for a round start, else 60 s.
double pendingWindow(SeaWordMoment moment, SessionPhase phase);
/// How many of the most recent lines stay out of the choice: count − 2, within 0 and 24.
std::size_t recentMemory(std::size_t lineCount);
/// Whether a line of this moment may be on screen in this context.
bool allows(SeaWordMoment moment, const SeaWordContext& context);
/// One tick; the state changes in place. Returns the line to show, if any.
std::optional<SeaWordPick> advance(SeaWordSchedulerState& state, const SeaWordContext& context,
                                   double elapsed, kit::Date now, std::optional<SeaWordMoment> moment,
                                   bool showing, const SeaWordCorpus& corpus);
/// The user put the line away: the pending moment goes with it.
void noteDismissed(SeaWordSchedulerState& state);
/// The lines among which the next line of the moment is drawn.
std::vector<SeaWord> candidates(SeaWordMoment moment, const std::vector<std::string>& recent,
                                const SeaWordCorpus& corpus);

} // namespace tessavin::SeaWordScheduler
