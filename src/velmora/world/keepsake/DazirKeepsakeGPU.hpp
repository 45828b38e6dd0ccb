#pragma once

#include "velmora/world/catalog/CatalogAsset.hpp"
#include "velmora/world/keepsake/DazirKeepsakeLayout.hpp"
#include "velmora/world/keepsake/KeepsakeGLB.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace kit {
class Device;
class GpuShareGroup;
class RenderPipelineState;
class SerialQueue;
class ShaderLibrary;
class Texture;
} // namespace kit

namespace velmora {

struct CatalogManifest;
class DazirCatalogGPU;
class DazirKeepsakeModel;

// The process-wide keepsake resources: the cove layout, the bottle keepsakes arrive in, the white texture
// bound for a model without an image, and the cache of keepsake models by file. Models are read one at a
// time on a queue of their own and built on the renderers' share group's worker, which fences them; the
// result is handed to the main queue, where the cache lives. A pending load holds these resources
// weakly: it neither keeps them alive nor writes into released ones. `model` is main thread only.
class DazirKeepsakeGPU : public std::enable_shared_from_this<DazirKeepsakeGPU> {
  public:
    struct Load {
        enum class Kind { ready, loading, failed };
        Kind kind = Kind::loading;
        std::shared_ptr<const DazirKeepsakeModel> model; // ready only

        static Load loading() { return {Kind::loading, nullptr}; }
        static Load failed() { return {Kind::failed, nullptr}; }
    };

    // Reads one model file on the loading queue; the glTF reader under the keepsake limits unless a test
    // hands in another.
    using Reader = std::function<KeepsakeMesh(const std::filesystem::path&)>;

    static constexpr std::size_t cacheBound = 96;
    static constexpr const char* queueLabel = "Dazir keepsake models";

    // Throws DazirAssetLoader::AssetError(unavailable) without catalog asset 2, DazirRendererError(resources)
    // when the white texture cannot be had. `group`'s worker builds the models; `device` (on the
    // calling thread's context) makes the white texture.
    static std::shared_ptr<DazirKeepsakeGPU> make(kit::Device& device,
                                                  std::shared_ptr<kit::GpuShareGroup> group,
                                                  const CatalogManifest& catalog, DazirKeepsakeLayout layout,
                                                  Reader reader = {});
    // The whole part as the shared GPU set builds it: the above plus the catalog the bottle is drawn from and
    // the three keepsake pipelines. Throws kit::GpuError when a pipeline cannot be made.
    static std::shared_ptr<DazirKeepsakeGPU> make(kit::Device& device, const kit::ShaderLibrary& library,
                                                  std::uint32_t samples,
                                                  std::shared_ptr<const DazirCatalogGPU> catalog,
                                                  std::shared_ptr<kit::GpuShareGroup> group,
                                                  DazirKeepsakeLayout layout, Reader reader = {});
    ~DazirKeepsakeGPU();
    DazirKeepsakeGPU(const DazirKeepsakeGPU&) = delete;
    DazirKeepsakeGPU& operator=(const DazirKeepsakeGPU&) = delete;

    // The bottle: catalog asset 2 renamed, out at the curve's offshore end, small, without glow.
    static CatalogAsset bottleFrom(const CatalogAsset& asset, const DazirKeepsakeLayout& layout);

    // The model's state at once; the first request of a file starts its load. Main thread only.
    Load model(const std::filesystem::path& url);

    const DazirKeepsakeLayout& layout() const { return layout_; }
    const CatalogAsset& bottle() const { return bottle_; }
    const std::shared_ptr<kit::Texture>& white() const { return white_; }
    // None on a part made for loading models only: nothing is then drawn.
    const std::shared_ptr<const DazirCatalogGPU>& catalog() const { return catalog_; }
    const std::shared_ptr<kit::RenderPipelineState>& surfacePipeline() const { return surfacePipeline_; }
    const std::shared_ptr<kit::RenderPipelineState>& shadowPipeline() const { return shadowPipeline_; }
    const std::shared_ptr<kit::RenderPipelineState>& lightPipeline() const { return lightPipeline_; }
    std::size_t cachedCount() const { return models_.size(); }
    // Waits until every load queued so far has posted its result to the main queue (tests, shutdown).
    void waitForLoads();

  private:
    struct Loader;
    DazirKeepsakeGPU(DazirKeepsakeLayout layout, CatalogAsset bottle);
    void evictOne();

    DazirKeepsakeLayout layout_;
    CatalogAsset bottle_;
    std::shared_ptr<kit::Texture> white_;
    std::shared_ptr<const DazirCatalogGPU> catalog_;
    std::shared_ptr<kit::RenderPipelineState> surfacePipeline_, shadowPipeline_, lightPipeline_;
    std::shared_ptr<Loader> loader_;
    std::unordered_map<std::string, Load> models_;
    std::unique_ptr<kit::SerialQueue> queue_; // last: ends first, running what is queued
};

} // namespace velmora
