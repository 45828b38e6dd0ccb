#pragma once

#include "tessavin/records/EveningReview.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace tessavin {

/// The editable form of a review while the review sheet is open; never stored.
struct EveningReviewDraft {
    std::optional<std::int64_t> rating;
    std::optional<std::int64_t> energy;
    std::optional<std::int64_t> senseOfControl;
    std::optional<std::int64_t> restQuality;
    std::optional<bool> importantThingDone;
    std::optional<bool> moved;
    std::optional<bool> rested;
    std::optional<bool> lostControl;
    std::string note;
    std::string importantThing;
    std::string tomorrowFirstStep;

    /// Every answer absent, every text empty.
    EveningReviewDraft() = default;
    /// With a saved review: its answers and texts unchanged (the next step is not used). Without:
    /// only `tomorrowFirstStep`, the next step trimmed of white space and line breaks.
    EveningReviewDraft(const std::optional<EveningReview>& existing, const std::string& nextStep);

    /// The review to save: answers clamped into 0 … 10, texts trimmed, source "self_report".
    EveningReview review(std::string dayKey, kit::Date updatedAt) const;

    friend bool operator==(const EveningReviewDraft&, const EveningReviewDraft&) = default;
};

} // namespace tessavin
