#pragma once

#include "tessavin/collection/CollectionDay.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tessavin {

/// The collection's memory: when each life and visitor was first seen, when each milestone was reached,
/// and which milestones were announced. Its maps only grow.
struct CollectionLedger {
    static constexpr std::int64_t currentSchemaVersion = 1;

    std::int64_t schemaVersion = currentSchemaVersion;
    std::string startedDayKey;
    std::map<std::string, CollectionDay> firstSeen; ///< "life.N" / "visitor.N" → day
    std::map<std::string, CollectionDay> reached;   ///< milestone name → day (unknown names kept)
    std::vector<std::string> announced;             ///< sorted, without repeats

    CollectionLedger() = default;
    explicit CollectionLedger(std::string startedDay) : startedDayKey(std::move(startedDay)) {}

    /// This ledger with what `other` (the copy on disk) holds: other's entries win, keys only one of them
    /// has are kept, `announced` is the sorted union and the earlier start day stays.
    CollectionLedger mergedUnder(const CollectionLedger& other) const;

    friend bool operator==(const CollectionLedger&, const CollectionLedger&) = default;
};

/// `announced` sorted ascending as text, without repeats.
void normaliseAnnounced(std::vector<std::string>& announced);

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::CollectionLedger> {
    static Json encode(const tessavin::CollectionLedger& value);
    static tessavin::CollectionLedger decode(const Json& value, const std::string& path);
};
