/*
 * Works out how far an eruption has run from its stored start and converts the event to and from
 * JSON. The length is a constant of the type and is not stored, so changing it also changes
 * eruptions already saved.
 */
#include "tessavin/ecosystem/WorldVolcanoEvent.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

#include <algorithm>
#include <cmath>

namespace tessavin {

double WorldVolcanoEvent::elapsed(double at) const
{
    if (!std::isfinite(at))
        return 0.0;
    const double since = at - startsAt;
    // A non-finite startsAt would otherwise leak NaN (std::max keeps its first NaN operand).
    if (std::isnan(since))
        return 0.0;
    // With startsAt at 100, a time of 90 gives 0, 160 gives 60 and 300 gives 120. A result equal
    // to duration therefore means over, however long ago.
    return std::min(std::max(since, 0.0), duration);
}

} // namespace tessavin

namespace kit {

using tessavin::WorldVolcanoEvent;

Json JsonCoding<WorldVolcanoEvent>::encode(const WorldVolcanoEvent& value)
{
    JsonWriter w;
    w.set("id", value.id).set("startsAt", value.startsAt);
    return std::move(w).json();
}

WorldVolcanoEvent JsonCoding<WorldVolcanoEvent>::decode(const Json& value, const std::string& path)
{
    JsonReader r(value, path);
    WorldVolcanoEvent event;
    event.id = r.required<std::string>("id");
    event.startsAt = r.required<double>("startsAt");
    return event;
}

} // namespace kit
