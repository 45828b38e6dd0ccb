#pragma once

#include "kit/foundation/Calendar.hpp"
#include "tessavin/collection/CollectionKeepsake.hpp"
#include "tessavin/ecosystem/WorldEcosystemState.hpp"
#include "tessavin/records/SessionSnapshot.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace tessavin {

/// Everything the builder and the milestone rules read. Held by reference: the caller keeps the record,
/// the ecosystem and the keepsakes alive while it builds, so a refresh copies none of the history.
struct CollectionInputs {
    const SessionSnapshot& snapshot;
    const WorldEcosystemState& ecosystem;
    const std::vector<CollectionKeepsake>& keepsakes;
    std::optional<std::int64_t> floraClusters;
    const kit::Calendar& calendar;
};

} // namespace tessavin
