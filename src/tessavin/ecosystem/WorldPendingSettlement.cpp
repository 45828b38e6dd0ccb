/*
 * Turns a settlement that is decided but not yet shown into a JSON object and back, with all four
 * keys required.
 */
#include "tessavin/ecosystem/WorldPendingSettlement.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

namespace kit {

using tessavin::WorldPendingSettlement;

Json JsonCoding<WorldPendingSettlement>::encode(const WorldPendingSettlement& value)
{
    JsonWriter w;
    // These names must match the ones decode asks for, or saved entries would no longer read.
    w.set("assetNumber", value.assetNumber)
        .set("decidedAt", value.decidedAt)
        .set("worldAgeAtSettlement", value.worldAgeAtSettlement)
        .set("cause", value.cause);
    return std::move(w).json();
}

WorldPendingSettlement JsonCoding<WorldPendingSettlement>::decode(const Json& value, const std::string& path)
{
    JsonReader r(value, path);
    WorldPendingSettlement pending;
    pending.assetNumber = r.required<std::int64_t>("assetNumber");
    pending.decidedAt = r.required<double>("decidedAt");
    pending.worldAgeAtSettlement = r.required<double>("worldAgeAtSettlement");
    // The cause is read through its own coding, after the numbers, so a bad number is reported
    // first.
    pending.cause = r.required<tessavin::WorldSettlementCause>("cause");
    return pending;
}

} // namespace kit
