/*
 * Converts the authored slot table between JSON and its plain Table form, and builds the checked
 * layout that placement reads. Decoding looks only at keys and types; make() then applies the
 * rules on values and gives nothing at all if a single one is broken. On the way the zones are
 * dissolved into one list of slots, and the number lists become typed items. Code that indexes the
 * layout later relies on these checks and doesn't repeat them.
 */
#include "velmora/world/growth/DazirGrowthLayout.hpp"

#include "kit/foundation/Json.hpp"
#include "kit/foundation/JsonReader.hpp"

#include <cmath>

namespace velmora {

using kit::Json;

namespace {

// The nine numbers are, in order, the species, the foot's x, y, z, the growth direction's x, y, z,
// the heading and the height.
std::optional<DazirGrowthLayout::Item> itemOf(const std::vector<double>& n, std::size_t speciesCount)
{
    if (n.size() != 9) {
        return std::nullopt;
    }
    // The heading at position 7 has no range of its own, so this is the only test it gets.
    for (const double v : n) {
        if (!std::isfinite(v)) {
            return std::nullopt;
        }
    }
    // A species number must be a whole position in the species list.
    if (n[0] != std::floor(n[0]) || n[0] < 0 || n[0] >= static_cast<double>(speciesCount)) {
        return std::nullopt;
    }
    const double baseLength = std::sqrt(n[1] * n[1] + n[2] * n[2] + n[3] * n[3]);
    const double upLength = std::sqrt(n[4] * n[4] + n[5] * n[5] + n[6] * n[6]);
    // The limits are exclusive and tested on the doubles, before narrowing to float. A foot at (0,
    // 1.05, 0) passes and one at (0, 1.3, 0) does not. The growth direction must be close to unit
    // length because placement uses it as an axis without normalizing it.
    if (!(baseLength > 0.98 && baseLength < 1.2) || !(std::abs(upLength - 1) < 0.01) ||
        !(n[8] > 0 && n[8] < 0.1)) {
        return std::nullopt;
    }
    const auto f = [&](std::size_t i) { return static_cast<float>(n[i]); };
    return DazirGrowthLayout::Item{
        static_cast<int>(n[0]), {f(1), f(2), f(3)}, {f(4), f(5), f(6)}, f(7), f(8)};
}

} // namespace

DazirGrowthLayout::Table DazirGrowthLayout::Table::decode(std::span<const std::uint8_t> bytes)
{
    // The parser gets a view of the caller's bytes, not a copy, so they must stay valid during the
    // call.
    const Json json =
        kit::parseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const kit::JsonReader reader(json);
    Table table;
    table.version = reader.required<std::int64_t>("version");
    table.species = reader.required<std::vector<std::string>>("species");
    const auto zones = reader.required<std::vector<Json>>("zones");
    for (std::size_t z = 0; z < zones.size(); ++z) {
        const kit::JsonReader zone(zones[z], kit::jsonIndexPath(reader.keyPath("zones"), z));
        Zone decoded;
        decoded.id = zone.required<std::string>("id");
        const auto slots = zone.required<std::vector<Json>>("slots");
        for (std::size_t s = 0; s < slots.size(); ++s) {
            const kit::JsonReader slot(slots[s], kit::jsonIndexPath(zone.keyPath("slots"), s));
            Zone::Slot made;
            made.island = slot.required<std::int64_t>("island");
            made.kind = slot.required<std::string>("kind");
            made.items = slot.required<std::vector<std::vector<double>>>("items");
            decoded.slots.push_back(std::move(made));
        }
        table.zones.push_back(std::move(decoded));
    }
    return table;
}

// Writes the same keys that decode() requires, so a key added to one has to be added to the other
// for a table to survive the round trip.
std::string DazirGrowthLayout::Table::encoded() const
{
    Json zoneList = Json::array();
    for (const Zone& zone : zones) {
        Json slotList = Json::array();
        for (const Zone::Slot& slot : zone.slots) {
            slotList.push_back(Json{{"island", slot.island}, {"kind", slot.kind}, {"items", slot.items}});
        }
        zoneList.push_back(Json{{"id", zone.id}, {"slots", slotList}});
    }
    const Json json{{"version", version}, {"species", species}, {"zones", zoneList}};
    // Thousands of short number lists: one line keeps the file small.
    return kit::encodeJson(json, kit::JsonStyle::compact);
}

std::optional<DazirGrowthLayout> DazirGrowthLayout::make(const Table& table)
{
    if (table.version != 1 || table.species.empty()) {
        return std::nullopt;
    }
    DazirGrowthLayout layout;
    layout.species = table.species;
    // Zone ids are dropped here and the slots are numbered straight through: after a first zone
    // with three slots, the second zone's first slot is number 3. Reordering zones in the file
    // therefore renumbers the slots.
    for (const auto& zone : table.zones) {
        for (const auto& slot : zone.slots) {
            // A slot without items would leave butterflies with no perch, and their perch lookup
            // takes a remainder by the number of perches.
            if (slot.items.empty()) {
                return std::nullopt;
            }
            // Of the kind only this flag survives; any text other than "meadow" gives false.
            Slot made{slot.island, slot.kind == "meadow", {}};
            made.items.reserve(slot.items.size());
            for (const auto& numbers : slot.items) {
                const auto item = itemOf(numbers, table.species.size());
                if (!item) {
                    return std::nullopt;
                }
                made.items.push_back(*item);
            }
            layout.slots.push_back(std::move(made));
        }
    }
    // A zone may have no slots, as long as the table as a whole has at least one.
    if (layout.slots.empty()) {
        return std::nullopt;
    }
    return layout;
}

} // namespace velmora
