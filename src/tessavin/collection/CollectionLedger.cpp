/*
 * Merges two ledgers and converts a ledger to and from JSON. Merging starts from the other ledger
 * and adds what it lacks, leaving both inputs unchanged.
 */
#include "tessavin/collection/CollectionLedger.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

#include <algorithm>

namespace tessavin {

// Sorting comes first because std::unique removes only neighbouring repeats: "b", "a", "b" becomes
// "a", "b", "b" and then "a", "b".
void normaliseAnnounced(std::vector<std::string>& announced)
{
    std::sort(announced.begin(), announced.end());
    announced.erase(std::unique(announced.begin(), announced.end()), announced.end());
}

CollectionLedger CollectionLedger::mergedUnder(const CollectionLedger& other) const
{
    CollectionLedger merged = other;
    merged.firstSeen.insert(firstSeen.begin(), firstSeen.end()); // insert keeps other's entries
    merged.reached.insert(reached.begin(), reached.end());
    merged.announced.insert(merged.announced.end(), announced.begin(), announced.end());
    normaliseAnnounced(merged.announced);
    // Year-first, zero-padded keys sort as text in date order: "2024-03-09" is below "2024-03-10".
    // An empty key would sort before every day, so it is ruled out on both sides.
    if (!startedDayKey.empty() && (merged.startedDayKey.empty() || startedDayKey < merged.startedDayKey))
        merged.startedDayKey = startedDayKey;
    return merged;
}

} // namespace tessavin

using tessavin::CollectionLedger;

kit::Json kit::JsonCoding<CollectionLedger>::encode(const CollectionLedger& value)
{
    return JsonWriter()
        .set("announced", value.announced)
        .set("firstSeen", value.firstSeen)
        .set("reached", value.reached)
        .set("schemaVersion", value.schemaVersion)
        .set("startedDayKey", value.startedDayKey)
        .json();
}

CollectionLedger kit::JsonCoding<CollectionLedger>::decode(const Json& value, const std::string& path)
{
    JsonReader reader(value, path);
    // Each member is required: a ledger lacking one fails to decode as a whole, and
    // CollectionLedgerStore::load then handles it as damaged.
    CollectionLedger ledger(reader.required<std::string>("startedDayKey"));
    ledger.schemaVersion = reader.required<std::int64_t>("schemaVersion");
    ledger.firstSeen = reader.required<std::map<std::string, tessavin::CollectionDay>>("firstSeen");
    ledger.reached = reader.required<std::map<std::string, tessavin::CollectionDay>>("reached");
    ledger.announced = reader.required<std::vector<std::string>>("announced");
    return ledger;
}
