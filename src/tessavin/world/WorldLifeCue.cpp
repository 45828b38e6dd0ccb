/*
 * Writes a cue as a JSON object and reads it back; both directions spell the same three keys, so
 * renaming one on a single side makes stored cues unreadable.
 */
#include "tessavin/world/WorldLifeCue.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

namespace kit {

using tessavin::WorldLifeCue;
using tessavin::WorldLifeTheme;

Json JsonCoding<WorldLifeCue>::encode(const WorldLifeCue& value)
{
    JsonWriter w;
    w.set("id", value.id).set("theme", value.theme).set("dayKey", value.dayKey);
    return std::move(w).json();
}

WorldLifeCue JsonCoding<WorldLifeCue>::decode(const Json& value, const std::string& path)
{
    JsonReader r(value, path);
    WorldLifeCue cue;
    cue.id = r.required<std::string>("id");
    cue.theme = r.required<WorldLifeTheme>("theme");
    cue.dayKey = r.required<std::string>("dayKey");
    return cue;
}

} // namespace kit
