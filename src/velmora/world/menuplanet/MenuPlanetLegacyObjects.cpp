/*
 * Turns a JSON list of placed objects into checked records, and those records into posed objects
 * for a given time, richness and camera blend. Bytes go from load through decode to recordsOf and
 * recordOf, and the first failure drops the whole list. One function-local static holds the
 * process's records and starts their read on first use, which startLoading can trigger ahead of
 * the first snapshot. Posing writes nothing back: each snapshot starts from the stored records, so
 * equal arguments give equal objects. The encode function writes the same layout that decode
 * reads.
 */
#include "velmora/world/menuplanet/MenuPlanetLegacyObjects.hpp"

#include "kit/foundation/Json.hpp"
#include "kit/foundation/Log.hpp"
#include "kit/foundation/Numeric.hpp"
#include "kit/foundation/Sha256.hpp"
#include "velmora/world/catalog/CatalogMotion.hpp"
#include "velmora/world/core/DazirAssetLoader.hpp"
#include "velmora/world/core/DazirFileBytes.hpp"
#include "velmora/world/menuplanet/MenuPlanetLegacyObjectsLoad.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <set>

namespace velmora::MenuPlanetLegacyObjects {

namespace {

using kit::Float3;
using Kind = MenuPlanetObject::Kind;

// A JSON number as a Float; one beyond the Float range becomes infinity (which the record check refuses)
// rather than an undefined narrowing.
float floatOf(const kit::Json& number)
{
    const double value = number.get<double>();
    if (!std::isfinite(value) || std::abs(value) > double(std::numeric_limits<float>::max())) {
        return std::numeric_limits<float>::infinity();
    }
    return float(value);
}

// Takes exactly three numbers. A lane too large for a float still passes here as infinity and is
// refused later by Record::isValid.
std::optional<Float3> vectorOf(const kit::Json& value)
{
    if (!value.is_array() || value.size() != 3) {
        return std::nullopt;
    }
    std::array<float, 3> lanes{};
    for (std::size_t i = 0; i < 3; ++i) {
        if (!value[i].is_number()) {
            return std::nullopt;
        }
        lanes[i] = floatOf(value[i]);
    }
    return Float3{lanes[0], lanes[1], lanes[2]};
}

std::optional<float> numberOf(const kit::Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number()) {
        return std::nullopt;
    }
    return floatOf(*it);
}

// Integers only: a fraction or a float where an integer belongs is a malformed record.
std::optional<std::int64_t> integerOf(const kit::Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) {
        return std::nullopt;
    }
    if (it->is_number_unsigned()) {
        const std::uint64_t value = it->get<std::uint64_t>();
        // The cap comes before the cast because a huge unsigned value would wrap:
        // 18446744073709551615 would become -1, which recordOf's range check lets through.
        return value > 1'000'000 ? std::nullopt : std::optional<std::int64_t>(std::int64_t(value));
    }
    return it->get<std::int64_t>();
}

std::optional<Record> recordOf(const kit::Json& value)
{
    if (!value.is_object()) {
        return std::nullopt;
    }
    const auto id = value.find("id");
    const auto kindText = value.find("kind");
    const auto position = value.find("position");
    const auto forward = value.find("forward");
    if (id == value.end() || !id->is_string() || kindText == value.end() || !kindText->is_string() ||
        position == value.end() || forward == value.end()) {
        return std::nullopt;
    }
    const auto kind = MenuPlanetObject::parseKind(kindText->get<std::string>());
    const auto p = vectorOf(*position);
    const auto f = vectorOf(*forward);
    const auto scale = numberOf(value, "scale");
    const auto threshold = numberOf(value, "growthThreshold");
    const auto motion = integerOf(value, "motionKind");
    // The range -1 to 1000 only makes the narrowing to int lossless. Which motion kind suits which
    // object kind is decided in Record::isValid, so -1 gets past this point and fails there.
    if (!kind || !p || !f || !scale || !threshold || !motion || *motion < -1 || *motion > 1000) {
        return std::nullopt;
    }
    return Record{id->get<std::string>(), *kind, *p, *f, *scale, *threshold, int(*motion)};
}

kit::Outcome<std::vector<Record>> recordsOf(const kit::Json& document)
{
    using Records = kit::Outcome<std::vector<Record>>;
    if (!document.is_object()) {
        return Records::failure("not a JSON object");
    }
    const auto version = integerOf(document, "schemaVersion");
    const auto hash = document.find("meshSHA256");
    const auto objects = document.find("objects");
    // A missing or non-integer version is an empty optional, which compares unequal to
    // schemaVersion, so it needs no test of its own.
    if (version != schemaVersion || hash == document.end() || !hash->is_string() ||
        objects == document.end() || !objects->is_array() || objects->empty() ||
        objects->size() > maximumRecords) {
        return Records::failure("not a list of version " + std::to_string(schemaVersion) + " with 1 to " +
                                std::to_string(maximumRecords) + " objects and a mesh hash");
    }
    std::vector<Record> records;
    std::set<std::string> ids;
    for (const auto& value : *objects) {
        auto record = recordOf(value);
        if (!record || !record->isValid()) {
            // Accepted records are counted so far, so the number names the failing object counting
            // from 1: after two good records the message says "object 3".
            return Records::failure("object " + std::to_string(records.size() + 1) + " breaks the rules");
        }
        // The insert reports false when the id is already in the set, so the second holder of an
        // id fails the list.
        if (!ids.insert(record->id).second) {
            return Records::failure("the id " + record->id + " comes twice");
        }
        records.push_back(std::move(*record));
    }
    return records;
}

// The resting state, before snapshot adjusts it: fully opaque, at the stored place, with only
// lighthouses glowing.
MenuPlanetObject objectOf(const Record& record)
{
    return {.id = record.id,
            .kind = record.kind,
            .position = record.position,
            .forward = record.forward,
            .scale = record.scale,
            .opacity = 1,
            .animationPhase = 0,
            .glow = record.kind == Kind::lighthouse ? 1.0f : 0.0f};
}

// An empty result stands for not a regular file, too large and truly empty alike. The size is
// tested before reading, so an oversized file is not pulled into memory, and again afterwards
// because the file may have grown in between.
std::vector<std::uint8_t> readLimited(const std::filesystem::path& path, std::uint64_t limit)
{
    const DazirFileBytes file(path);
    if (!file.isRegularFile() || file.size() > limit) {
        return {};
    }
    auto bytes = file.readAll();
    return bytes.size() > limit ? std::vector<std::uint8_t>{} : bytes;
}

kit::Json vectorJson(Float3 v)
{
    return kit::Json::array({v.x, v.y, v.z});
}

} // namespace

bool Record::isValid() const
{
    const bool kindShown = kind == Kind::tree || kind == Kind::lighthouse || kind == Kind::boat;
    // Boats need one of the three route speeds boatPose distinguishes; trees and lighthouses stand
    // still and must carry 0.
    const bool motionFits = kind == Kind::boat ? (motionKind >= 2 && motionKind <= 4) : motionKind == 0;
    if (!kindShown || !motionFits || id.empty() || id.size() > 255) {
        return false;
    }
    if (!kit::isFinite(position) || !kit::isFinite(forward) || !std::isfinite(scale) ||
        !std::isfinite(growthThreshold)) {
        return false;
    }
    const float reach = kit::length(position);
    const float heading = kit::length(forward);
    // Positions lie in a shell around the origin, which also gives boatPose a non-zero anchor to
    // normalise. Forward must be close to unit length: (0.71, 0.71, 0) has length about 1.004 and
    // passes, while (0.7, 0.7, 0) has about 0.990 but just under the limit and fails.
    return scale > 0 && scale < 0.3f && std::abs(growthThreshold) <= 1 && reach >= 0.95f && reach <= 1.4f &&
           heading >= 0.99f && heading <= 1.01f;
}

kit::Outcome<std::vector<Record>> decode(std::span<const std::uint8_t> listBytes,
                                         std::span<const std::uint8_t> meshBytes)
{
    using Records = kit::Outcome<std::vector<Record>>;
    // Both sizes are tested before any parsing or hashing is spent on the bytes.
    if (listBytes.size() > maximumListBytes || meshBytes.size() > maximumMeshBytes) {
        return Records::failure("the list or the mesh is too large");
    }
    kit::Json document;
    try {
        document = kit::parseJson({reinterpret_cast<const char*>(listBytes.data()), listBytes.size()});
    } catch (const kit::JsonDecodingError& error) {
        return Records::failure(std::string("not JSON: ") + error.what());
    }
    auto records = recordsOf(document);
    if (!records) {
        return records;
    }
    // This must follow recordsOf, which has proved that the member exists and is a string. The
    // comparison is of exact text, so the list has to spell the digest the way hexDigest does, and
    // the mesh is hashed only once the list itself has passed.
    if (document["meshSHA256"].get<std::string>() != kit::Sha256::hexDigest(meshBytes)) {
        return Records::failure("made for another world mesh");
    }
    return records;
}

kit::Outcome<std::vector<Record>> load(const DazirAssetLoader& loader)
{
    // Every failure below leaves through this helper, so the log and the returned reason agree.
    const auto unavailable = [](const std::string& reason) {
        kit::Log("Velmora", "resources")
            .error("planet card's world objects unavailable (" + reason +
                   "); the card shows catalog objects only");
        return kit::Outcome<std::vector<Record>>::failure(reason);
    };
    const auto list = loader.resourceURL("menu-legacy-objects", "json");
    const auto mesh = loader.resourceURL("dazir-world", "oceanmesh");
    if (!list || !mesh) {
        return unavailable(!list ? "menu-legacy-objects.json not found" : "dazir-world.oceanmesh not found");
    }
    try {
        const auto listBytes = readLimited(*list, maximumListBytes);
        if (listBytes.empty()) {
            return unavailable("menu-legacy-objects.json is empty, not a file or too large");
        }
        // Mesh bytes are not tested for emptiness here: a mesh that readLimited refused reaches
        // decode as no bytes, and the digest comparison there judges it.
        auto records = decode(listBytes, readLimited(*mesh, maximumMeshBytes));
        return records ? std::move(records) : unavailable("menu-legacy-objects.json: " + records.reason());
    } catch (const std::exception& error) {
        return unavailable(error.what());
    }
}

namespace {

// The process's read. Where to look is decided here, on the calling thread; the reader then touches only
// what it was handed and the files, so the exit's static destructors, which wait for it, free nothing it
// still uses.
const MenuPlanetLegacyObjectsLoad& processLoad()
{
    // A failed load becomes an empty list, so callers of records() see the same as while the read
    // is still running; the reason is only in the log.
    static const MenuPlanetLegacyObjectsLoad reading(
        [loader = DazirAssetLoader(DazirAssetSearch::process(false))] { return load(loader).value_or({}); });
    return reading;
}

} // namespace

void startLoading()
{
    (void)processLoad();
}

std::span<const Record> records()
{
    return processLoad().records();
}

float waveScale(float cameraBlend)
{
    // Halfway between the edges, at blend 0.38, the smoothstep gives 0.5 and the result is 0.08 +
    // 0.46 = 0.54.
    return 0.08f + 0.92f * kit::smoothstepNaNToZero<float>(0.18f, 0.58f, cameraBlend);
}

// Moves the boat along a wobbling ellipse in the plane tangent to the sphere at the anchor,
// projects that point back onto the sphere, then lifts and tilts it with the water. It keeps no
// state, so any time can be asked for in any order.
BoatPose boatPose(Float3 anchor, float kind, float time, float cameraBlend)
{
    const Float3 n = kit::normalize(anchor);
    // Near the poles the y axis is almost parallel to n and their cross product would shrink
    // towards zero, so the x axis takes over there.
    const Float3 ref = std::abs(n.y) > 0.96f ? Float3{1, 0, 0} : Float3{0, 1, 0};
    const Float3 t = kit::normalize(kit::cross(ref, n));
    const Float3 b = kit::normalize(kit::cross(n, t));
    // Derived from the anchor alone, so boats at different places are generally out of step while
    // each keeps the same phase in every frame.
    const float phase = kit::dot(n, Float3{13, 19, 27});
    // The kind arrives as a float, so the thresholds sit halfway between whole kinds: 2 gives
    // 0.05, 3 gives 0.072 and 4 gives 0.145. One loop takes 2π / speed, about 126 time units for
    // kind 2 and 43 for kind 4.
    const float speed = kind > 3.5f ? 0.145f : (kind > 2.5f ? 0.072f : 0.05f);
    const float R = kind > 3.5f ? 0.064f : 0.052f;
    const float a = time * speed + phase;
    const float r = R * (1 + 0.085f * std::sin(2 * a + phase));
    // The derivative of r with respect to a: 0.085 times the inner factor 2 gives 0.17. Changing
    // the wobble above means changing this too, or the bow drifts off the path.
    const float dr = 0.17f * R * std::cos(2 * a + phase);
    const float x = r * std::cos(a);
    const float y = 0.66f * r * std::sin(a);
    // Time derivatives of x and y by the product rule, with speed as the rate of a. The 0.66 that
    // flattens the ellipse has to match the one in y.
    const float vx = speed * (dr * std::cos(a) - r * std::sin(a));
    const float vy = speed * 0.66f * (dr * std::sin(a) + r * std::cos(a));
    const Float3 c = kit::normalize(n + t * x + b * y);
    const CatalogMotion::Water water = CatalogMotion::water(c, time - 0.28f);
    const float w = waveScale(cameraBlend);
    // Leans the upright away from the rising side of the wave, less so when waveScale flattens the
    // sea.
    const Float3 up = kit::normalize(c - water.gradient * (0.4f * w));
    const Float3 travel = t * vx + b * vy;
    // Removes the part of the travel direction along the tilted upright, so the bow follows the
    // wave's slope and stays perpendicular to up.
    const Float3 forward = kit::normalize(travel - up * kit::dot(travel, up));
    return {c * (kit::length(anchor) + water.height * w), forward};
}

std::vector<MenuPlanetObject> snapshot(std::span<const Record> records, float time, float richness,
                                       float cameraBlend)
{
    std::vector<MenuPlanetObject> objects;
    if (!std::isfinite(time) || !std::isfinite(richness) || !std::isfinite(cameraBlend)) {
        return objects;
    }
    objects.reserve(records.size());
    for (const auto& record : records) {
        MenuPlanetObject object = objectOf(record);
        if (record.kind == Kind::tree && record.growthThreshold > 0) {
            const float g = record.growthThreshold;
            // A tree grows over the 0.13 of richness above its threshold. With threshold 0.5 it is
            // absent up to 0.5, has half its scale and opacity at 0.565, and is full from 0.63. A
            // threshold of zero or below skips this, so such a tree is always full.
            const float s = kit::smoothstepNaNToZero<float>(g, g + 0.13f, richness);
            if (s == 0) {
                // Leaving the tree out makes the result shorter than the records, so positions in
                // the two lists need not correspond.
                continue;
            }
            object.scale *= s;
            object.opacity = s;
        }
        if (record.kind == Kind::boat) {
            // For a boat the stored position is the centre of its loop, not its place, and the
            // stored forward is replaced as well.
            const BoatPose pose = boatPose(record.position, float(record.motionKind), time, cameraBlend);
            object.position = pose.position;
            object.forward = pose.forward;
        }
        objects.push_back(std::move(object));
    }
    return objects;
}

std::vector<MenuPlanetObject> snapshot(float time, float richness, float cameraBlend)
{
    return snapshot(records(), time, richness, cameraBlend);
}

// The version is written as a literal and must move together with schemaVersion, which recordsOf
// compares against. The hash goes in as given, so it must be the hex digest text decode expects.
// No records still gives well-formed JSON, but decode refuses an empty list.
std::string encode(std::span<const Record> records, const std::string& meshSHA256)
{
    // One record per line, keys in a fixed order, so a changed object shows as one changed line.
    std::string text =
        "{\n  \"schemaVersion\": 1,\n  \"meshSHA256\": \"" + meshSHA256 + "\",\n  \"objects\": [\n";
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        // The id passes through the JSON encoder because it may hold quotes or control characters.
        // The last record gets no comma, since JSON allows none before the closing bracket.
        text += "    {\"id\": " + kit::encodeJson(r.id) + ", \"kind\": \"" +
                std::string(MenuPlanetObject::text(r.kind)) +
                "\", \"position\": " + kit::encodeJson(vectorJson(r.position)) +
                ", \"forward\": " + kit::encodeJson(vectorJson(r.forward)) +
                ", \"scale\": " + kit::encodeJson(r.scale) +
                ", \"growthThreshold\": " + kit::encodeJson(r.growthThreshold) +
                ", \"motionKind\": " + std::to_string(r.motionKind) + "}" +
                (i + 1 < records.size() ? ",\n" : "\n");
    }
    return text + "  ]\n}\n";
}

} // namespace velmora::MenuPlanetLegacyObjects
