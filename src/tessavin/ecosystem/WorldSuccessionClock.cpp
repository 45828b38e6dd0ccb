/*
 * Converts the succession clock, with its two queues, to and from JSON. Only the last decision
 * time is optional.
 */
#include "tessavin/ecosystem/WorldSuccessionClock.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

namespace kit {

using tessavin::WorldSuccessionClock;

Json JsonCoding<WorldSuccessionClock>::encode(const WorldSuccessionClock& value)
{
    JsonWriter w;
    w.set("awakeTime", value.awakeTime)
        .setOptional("lastSettledAt", value.lastSettledAt)
        .set("requests", value.requests)
        .set("pending", value.pending);
    return std::move(w).json();
}

WorldSuccessionClock JsonCoding<WorldSuccessionClock>::decode(const Json& value, const std::string& path)
{
    JsonReader r(value, path);
    WorldSuccessionClock clock;
    clock.awakeTime = r.required<double>("awakeTime");
    clock.lastSettledAt = r.optional<double>("lastSettledAt");
    // Both queues must be present, even when empty. Their entries go through the codings of their
    // own types, so changing the keys of a request or a pending settlement changes the stored
    // clock too.
    clock.requests = r.required<std::vector<tessavin::WorldSettlementRequest>>("requests");
    clock.pending = r.required<std::vector<tessavin::WorldPendingSettlement>>("pending");
    return clock;
}

} // namespace kit
