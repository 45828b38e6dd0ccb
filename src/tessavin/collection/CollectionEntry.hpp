/*
 * Describes one card as a plain value: an id, a kind and optional details, compared member by
 * member.
 */
#pragma once

#include "tessavin/collection/CollectionDay.hpp"
#include "tessavin/collection/CollectionKeepsake.hpp"
#include "tessavin/collection/JourneyMilestone.hpp"
#include "tessavin/ecosystem/WorldSettlementCause.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace tessavin {

/// One card of the collection. Ids: "life.12", "visitor.12", "keepsake.<lower-case uuid>",
/// "journey.<milestone>".
struct CollectionEntry {
    // The values index the name table behind toString, so a kind that is added or moved needs the
    // same change there, and the table's fixed size of 4 has to follow.
    enum class Kind { life, visitor, keepsake, journey };

    std::string id;
    Kind kind = Kind::life;
    std::optional<std::int64_t> assetNumber;
    std::optional<WorldSettlementCause> cause;
    std::optional<CollectionKeepsake> keepsake;
    std::optional<JourneyMilestone> milestone;
    std::optional<CollectionDay> day;

    friend bool operator==(const CollectionEntry&, const CollectionEntry&) = default;
};

std::string_view toString(CollectionEntry::Kind kind);
std::optional<CollectionEntry::Kind> parseCollectionEntryKind(std::string_view text);

} // namespace tessavin
