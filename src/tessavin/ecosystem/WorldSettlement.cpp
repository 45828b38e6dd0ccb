/*
 * Derives the fade-in of a settled species from its stored start time and converts the record to
 * and from JSON. No progress is kept: growth() works from settledAt on each call, so moving that
 * one field is enough to shift or finish a fade. The key names in encode and decode must change
 * together, or saved records stop reading back.
 */
#include "tessavin/ecosystem/WorldSettlement.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

#include <algorithm>
#include <cmath>

namespace tessavin {

double WorldSettlement::growth(double at, bool reducedMotion) const
{
    if (reducedMotion || !std::isfinite(at))
        return 1.0;
    double x = (at - settledAt) / fadeSeconds;
    // A non-finite settledAt gives NaN here; count it as fully grown rather than let NaN reach the renderer.
    if (std::isnan(x))
        return 1.0;
    // Clamped before the cubic, which leaves 0 to 1 outside this range. At 22.5 seconds x is 0.25
    // and the result 0.15625; at 45 seconds both are 0.5.
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3.0 - 2.0 * x);
}

} // namespace tessavin

namespace kit {

using tessavin::WorldSettlement;

Json JsonCoding<WorldSettlement>::encode(const WorldSettlement& value)
{
    JsonWriter w;
    w.set("assetNumber", value.assetNumber)
        .set("settledAt", value.settledAt)
        .set("worldAgeAtSettlement", value.worldAgeAtSettlement)
        .set("cause", value.cause);
    return std::move(w).json();
}

WorldSettlement JsonCoding<WorldSettlement>::decode(const Json& value, const std::string& path)
{
    JsonReader r(value, path);
    WorldSettlement settlement;
    settlement.assetNumber = r.required<std::int64_t>("assetNumber");
    settlement.settledAt = r.required<double>("settledAt");
    settlement.worldAgeAtSettlement = r.required<double>("worldAgeAtSettlement");
    settlement.cause = r.required<tessavin::WorldSettlementCause>("cause");
    return settlement;
}

} // namespace kit
