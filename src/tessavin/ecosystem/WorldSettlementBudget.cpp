/*
 * Converts the settlement budget to and from JSON, with encode and decode sharing their key names.
 * The day and the last decision time are optional on both sides, so a budget without them can be
 * stored, while the count is required even when it is 0.
 */
#include "tessavin/ecosystem/WorldSettlementBudget.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

namespace kit {

using tessavin::WorldSettlementBudget;

Json JsonCoding<WorldSettlementBudget>::encode(const WorldSettlementBudget& value)
{
    JsonWriter w;
    w.setOptional("dayKey", value.dayKey)
        .set("settledToday", value.settledToday)
        .setOptional("lastSettledAt", value.lastSettledAt);
    return std::move(w).json();
}

WorldSettlementBudget JsonCoding<WorldSettlementBudget>::decode(const Json& value, const std::string& path)
{
    JsonReader r(value, path);
    WorldSettlementBudget budget;
    budget.dayKey = r.optional<std::string>("dayKey");
    budget.settledToday = r.required<std::int64_t>("settledToday");
    budget.lastSettledAt = r.optional<double>("lastSettledAt");
    return budget;
}

} // namespace kit
