#pragma once

#include "tessavin/collection/CollectionDay.hpp"
#include "tessavin/collection/CollectionInputs.hpp"
#include "tessavin/collection/JourneyMilestone.hpp"

#include <map>
#include <string>
#include <utility>
#include <vector>

/// Which journey milestones the whole history satisfies, and on which day each was reached.
namespace tessavin::JourneyRules {

inline constexpr double hundredMinutesSeconds = 6000.0;
inline constexpr std::size_t newLivesForSeven = 7;
inline constexpr std::int64_t whileDays = 7;

using Reached = std::vector<std::pair<JourneyMilestone, CollectionDay>>;

/// At most one pair per milestone; only `firstSeen` of the ledger is read.
Reached reached(const CollectionInputs& inputs, const std::map<std::string, CollectionDay>& firstSeen);

} // namespace tessavin::JourneyRules
