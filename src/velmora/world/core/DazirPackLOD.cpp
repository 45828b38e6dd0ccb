/*
 * Converts a level-of-detail record to and from JSON under the same five keys, so a key renamed on
 * one side must be renamed on the other.
 */
#include "velmora/world/core/DazirPackLOD.hpp"

#include "kit/foundation/JsonReader.hpp"

namespace velmora {

DazirPackLOD DazirPackLOD::decode(const kit::JsonReader& reader)
{
    DazirPackLOD level;
    level.indexOffset = reader.required<std::int64_t>("indexOffset");
    level.indexCount = reader.required<std::int64_t>("indexCount");
    level.vertexOffset = reader.required<std::int64_t>("vertexOffset");
    level.vertexCount = reader.required<std::int64_t>("vertexCount");
    // Only the nested-list type is required here; the number of corners and their lengths are not
    // checked.
    level.bounds = reader.required<std::vector<std::vector<double>>>("bounds");
    return level;
}

kit::Json DazirPackLOD::encoded() const
{
    return kit::Json{{"indexOffset", indexOffset},
                     {"indexCount", indexCount},
                     {"vertexOffset", vertexOffset},
                     {"vertexCount", vertexCount},
                     {"bounds", bounds}};
}

} // namespace velmora
