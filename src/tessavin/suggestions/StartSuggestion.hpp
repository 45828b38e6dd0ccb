#pragma once

#include "kit/foundation/Uuid.hpp"
#include "tessavin/suggestions/StartSuggestionCategory.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessavin {

/// One ranked way to start a work round. Computed afresh for the intention sheet, never stored.
/// Identified by `id` within one list; equal when every field is equal.
struct StartSuggestion {
    /// Where a suggestion comes from. Stored by its case name.
    enum class Source { carriedStep, continuation, unfinished, starredTask, openTask, oftenFinished, seed };

    /// Why a suggestion is offered; shown as a short label.
    class Reason {
      public:
        enum class Kind {
            fitsMinutes,
            lastNight,
            leftLastTime,
            unfinished,
            starred,
            fromList,
            oftenFinished,
            body,
            suitsHour
        };

        /// Fits a round of `minutes` minutes.
        static Reason fitsMinutes(std::int64_t minutes) { return Reason(Kind::fitsMinutes, minutes); }
        /// A case without minutes (`fitsMinutes` made here carries 0 minutes).
        static Reason of(Kind kind) { return Reason(kind, 0); }

        Kind kind() const { return kind_; }
        /// n for `fitsMinutes(n)`; none for every other case.
        std::optional<std::int64_t> minutes() const;
        /// The Chinese label (also its translation key); for `fitsMinutes` the template with "{0}".
        std::string_view label() const;
        /// The labels of lastNight, leftLastTime, unfinished, starred, fromList, oftenFinished,
        /// fitsMinutes (the template), body and suitsHour, in this order.
        static const std::array<std::string_view, 9>& allLabels();

        /// Equal cases, and for `fitsMinutes` equal minutes.
        friend bool operator==(const Reason&, const Reason&) = default;

      private:
        Reason(Kind kind, std::int64_t minutes) : kind_(kind), minutes_(minutes) {}
        Kind kind_;
        std::int64_t minutes_; ///< 0 for every case but fitsMinutes, so equality needs no special case
    };

    std::string id;
    std::string text;                     ///< what the round is for
    std::optional<std::string> firstStep; ///< the first action to fill in
    std::optional<kit::UUID> taskID;      ///< the day's task the round would be linked to
    Source source = Source::seed;
    Reason reason = Reason::of(Reason::Kind::suitsHour);
    std::optional<StartSuggestionCategory> category;
    std::string symbol;
    std::optional<std::string> keepsakeHint;
    std::optional<std::string> previewImageName; ///< the ranking always leaves it empty

    bool isSeedCopy() const { return source == Source::seed; }

    friend bool operator==(const StartSuggestion&, const StartSuggestion&) = default;
};

/// True for every source but `seed`.
bool isHistory(StartSuggestion::Source source);
std::string_view toString(StartSuggestion::Source source);
/// Exact case name; anything else is none.
std::optional<StartSuggestion::Source> parseStartSuggestionSource(std::string_view text);

} // namespace tessavin
