#pragma once

#include "tessavin/ecosystem/WorldSettlementCause.hpp"

#include <cstdint>
#include <string>

namespace velmora {

/// One species settled in the user's sea, as the life page lists it.
struct LifePageRow {
    std::int64_t id = 0;
    std::string name;
    tessavin::WorldSettlementCause cause = tessavin::WorldSettlementCause::natural;

    friend bool operator==(const LifePageRow&, const LifePageRow&) = default;
};

} // namespace velmora
