#pragma once

#include "kit/foundation/Json.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace tessavin {

/// The seventeen journey milestones, stored by their case names. Declaration order is the order of
/// announcements and breaks ties in the journey list.
enum class JourneyMilestone {
    firstFloat,
    firstFullRest,
    firstReturn,
    firstTomorrowStep,
    nightReview,
    firstDayClosed,
    firstMovement,
    firstMeditation,
    firstMoment,
    firstKeepsake,
    firstNewLife,
    sevenNewLives,
    firstVisitor,
    threeDays,
    tenDays,
    hundredMinutes,
    backAfterAWhile,
};

inline constexpr std::size_t journeyMilestoneCount = 17;
/// Every milestone in declaration order.
std::array<JourneyMilestone, journeyMilestoneCount> allJourneyMilestones();
std::string_view toString(JourneyMilestone milestone);
/// Exact, case-sensitive; any other text is none.
std::optional<JourneyMilestone> parseJourneyMilestone(std::string_view text);

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::JourneyMilestone> {
    static Json encode(tessavin::JourneyMilestone value);
    static tessavin::JourneyMilestone decode(const Json& value, const std::string& path);
};
