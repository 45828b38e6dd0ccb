#pragma once

#include "kit/foundation/Calendar.hpp"
#include "kit/foundation/Date.hpp"
#include "tessavin/records/SessionSnapshot.hpp"
#include "tessavin/suggestions/StartSeed.hpp"
#include "tessavin/suggestions/StartSuggestion.hpp"
#include "tessavin/suggestions/StartSuggestionContext.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// A short ranked list of ways to start a work round, from the user's own record and the built-in
/// seeds. Pure: no state, no input or output, no errors; equal arguments give equal lists. Safe to
/// call from any thread.
namespace tessavin::StartSuggestions {

/// The usual number of suggestions asked for.
inline constexpr int defaultLimit = 4;

/// The 25 built-in seeds in their fixed order, the order in which texts are recognised and seeds
/// scored. Made once, never changed.
const std::vector<StartSeed>& catalogue();
/// The catalogue seed with this id; none when there is no such seed.
const StartSeed* seed(std::string_view id);
/// Texts that mark any intention as care for the body, compared with the lowercased intention as
/// plain substrings.
const std::array<std::string_view, 11>& bodyWords();

/// `rank(context(...), limit)`.
std::vector<StartSuggestion> suggestions(const SessionSnapshot& snapshot, double minutes, kit::Date now,
                                         const kit::Calendar& calendar,
                                         const std::optional<std::string>& carriedStep,
                                         int limit = defaultLimit);

/// What the ranking reads of the record at `now`. `minutes` is kept as given; `carriedStep` is the
/// first step the intention sheet was opened with, if any.
StartSuggestionContext context(const SessionSnapshot& snapshot, double minutes, kit::Date now,
                               const kit::Calendar& calendar, const std::optional<std::string>& carriedStep);

/// 3 to 5 suggestions (the limit is clamped): history first, never more than limit − 1 of them,
/// then seeds preferring unused categories; seeds of the body category come last. Fewer when too
/// few seeds fit the minutes.
std::vector<StartSuggestion> rank(const StartSuggestionContext& context, int limit);

/// The form in which texts are compared with the catalogue: white space and punctuation trimmed
/// from both ends, lowercased, "，" as ",", and each pair of spaces made one (one pass).
std::string normalised(std::string_view text);
/// The id of the first seed whose Chinese or else English text matches `text` once normalised.
std::optional<std::string> seedID(std::string_view text);
/// "seed:" + the seed's id when the text is a seed, else "text:" + the normalised text, so a seed
/// written in Chinese or in English falls into one group.
std::string groupKey(std::string_view text);
/// The text is a body seed, or its lowercase form contains a body word.
bool isBody(std::string_view text);
/// A number in [0, 1) that reorders the seeds once per logical day: FNV-1a (64 bit) over
/// day + "|" + id, a mixing step, and the top 53 bits of the mix as a fraction.
double rotation(std::string_view day, std::string_view id);

} // namespace tessavin::StartSuggestions
