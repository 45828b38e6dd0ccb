/*
 * Turns the introduction budget into a JSON object and back. Only the count is always present; the
 * other four keys are written when they hold a value, and their absence on reading leaves the
 * field empty.
 */
#include "tessavin/ecosystem/WorldIntroductionBudget.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

namespace kit {

using tessavin::WorldIntroductionBudget;

Json JsonCoding<WorldIntroductionBudget>::encode(const WorldIntroductionBudget& value)
{
    JsonWriter w;
    // An empty budget therefore writes presentedToday as 0 and nothing else, and reads back equal.
    w.setOptional("dayKey", value.dayKey)
        .set("presentedToday", value.presentedToday)
        .setOptional("lastPresentedAt", value.lastPresentedAt)
        .setOptional("pendingAssetNumber", value.pendingAssetNumber)
        .setOptional("pendingEncounterID", value.pendingEncounterID);
    return std::move(w).json();
}

WorldIntroductionBudget JsonCoding<WorldIntroductionBudget>::decode(const Json& value,
                                                                    const std::string& path)
{
    JsonReader r(value, path);
    WorldIntroductionBudget budget;
    budget.dayKey = r.optional<std::string>("dayKey");
    budget.presentedToday = r.required<std::int64_t>("presentedToday");
    budget.lastPresentedAt = r.optional<double>("lastPresentedAt");
    // A missing key means no creature is waiting, which is kept apart from a stored number 0.
    budget.pendingAssetNumber = r.optional<std::int64_t>("pendingAssetNumber");
    budget.pendingEncounterID = r.optional<std::string>("pendingEncounterID");
    return budget;
}

} // namespace kit
