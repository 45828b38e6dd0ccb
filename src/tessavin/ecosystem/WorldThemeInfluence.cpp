/*
 * Converts a theme influence to and from JSON, requiring both fields on reading. The expiry is
 * stored as a point in presentation time, not as time left, so it is carried over unchanged by
 * saving and loading.
 */
#include "tessavin/ecosystem/WorldThemeInfluence.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

namespace kit {

using tessavin::WorldThemeInfluence;

Json JsonCoding<WorldThemeInfluence>::encode(const WorldThemeInfluence& value)
{
    JsonWriter w;
    w.set("dayKey", value.dayKey).set("expiresAt", value.expiresAt);
    return std::move(w).json();
}

WorldThemeInfluence JsonCoding<WorldThemeInfluence>::decode(const Json& value, const std::string& path)
{
    JsonReader r(value, path);
    WorldThemeInfluence influence;
    influence.dayKey = r.required<std::string>("dayKey");
    influence.expiresAt = r.required<double>("expiresAt");
    return influence;
}

} // namespace kit
