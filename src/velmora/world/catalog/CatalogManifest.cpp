/*
 * Reads the world catalog's JSON into a CatalogManifest and refuses one that breaks a rule. Bytes
 * pass through decodeShape, then the count checks, the identity checks and finally each asset's
 * own check, and the first failure throws a Rejection. The entry points differ in how they report
 * that failure: decode lets it through, parse turns it into an empty optional, and load logs it
 * and returns a failed outcome. The shared manifest is built by load under a once flag.
 */
#include "velmora/world/catalog/CatalogManifest.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/Log.hpp"
#include "velmora/world/core/DazirAssetLoader.hpp"
#include "velmora/world/core/DazirFileBytes.hpp"

#include <mutex>
#include <set>

namespace velmora {

namespace {

void require(bool rule, const std::string& reason)
{
    if (!rule) {
        throw CatalogManifest::Rejection(reason);
    }
}

// JSON decoding errors are rethrown as Rejection, so parse can treat malformed text and broken
// rules alike with a single catch.
CatalogManifest decodeShape(std::span<const std::uint8_t> bytes)
{
    try {
        const kit::Json json =
            kit::parseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        const kit::JsonReader reader(json);
        CatalogManifest manifest;
        manifest.version = reader.required<std::int64_t>("version");
        manifest.vertexStride = reader.required<std::int64_t>("vertexStride");
        manifest.vertices = reader.required<std::int64_t>("vertices");
        manifest.triangles = reader.required<std::int64_t>("triangles");
        manifest.assets = reader.required<std::vector<CatalogAsset>>("assets");
        return manifest;
    } catch (const kit::JsonDecodingError& error) {
        throw CatalogManifest::Rejection(std::string("decoding: ") + error.what());
    }
}

void checkCounts(const CatalogManifest& m)
{
    require(m.version == 1, "version");
    // The stride equals the size of CatalogVertex and CatalogPack::stride; a change to the vertex
    // layout has to reach all of them.
    require(m.vertexStride == 96, "vertex stride");
    require(static_cast<std::int64_t>(m.assets.size()) == CatalogManifest::assetCount, "asset count");
    require(m.vertices >= 1 && m.vertices < CatalogManifest::countCeiling, "vertex count");
    require(m.triangles >= 1 && m.triangles < CatalogManifest::countCeiling, "triangle count");
}

// Sets drop duplicates, so a repeated id or number shows up as a set smaller than assetCount.
void checkIdentities(const CatalogManifest& m)
{
    std::set<std::string> ids;
    std::set<std::int64_t> numbers;
    for (const CatalogAsset& asset : m.assets) {
        ids.insert(asset.id);
        numbers.insert(asset.number);
    }
    require(static_cast<std::int64_t>(ids.size()) == CatalogManifest::assetCount, "repeated id");
    // Fifty distinct integers whose smallest is 1 and largest is 50 must be exactly 1 to 50, so no
    // gap search is needed. The size test comes first and keeps begin() and rbegin() from being
    // read on an empty set.
    const bool numbersAreOneToFifty =
        static_cast<std::int64_t>(numbers.size()) == CatalogManifest::assetCount && *numbers.begin() == 1 &&
        *numbers.rbegin() == CatalogManifest::assetCount;
    require(numbersAreOneToFifty, "numbers are not 1 to 50");
}

} // namespace

CatalogManifest CatalogManifest::decode(std::span<const std::uint8_t> bytes)
{
    CatalogManifest manifest = decodeShape(bytes);
    checkCounts(manifest);
    checkIdentities(manifest);
    // Runs after checkCounts, so each asset is measured against vertex and triangle totals already
    // known to be in range.
    for (const CatalogAsset& asset : manifest.assets) {
        if (auto broken = asset.violation(manifest.vertices, manifest.triangles)) {
            throw Rejection("asset " + std::to_string(asset.number) + ": " + *broken);
        }
    }
    return manifest;
}

std::optional<CatalogManifest> CatalogManifest::parse(std::span<const std::uint8_t> bytes)
{
    try {
        return decode(bytes);
    } catch (const Rejection&) {
        return std::nullopt;
    }
}

kit::Outcome<CatalogManifest> CatalogManifest::load(const DazirAssetLoader& loader)
{
    const auto unavailable = [](const std::string& reason) {
        kit::Log("Velmora", "resources")
            .error("world catalog unavailable (" + reason + "); the catalog's creatures are left out");
        return kit::Outcome<CatalogManifest>::failure(reason);
    };
    const std::string fileName = std::string(resourceName) + "." + std::string(manifestExtension);
    const auto url = loader.resourceURL(resourceName, manifestExtension);
    if (!url) {
        return unavailable(fileName + " not found");
    }
    try {
        const DazirFileBytes file(*url);
        // A Rejection derives from std::runtime_error, so the catch below handles refused content
        // and failed reads together.
        return decode(file.readAll());
    } catch (const std::exception& error) {
        // Unreadable or refused: absent, and the log says which rule or which read failed.
        return unavailable(fileName + ": " + error.what());
    }
}

const std::optional<CatalogManifest>& CatalogManifest::shared()
{
    static std::once_flag once;
    static std::optional<CatalogManifest> manifest;
    // Threads that arrive during the first load wait for it to finish. The returned reference is
    // to a static, so callers may hold on to it.
    std::call_once(once, [] {
        const DazirAssetLoader loader(DazirAssetSearch::process(false));
        manifest = load(loader).value();
    });
    return manifest;
}

// The five keys must stay the same as those decodeShape requires, or the written text could not be
// read back.
std::string CatalogManifest::encoded() const
{
    const kit::Json json{{"version", version},
                         {"vertexStride", vertexStride},
                         {"vertices", vertices},
                         {"triangles", triangles},
                         {"assets", kit::toJson(assets)}};
    return kit::encodeJson(json, kit::JsonStyle::pretty);
}

// The pointer refers into the assets vector, so it is valid only while this manifest lives and
// that vector is not changed.
const CatalogAsset* CatalogManifest::asset(std::int64_t number) const
{
    for (const CatalogAsset& candidate : assets) {
        if (candidate.number == number) {
            return &candidate;
        }
    }
    return nullptr;
}

} // namespace velmora
