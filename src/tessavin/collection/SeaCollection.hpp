#pragma once

#include "tessavin/collection/CollectionInputs.hpp"
#include "tessavin/collection/CollectionLedger.hpp"
#include "tessavin/collection/CollectionModel.hpp"
#include "tessavin/collection/JourneyMilestone.hpp"
#include "tessavin/ecosystem/WorldDiscoveryFact.hpp"
#include "tessavin/ecosystem/WorldSettlement.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Turns the record, the ecosystem and the keepsakes into the ledger to keep and the collection to show.
/// The collection only grows: observing adds to the ledger and never changes what it holds.
namespace tessavin::SeaCollection {

struct LivesAndVisitors {
    std::vector<WorldSettlement> lives;
    std::vector<WorldDiscoveryFact>
        visitors; ///< by first presentation, settled and repeated species left out
};

std::string lifeID(std::int64_t assetNumber);
std::string visitorID(std::int64_t assetNumber);

LivesAndVisitors lifeIDs(const WorldEcosystemState& ecosystem);
/// Every valid day key with some activity, without repeats, ascending.
std::vector<std::string> activeDays(const SessionSnapshot& snapshot, const kit::Calendar& calendar);
bool hasEarlierHistory(const SessionSnapshot& snapshot, std::string_view today,
                       const kit::Calendar& calendar);

/// The ledger extended with what is present now (a new one, started today, when none is given).
CollectionLedger observe(const std::optional<CollectionLedger>& ledger, const CollectionInputs& inputs,
                         const std::string& today);
CollectionModel build(const CollectionInputs& inputs, const CollectionLedger& ledger);
/// Reached but not yet announced, in declaration order.
std::vector<JourneyMilestone> pendingAnnouncements(const CollectionLedger& ledger);
void markAnnounced(const std::vector<JourneyMilestone>& milestones, CollectionLedger& ledger);

} // namespace tessavin::SeaCollection
