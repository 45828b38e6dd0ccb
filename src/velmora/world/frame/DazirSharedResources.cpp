#include "velmora/world/frame/DazirSharedResources.hpp"

#include "kit/foundation/Log.hpp"
#include "kit/gpu/Buffer.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuError.hpp"
#include "kit/gpu/ShaderLibrary.hpp"
#include "velmora/world/catalog/DazirCatalogFrame.hpp"
#include "velmora/world/catalog/DazirCatalogGPU.hpp"
#include "velmora/world/planet/DazirCloudField.hpp"
#include "velmora/world/planet/DazirCosmosGPU.hpp"
#include "velmora/world/echo/DazirEchoGPU.hpp"
#include "velmora/world/growth/DazirGrowthGPU.hpp"
#include "velmora/world/keepsake/DazirKeepsakeGPU.hpp"
#include "velmora/world/core/DazirLayoutResource.hpp"
#include "velmora/world/catalog/DazirLandmarkGPU.hpp"
#include "velmora/world/core/DazirRecordCapacity.hpp"
#include "velmora/world/core/DazirRenderPipeline.hpp"
#include "velmora/world/core/DazirRendererError.hpp"
#include "velmora/world/planet/DazirLandTiles.hpp"
#include "velmora/world/planet/DazirWaterMesh.hpp"
#include "velmora/world/planet/IslandVolcanoGPU.hpp"
#include "velmora/world/planet/IslandVolcanoGeometry.hpp"
#include "velmora/world/planet/VolcanoPipelines.hpp"

#include <algorithm>
#include <future>
#include <utility>

namespace velmora {

namespace {

using P = DazirRenderPipeline;
using kit::PixelFormat;

// The views show the renderer's own text for this; the log keeps which object it was.
[[noreturn]] void missingResources(const std::string& what)
{
    static const kit::Log log("Velmora", "resources");
    log.error("The ocean's graphics resources could not be allocated: " + what);
    throw DazirRendererError(DazirRendererError::Kind::resources);
}

template <typename T>
std::shared_ptr<kit::Buffer> upload(kit::Device& device, const std::vector<T>& items,
                                    const std::string& label)
{
    auto buffer = device.makeBuffer(items.size() * sizeof(T), items.data());
    if (!buffer) {
        missingResources(label);
    }
    buffer->setLabel(label);
    return buffer;
}

// A list the platform would refuse as a zero-length buffer (a fallback world has no swimming animals) becomes
// one zero record: its count stays 0, so nothing reads it, and the set is still made.
template <typename T> std::vector<T> atLeastOne(std::vector<T> items)
{
    if (items.empty()) {
        items.push_back(T{});
    }
    return items;
}

void makeWorldPipelines(DazirSharedResources& set, kit::Device& device, const kit::ShaderLibrary& library)
{
    const auto hdr = PixelFormat::rgba16Float;
    const auto depth = PixelFormat::depth32Float;
    const std::uint32_t n = set.sampleCount;
    const auto add = P::additive(hdr);
    const auto opaque = P::opaque(hdr);
    set.cloudPipeline = P{"dazirSkyVertex", "dazirCloudFragment", {opaque}, {}, 1}.make(device, library);
    set.lightningPipeline =
        P{"dazirLightningVertex", "dazirLightningFragment", {add, P::masked(add)}, depth, n}.make(device,
                                                                                                  library);
    set.rainPipeline =
        P{"dazirRainVertex", "dazirRainFragment", {add, P::masked(add)}, depth, n}.make(device, library);
    set.skyPipeline =
        P{"dazirSkyVertex", "dazirSkyFragment", {opaque, opaque}, depth, n}.make(device, library);
    set.worldPipeline =
        P{"dazirWorldVertex", "dazirWorldFragment", {opaque, opaque}, depth, n}.make(device, library);
    set.shadowPipeline = P{"dazirShadowVertex", std::nullopt, {}, depth, 1}.make(device, library);
    // One sample a pixel leaves the planet's rim stepped along the pixel grid: its composite smooths it.
    const char* composite = n == 1 ? "dazirCompositeSingleSampleFragment" : "dazirCompositeFragment";
    set.compositePipeline =
        P{"dazirSkyVertex", composite, {P::opaque(PixelFormat::bgra8Unorm)}, {}, 1}.make(device, library);
    set.auroraPipeline = P{"dazirAuroraVertex", "dazirAuroraFragment", {add}, {}, 1}.make(device, library);
    set.underwaterPipeline =
        P{"dazirWorldVertex", "dazirUnderwaterFragment", {opaque}, depth, 1}.make(device, library);
    if (!library.function("dazirResolveSurface")) {
        missingResources("the surface resolve kernel");
    }
    set.surfaceResolvePipeline = device.makeComputePipelineState(library, "dazirResolveSurface");
    if (set.shading == DazirShaderLibrary::Variant::light) {
        set.cloudShadowPipeline =
            P{"dazirSkyVertex", "dazirCloudShadowFragment", {opaque}, {}, 1}.make(device, library);
        set.shadowCopyPipeline =
            P{"dazirSkyVertex", "dazirShadowCopyFragment", {}, depth, 1}.make(device, library);
        set.stillWorldPipeline =
            P{"dazirStillWorldVertex", "dazirWorldFragment", {opaque, opaque}, depth, n}.make(device,
                                                                                              library);
    }
}

void makeDepthStates(DazirSharedResources& set, kit::Device& device)
{
    kit::DepthStencilDescriptor less;
    less.depthCompareFunction = kit::DepthStencilDescriptor::CompareFunction::less;
    less.depthWriteEnabled = true;
    set.depthState = device.makeDepthStencilState(less);
    kit::DepthStencilDescriptor sky;
    sky.depthCompareFunction = kit::DepthStencilDescriptor::CompareFunction::lessEqual;
    sky.depthWriteEnabled = false;
    set.skyDepthState = device.makeDepthStencilState(sky);
    if (!set.depthState || !set.skyDepthState) {
        missingResources("the depth states");
    }
}

// The still land a software rasteriser's frames draw by tile: the world past its sea split into what stands
// still and what moves, and the still part grouped and simplified; the reef grouped and simplified the same
// way. Needs no device.
struct StillLand {
    DazirSharedResources::ShadowIndices split;
    std::shared_ptr<DazirLandTiles> tiles;
    std::shared_ptr<DazirLandTiles> reef;
};

// The reef is seen through the sea, not hidden by it: the composite shows the view below the surface up to
// 0.24 from the surface point it lies under, which is at most this angle round the planet's centre from it.
constexpr float reefSeenPastHorizon = 0.25f;

StillLand makeStillLand(const DazirGeometry::World& world, const DazirMesh& reef)
{
    if (world.waterIndexCount != DazirSharedResources::tiledWaterIndexCount) {
        return {};
    }
    StillLand land;
    land.split = DazirSharedResources::shadowIndices(world.vertices, world.indices,
                                                     DazirSharedResources::tiledWaterIndexCount);
    land.tiles = std::make_shared<DazirLandTiles>(world.vertices, land.split.still);
    // A reef whose triangles name vertices it lacks is drawn whole, as a GPU draws it.
    const bool wholeTriangles =
        !reef.indices.empty() && reef.indices.size() % 3 == 0 &&
        std::all_of(reef.indices.begin(), reef.indices.end(),
                    [&](std::uint32_t index) { return index < reef.vertices.size(); });
    if (wholeTriangles) {
        land.reef = std::make_shared<DazirLandTiles>(reef.vertices, reef.indices, reefSeenPastHorizon);
    }
    return land;
}

// A tile set's full list, then its coarse lists: the buffer its frames' ranges count in.
std::vector<std::uint32_t> bothLevels(const DazirLandTiles& tiles)
{
    std::vector<std::uint32_t> both;
    both.reserve(tiles.indices().size() + tiles.coarseIndices().size());
    both.insert(both.end(), tiles.indices().begin(), tiles.indices().end());
    both.insert(both.end(), tiles.coarseIndices().begin(), tiles.coarseIndices().end());
    return both;
}

void uploadWorld(DazirSharedResources& set, kit::Device& device, const DazirGeometry::World& world,
                 const DazirMesh& reef, std::optional<StillLand> land)
{
    if (world.vertices.empty() || world.indices.empty()) {
        missingResources("an empty world mesh");
    }
    // The world mesh is built by our own tools and procedures, not modelled elsewhere.
    set.vertexBuffer = upload(device, world.vertices, "Planet islands, creatures and spherical ocean");
    set.indexBuffer = upload(device, world.indices, "Planet indices");
    set.indexCount = static_cast<std::uint32_t>(world.indices.size());

    const auto underwater = DazirSharedResources::underwaterIndices(world.vertices, world.indices);
    set.underwaterIndexCount = static_cast<std::uint32_t>(underwater.size());
    set.underwaterIndexBuffer = upload(device, atLeastOne(underwater), "Swimming animal triangles");
    set.reefVertexBuffer = upload(device, atLeastOne(reef.vertices), "Reef vertices");
    if (land && land->reef) {
        // Its tiles' triangles first, so the first `reefIndexCount` indices are still the whole reef.
        set.reefIndexBuffer = upload(device, atLeastOne(bothLevels(*land->reef)), "Reef indices by tile");
        set.reefIndexCount = static_cast<std::uint32_t>(land->reef->indices().size());
        set.reefTiles = land->reef;
    } else {
        set.reefIndexBuffer = upload(device, atLeastOne(reef.indices), "Reef indices");
        set.reefIndexCount = static_cast<std::uint32_t>(reef.indices.size());
    }

    if (world.waterIndexCount == DazirSharedResources::tiledWaterIndexCount) {
        set.waterMesh = std::make_shared<DazirWaterMesh>();
        set.waterIndexBuffer =
            upload(device, set.waterMesh->takeIndices(), "Water sphere tiles at three densities");
        set.waterIndexCount = DazirSharedResources::tiledWaterIndexCount;
        if (land && land->tiles) {
            // A software rasteriser keeps the still land's shadow between frames and draws only what moves.
            const auto& split = land->split;
            // The still land goes up grouped by where it lies, so the camera's frames draw only the groups
            // before the horizon, each in full or, where the picture cannot tell, coarse; the sun's map
            // takes the whole full list as it is (the buffer's first `stillLandIndexCount` indices).
            const auto& tiles = land->tiles;
            set.stillLandIndexBuffer = upload(device, atLeastOne(bothLevels(*tiles)), "Still land by tile");
            set.stillLandIndexCount = static_cast<std::uint32_t>(tiles->indices().size());
            set.landTiles = tiles;
            set.movingLandIndexBuffer = upload(device, atLeastOne(split.moving), "Moving world for the sun");
            set.movingLandIndexCount = static_cast<std::uint32_t>(split.moving.size());
        }
    }

    auto emitters = DazirCatalogFrame::makeMotionEmitters(world.vertices);
    DazirRecordCapacity::padToCapacity(emitters, DazirRecordCapacity::emitters);
    set.motionEmitterBuffer = upload(device, emitters, "Authored boat wake anchors");
}

void addVolcano(DazirSharedResources& set, kit::Device& device, const DazirGeometry::World& world)
{
    auto resources = IslandVolcanoGeometry::make(world.vertices, world.indices);
    if (!resources) {
        return;
    }
    try {
        set.volcano = std::make_shared<IslandVolcanoGPU>(device, std::move(*resources));
    } catch (const std::exception&) {
        // The island simply stays quiet.
    }
}

// The world draws without its catalog creatures when their pack or programs are missing; the log says why.
void addCatalog(DazirSharedResources& set, kit::Device& device, const kit::ShaderLibrary& library,
                const DazirSharedResources::Environment& environment)
{
    try {
        set.catalog = environment.catalog(device, library, set.sampleCount);
    } catch (const std::exception& error) {
        if (environment.log) {
            environment.log(std::string("The world catalog is not shown: ") + error.what());
        }
    }
}

void addVolcanoPipelines(DazirSharedResources& set, kit::Device& device, const kit::ShaderLibrary& library)
{
    try {
        set.volcanoPipelines = std::make_shared<VolcanoPipelines>(device, library, set.sampleCount);
    } catch (const std::exception&) {
        // Without its programs the island simply stays quiet.
    }
}

void addEcho(DazirSharedResources& set, kit::Device& device, const kit::ShaderLibrary& library)
{
    if (!set.echoLayout || !set.catalog) {
        return;
    }
    try {
        set.echo =
            std::make_shared<DazirEchoGPU>(device, library, set.sampleCount, set.catalog, *set.echoLayout);
    } catch (const std::exception&) {
        // The bay stays empty: no floats, rope or bottle.
    }
}

// The stacks' boxes join the world's obstacles, so the camera stops outside them too.
void addLandmarks(DazirSharedResources& set, kit::Device& device,
                  const DazirSharedResources::Environment& environment)
{
    if (!set.catalog) {
        return;
    }
    try {
        set.landmarks = std::make_shared<DazirLandmarkGPU>(device, *set.catalog, environment.resourceURL);
    } catch (const std::exception&) {
        return; // no stacks and no stack obstacles; nothing else changes
    }
    set.clearance.append(set.landmarks->obstacles());
}

void addGrowth(DazirSharedResources& set, kit::Device& device,
               const DazirSharedResources::Environment& environment)
{
    if (!set.catalog) {
        return;
    }
    try {
        set.growth = std::make_shared<DazirGrowthGPU>(device, *set.catalog, environment.resourceURL);
    } catch (const std::exception&) {
        // The islands stay bare; the growth presentation of each renderer still runs.
    }
}

void addKeepsakes(DazirSharedResources& set, kit::Device& device, const kit::ShaderLibrary& library,
                  const DazirSharedResources::Environment& environment)
{
    if (!set.catalog || !environment.shareGroup) {
        return;
    }
    kit::Outcome<DazirKeepsakeLayout> layout =
        DazirLayoutResource::load<DazirKeepsakeLayout>(environment.resourceURL);
    if (!layout) {
        if (environment.log) {
            // There is no gallery to fall back on: the keepsakes stay listed in the footprints and the
            // collection, and only the world's cove is empty, which is what the line says.
            environment.log("Dazir keepsake layout unavailable (" + layout.reason() +
                            "); the cove stays empty");
        }
        return;
    }
    try {
        set.keepsakes = DazirKeepsakeGPU::make(device, library, set.sampleCount, set.catalog,
                                               environment.shareGroup, std::move(*layout));
    } catch (const std::exception&) {
        // No bottle or no programs: the world shows no keepsakes; the rest draws.
    }
}

void addCosmos(DazirSharedResources& set, kit::Device& device, const kit::ShaderLibrary& library)
{
    try {
        set.cosmos = std::make_shared<DazirCosmosGPU>(device, library, DazirCosmosGPU::sizeFor(set.shading));
    } catch (const std::exception&) {
        // The deep sky stays dark.
    }
}

} // namespace

std::shared_ptr<const DazirSharedResources> DazirSharedResources::build(kit::Device& device,
                                                                        const Environment& environment)
{
    // The world's geometry needs no device: it is built beside the textures and programs, which on a
    // software rasteriser take as long again, so the first picture waits for the longer of them only.
    auto geometry =
        std::async(std::launch::async, [&environment] {
            return std::pair<DazirGeometry::World, DazirMesh>(environment.world(), environment.reef());
        }).share();
    auto set = std::make_shared<DazirSharedResources>();
    set->cloudNoise = DazirCloudField::makeNoise(device);
    if (!set->cloudNoise) {
        missingResources("the cloud noise");
    }
    set->rockTextures = makeRockTextures(device, environment);
    set->sampleCount = environment.supportsFourSamples(device) ? 4 : 1;
    const auto made = environment.library(device);
    set->shaderOrigin = made.origin;
    set->shading = made.variant;
    const kit::ShaderLibrary& library = *made.library;
    // A software rasteriser's still land is grouped and simplified from the geometry alone, beside the
    // pipelines' making, rather than after it.
    std::future<StillLand> stillLand;
    if (set->shading == DazirShaderLibrary::Variant::light) {
        stillLand = std::async(std::launch::async, [geometry] {
            return makeStillLand(geometry.get().first, geometry.get().second);
        });
    }
    makeWorldPipelines(*set, device, library);
    addCatalog(*set, device, library, environment);
    addVolcanoPipelines(*set, device, library);
    makeDepthStates(*set, device);

    const auto& [world, reef] = geometry.get();
    set->clearance = cameraClearance(world.vertices, world.indices);
    addLandmarks(*set, device, environment);
    uploadWorld(*set, device, world, reef,
                stillLand.valid() ? std::optional<StillLand>(stillLand.get()) : std::nullopt);
    addVolcano(*set, device, world);
    set->echoLayout = loadEchoLayout(environment);
    addEcho(*set, device, library);
    addCosmos(*set, device, library);
    addKeepsakes(*set, device, library, environment);
    addGrowth(*set, device, environment);
    return set;
}

} // namespace velmora
