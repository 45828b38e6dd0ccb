/*
 * Turns a world mesh's vertices into object records and encodes them together with the mesh's
 * SHA-256 digest. Vertices are first merged into one prop per distinct anchor; each prop is then
 * classed as boat, tree or lighthouse, or dropped. Ids count up in the map's key order, so
 * reordering the vertices in the mesh leaves them unchanged.
 */
#include "LegacyObjectList.hpp"

#include "kit/foundation/Sha256.hpp"
#include "velmora/world/core/DazirAssetLoader.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

namespace menu_legacy_objects {

namespace {

using kit::Float3;
using velmora::DazirVertex;
using velmora::MenuPlanetObject;
using velmora::MenuPlanetLegacyObjects::Record;
using Kind = MenuPlanetObject::Kind;

constexpr float plantMaterial = 3;
constexpr float lampMaterial = 5;
// The two limits sit halfway between whole kinds, so kinds 2 to 4 become boats and 5 is left out.
constexpr float floatingKindOfLoops = 1.5f;
// Floating kind 5 swims (fish): it circles but is no boat.
constexpr float firstSwimmingKind = 4.5f;

struct Prop {
    Float3 anchor;
    float reach = 0;
    float growth = 0;
    float floatingKind = 0;
    bool plant = false;
    bool lamp = false;
};

using AnchorKey = std::tuple<float, float, float>;

// Anchors are matched exactly, so feet differing in even the last bit become separate props. Each
// number kept is the largest among the prop's vertices, and one plant or lamp vertex marks the
// whole prop.
std::map<AnchorKey, Prop> propsByAnchor(std::span<const DazirVertex> vertices)
{
    std::map<AnchorKey, Prop> props;
    for (const auto& v : vertices) {
        const Float3 anchor = v.anchor.xyz();
        // Ground, sea and sky carry no foot on the sphere.
        if (!kit::isFinite(anchor) || kit::length(anchor) < 0.5f) {
            continue;
        }
        // Only finite anchors may get here, since a NaN in the key would break the map's ordering.
        Prop& prop = props[{anchor.x, anchor.y, anchor.z}];
        prop.anchor = anchor;
        prop.reach = std::max(prop.reach, kit::length(v.position.xyz() - anchor));
        prop.floatingKind = std::max(prop.floatingKind, v.properties.z);
        if (v.properties.x == plantMaterial) {
            prop.plant = true;
            prop.growth = std::max(prop.growth, v.properties.y);
        }
        prop.lamp = prop.lamp || v.properties.x == lampMaterial;
    }
    return props;
}

// Needs a non-zero anchor. Near the poles the y axis is almost parallel to the normal and the
// cross product would vanish, so the x axis stands in: anchor (0, 1, 0) gives (0, 0, 1).
Float3 tangentAt(Float3 anchor)
{
    const Float3 n = kit::normalize(anchor);
    const Float3 ref = std::abs(n.y) > 0.96f ? Float3{1, 0, 0} : Float3{0, 1, 0};
    return kit::normalize(kit::cross(ref, n));
}

// Pads with zeros to at least `digits`: 7 with 3 digits ends in 007, while 1000 keeps all four.
std::string numbered(const char* prefix, int number, int digits)
{
    char text[32];
    std::snprintf(text, sizeof text, "%s-%0*d", prefix, digits, number);
    return text;
}

} // namespace

std::vector<Record> recordsOfMesh(std::span<const std::uint8_t> meshBytes)
{
    const velmora::DazirMesh mesh = velmora::DazirAssetLoader::parseWorld(meshBytes);
    std::vector<Record> records;
    int trees = 0, lighthouses = 0, boats = 0;
    for (const auto& [key, prop] : propsByAnchor(mesh.vertices)) {
        Record record;
        record.position = prop.anchor;
        record.forward = tangentAt(prop.anchor);
        record.scale = prop.reach;
        // Motion is tested first, so a plant or lamp on a loop counts as a boat.
        if (prop.floatingKind >= floatingKindOfLoops) {
            if (prop.floatingKind >= firstSwimmingKind) {
                // Leaving before the counter moves keeps boat ids free of gaps.
                continue;
            }
            record.kind = Kind::boat;
            // 1.5 rounds to 2 and 4.4 to 4.
            record.motionKind = std::clamp(int(std::lround(prop.floatingKind)), 2, 4);
            record.id = numbered("boat", ++boats, 2);
        } else if (prop.plant) {
            record.kind = Kind::tree;
            record.growthThreshold = prop.growth > 0 ? prop.growth : 0;
            record.id = numbered("tree", ++trees, 3);
        } else if (prop.lamp) {
            record.kind = Kind::lighthouse;
            record.id = numbered("lighthouse", ++lighthouses, 2);
        } else {
            continue;
        }
        if (!record.isValid()) {
            throw ListError("prop " + record.id + " makes a record the card would refuse");
        }
        records.push_back(std::move(record));
    }
    if (records.empty() || records.size() > velmora::MenuPlanetLegacyObjects::maximumRecords) {
        throw ListError("the mesh has " + std::to_string(records.size()) + " props; the list holds 1 to 500");
    }
    return records;
}

std::string makeList(std::span<const std::uint8_t> meshBytes)
{
    return velmora::MenuPlanetLegacyObjects::encode(recordsOfMesh(meshBytes),
                                                    kit::Sha256::hexDigest(meshBytes));
}

} // namespace menu_legacy_objects
