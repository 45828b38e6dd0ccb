/*
 * Converts a themed settlement request to and from JSON. Every field is required on reading, so
 * the defaults of a new request never stand in for a missing key; a field added here as required
 * makes older stored requests unreadable.
 */
#include "tessavin/ecosystem/WorldSettlementRequest.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

namespace kit {

using tessavin::WorldSettlementRequest;

Json JsonCoding<WorldSettlementRequest>::encode(const WorldSettlementRequest& value)
{
    JsonWriter w;
    w.set("theme", value.theme).set("dayKey", value.dayKey).set("dueAt", value.dueAt);
    return std::move(w).json();
}

WorldSettlementRequest JsonCoding<WorldSettlementRequest>::decode(const Json& value, const std::string& path)
{
    JsonReader r(value, path);
    WorldSettlementRequest request;
    request.theme = r.required<tessavin::WorldLifeTheme>("theme");
    request.dayKey = r.required<std::string>("dayKey");
    request.dueAt = r.required<double>("dueAt");
    return request;
}

} // namespace kit
