/*
 * Loads keepsake models in the background and keeps the GPU resources keepsakes are drawn with. A
 * request on the main thread is answered at once from a cache keyed by path; a miss stores a
 * loading entry and queues a job. That job reads the file on the loading queue, has the model
 * built on the share group's worker, and posts the outcome back to the main queue, where the cache
 * entry is filled in. Cache entries are touched on the main thread alone, so they need no lock.
 * The factories put the object together in steps, and the destructor copes with one that stopped
 * halfway.
 */
#include "velmora/world/keepsake/DazirKeepsakeGPU.hpp"

#include "kit/foundation/Log.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "kit/foundation/SerialQueue.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuShareGroup.hpp"
#include "kit/gpu/Texture.hpp"
#include "velmora/world/catalog/CatalogManifest.hpp"
#include "kit/gpu/GpuError.hpp"
#include "velmora/world/core/DazirAssetLoader.hpp"
#include "velmora/world/catalog/DazirCatalogGPU.hpp"
#include "velmora/world/keepsake/DazirKeepsakeModel.hpp"
#include "velmora/world/core/DazirRenderPipeline.hpp"
#include "velmora/world/core/DazirRendererError.hpp"

#include <algorithm>
#include <array>
#include <exception>
#include <future>

namespace velmora {

namespace {

// The instance is built on first use, and the language guarantees a single initialisation even
// though the loading queue's thread may be the first to log.
const kit::Log& log()
{
    static const kit::Log instance("org.sorelle.velmora", "keepsakes");
    return instance;
}

} // namespace

// What the loading queue's jobs share: the reader and the renderers' share group, whose worker builds each
// model. A context of the queue's own would keep the rasteriser's whole context (its command ring, its
// compiler) for the rest of the day after the first keepsake showed; the group's worker has one anyway.
struct DazirKeepsakeGPU::Loader {
    // Weak: the part never keeps the group alive; a load after the group has gone fails like any other.
    std::weak_ptr<kit::GpuShareGroup> group;
    Reader reader;

    // The model built on the group's worker, which waits for its uploads to finish on the GPU before it
    // answers, so a renderer's context sees complete objects. Read on the loading queue's thread.
    std::shared_ptr<const DazirKeepsakeModel> build(const std::filesystem::path& url)
    {
        // The file is read before the group is locked, so a slow read does not hold the renderers'
        // GPU alive. An exception from the reader passes through to the job in model(), which
        // turns it into a failed load.
        const KeepsakeMesh mesh = reader(url);
        const auto living = group.lock();
        if (!living) {
            throw kit::GpuError("The renderers' GPU is gone");
        }
        std::shared_ptr<const DazirKeepsakeModel> model;
        std::promise<std::exception_ptr> built;
        // Both callbacks capture locals of this function by reference. That holds because the
        // thread blocks on the future below until the completion callback has reported, so
        // returning any earlier would leave them dangling.
        living->submit(
            [&](kit::Device& device) {
                model = std::make_shared<const DazirKeepsakeModel>(device, mesh, url.stem().string());
            },
            [&built](std::exception_ptr error) { built.set_value(error); });
        // The promise carries an error pointer as an ordinary value: null means success, anything
        // else is rethrown here, on the loading queue's thread, to reach the same handler as a
        // reader failure.
        if (const std::exception_ptr error = built.get_future().get()) {
            std::rethrow_exception(error);
        }
        return model;
    }
};

DazirKeepsakeGPU::DazirKeepsakeGPU(DazirKeepsakeLayout layout, CatalogAsset bottle)
    : layout_(std::move(layout)), bottle_(std::move(bottle))
{
}

DazirKeepsakeGPU::~DazirKeepsakeGPU()
{
    // The queue is the last thing make() creates, so it is null when an earlier step, such as the
    // white texture, threw and this object is being dropped.
    if (queue_) {
        queue_->shutdown(); // after the loads still queued
    }
}

CatalogAsset DazirKeepsakeGPU::bottleFrom(const CatalogAsset& asset, const DazirKeepsakeLayout& layout)
{
    // Starting from a full copy keeps every field not overwritten below as the catalog has it. The
    // anchor is the layout's offshore direction, which has unit length to within 0.001.
    CatalogAsset bottle = asset;
    bottle.number = 2;
    bottle.id = "keepsake-bottle";
    bottle.zone = "surface";
    bottle.anchor = {layout.offshore().x, layout.offshore().y, layout.offshore().z};
    bottle.scale = 0.024f;
    bottle.heading = 0;
    bottle.groundNormal.reset();
    bottle.glow.reset();
    return bottle;
}

std::shared_ptr<DazirKeepsakeGPU> DazirKeepsakeGPU::make(kit::Device& device,
                                                         std::shared_ptr<kit::GpuShareGroup> group,
                                                         const CatalogManifest& catalog,
                                                         DazirKeepsakeLayout layout, Reader reader)
{
    const auto asset = std::find_if(catalog.assets.begin(), catalog.assets.end(),
                                    [](const CatalogAsset& a) { return a.number == 2; });
    if (asset == catalog.assets.end()) {
        throw DazirAssetLoader::AssetError::unavailable();
    }
    // The bottle must be derived before the next line moves the layout away.
    CatalogAsset bottle = bottleFrom(*asset, layout);
    // The constructor is private, which rules out std::make_shared. The object has to be owned by
    // a shared_ptr from the start because model() calls weak_from_this().
    std::shared_ptr<DazirKeepsakeGPU> gpu(new DazirKeepsakeGPU(std::move(layout), std::move(bottle)));
    kit::TextureDescriptor white;
    white.pixelFormat = kit::PixelFormat::rgba8Unorm_srgb;
    white.usage = kit::TextureDescriptor::shaderRead;
    white.storageMode = kit::TextureDescriptor::StorageMode::shared;
    gpu->white_ = device.makeTexture(white);
    if (!gpu->white_) {
        throw DazirRendererError(DazirRendererError::Kind::resources);
    }
    const std::array<std::uint8_t, 4> opaque{255, 255, 255, 255};
    // One RGBA texel, so a row is 4 bytes. 255 decodes to 1.0 in each channel, also through the
    // sRGB format.
    gpu->white_->replaceRegion(kit::Region{}, 0, 0, opaque.data(), 4, 0);
    if (!reader) {
        reader = [](const std::filesystem::path& url) {
            return KeepsakeGLB::load(url, KeepsakeGLB::Limits{});
        };
    }
    // The loader is shared rather than owned outright: each job holds its own reference, so it can
    // use the reader and the group without holding this object.
    gpu->loader_ = std::make_shared<Loader>(Loader{std::move(group), std::move(reader)});
    gpu->queue_ = std::make_unique<kit::SerialQueue>(queueLabel);
    return gpu;
}

std::shared_ptr<DazirKeepsakeGPU>
DazirKeepsakeGPU::make(kit::Device& device, const kit::ShaderLibrary& library, std::uint32_t samples,
                       std::shared_ptr<const DazirCatalogGPU> catalog,
                       std::shared_ptr<kit::GpuShareGroup> group, DazirKeepsakeLayout layout, Reader reader)
{
    if (!catalog) {
        throw DazirAssetLoader::AssetError::unavailable();
    }
    // The manifest is passed by reference out of the catalog, so the catalog pointer is moved into
    // the object only at the end, after its last use here.
    auto gpu = make(device, std::move(group), catalog->manifest, std::move(layout), std::move(reader));
    using P = DazirRenderPipeline;
    const auto format = kit::PixelFormat::rgba16Float;
    const auto depth = kit::PixelFormat::depth32Float;
    const auto scene = P::opaque(format);
    // The lights add to the colour, leave its alpha alone and write no surface data.
    auto light = P::additive(format);
    light.sourceAlphaBlendFactor = kit::RenderPipelineDescriptor::BlendFactor::zero;
    light.destinationAlphaBlendFactor = kit::RenderPipelineDescriptor::BlendFactor::one;
    // The order matters: the results are assigned by index below as surface, shadow and light. The
    // shadow pass writes depth alone, hence no fragment function, no colour targets and a single
    // sample whatever the scene uses.
    const std::array<P, 3> pipelines{
        P{"keepsakeVertex",
          "keepsakeFragment",
          {scene, scene},
          depth,
          samples,
          false,
          "Keepsake keepsakeVertex"},
        P{"keepsakeShadowVertex", std::nullopt, {}, depth, 1, false, "Keepsake keepsakeShadowVertex"},
        P{"keepsakeLightVertex",
          "keepsakeLightFragment",
          {light, P::masked(scene)},
          depth,
          samples,
          false,
          "Keepsake keepsakeLightVertex"}};
    std::array<std::shared_ptr<kit::RenderPipelineState>, 3> made;
    for (std::size_t i = 0; i < pipelines.size(); ++i) {
        made[i] = pipelines[i].make(device, library);
        if (!made[i]) {
            // The label is dereferenced unchecked, so each entry of the array above must have one.
            throw kit::GpuError("The GPU could not make the pipeline " + *pipelines[i].label);
        }
    }
    gpu->surfacePipeline_ = made[0];
    gpu->shadowPipeline_ = made[1];
    gpu->lightPipeline_ = made[2];
    gpu->catalog_ = std::move(catalog);
    return gpu;
}

// Makes room by dropping the first entry that is no longer loading, in the map's unspecified
// order, so neither age nor use counts. Loading entries are passed over because their job still
// has to find them; with one erased, its result would be dropped and the next request would load
// the file again. When all entries are loading nothing is removed and the cache grows past its
// bound. A dropped model lives on while a frame still holds it.
void DazirKeepsakeGPU::evictOne()
{
    const auto finished = std::find_if(models_.begin(), models_.end(), [](const auto& entry) {
        return entry.second.kind != Load::Kind::loading;
    });
    if (finished != models_.end()) {
        models_.erase(finished);
    }
}

DazirKeepsakeGPU::Load DazirKeepsakeGPU::model(const std::filesystem::path& url)
{
    const std::string key = url.string();
    // Failed entries are answered from here too, so a broken file is not read again on each frame;
    // it gets another try only after eviction.
    if (const auto found = models_.find(key); found != models_.end()) {
        return found->second;
    }
    if (models_.size() >= cacheBound) {
        evictOne();
    }
    // The entry goes in before the job is queued, so further requests for the same path find it
    // and do not queue a second load.
    models_.emplace(key, Load::loading());
    queue_->async([url, loader = loader_, owner = weak_from_this()] {
        // Starting out as failed means that the handler below only has to log.
        Load result = Load::failed();
        try {
            result = Load{Load::Kind::ready, loader->build(url)};
        } catch (const std::exception& error) {
            log().error("Keepsake model " + url.filename().string() + " not shown: " + error.what());
        }
        kit::MainQueue::shared().post([url, owner, result = std::move(result)] {
            const auto gpu = owner.lock();
            if (!gpu) {
                return;
            }
            const auto entry = gpu->models_.find(url.string());
            // The entry is looked up afresh, since the map may have changed meanwhile. A missing
            // entry is not recreated, and one that already has an outcome keeps it.
            if (entry != gpu->models_.end() && entry->second.kind == Load::Kind::loading) {
                entry->second = result;
            }
        });
    });
    return Load::loading();
}

// Returning does not mean that model() answers ready: the posted results still have to run on the
// main queue, so a caller on the main thread must let that queue run first.
void DazirKeepsakeGPU::waitForLoads()
{
    queue_->flush().wait();
}

} // namespace velmora
