#pragma once

#include "../PngWriter.hpp"
#include "RendererSupport.hpp"
#include "WorldProgramsSupport.hpp"

#include "kit/gpu/TextureDescriptor.hpp"
#include "velmora/world/catalog/CatalogPack.hpp"
#include "velmora/world/core/DazirAssetLoader.hpp"
#include "velmora/world/catalog/DazirCatalogGPU.hpp"
#include "velmora/world/planet/DazirGeometry.hpp"
#include "velmora/world/frame/DazirRenderer.hpp"
#include "velmora/world/frame/DazirSharedResources.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>
#include "TestPaths.hpp"

namespace testing_support {

// The procedural planet: no authored mesh file in an empty bundle.
inline const velmora::DazirGeometry::World& generatedWorld()
{
    static const velmora::DazirGeometry::World world = [] {
        const auto folder = std::filesystem::temp_directory_path() / "velmora-ocean-render-empty";
        std::filesystem::create_directories(folder);
        velmora::DazirAssetSearch search;
        search.bundleRoots = {folder};
        velmora::DazirAssetLoader loader(search, [](double, std::function<void()>) {});
        return velmora::DazirGeometry::makeWorld(loader);
    }();
    return world;
}

// The content generator's loader: its world mesh, catalog manifest and pack.
inline velmora::DazirAssetLoader& contentLoader()
{
    static velmora::DazirAssetLoader loader = [] {
        velmora::DazirAssetSearch search;
        search.bundleRoots = {std::filesystem::path(SORELLE_DAZIR_CONTENT)};
        return velmora::DazirAssetLoader(search, [](double, std::function<void()>) {});
    }();
    return loader;
}

// The content generator's world (the authored mesh the build writes, with the tiled sea), read as the
// program reads it.
inline const velmora::DazirGeometry::World& contentWorld()
{
    static const velmora::DazirGeometry::World world = velmora::DazirGeometry::makeWorld(contentLoader());
    return world;
}

// The light programs a software rasteriser draws with, compiled once per test program.
inline std::shared_ptr<kit::ShaderLibrary> lightWorldLibrary()
{
    static std::shared_ptr<kit::ShaderLibrary> library = headlessDevice()->makeLibrary(
        velmora::DazirShaderLibrary::assembledSource(velmora::DazirShaderLibrary::Variant::light));
    return library;
}

// The world's shared GPU set from the whole shader source and the generated world, built once per sample
// count, catalog choice and program variant for the test program; the catalog is the content generator's
// fifty assets.
inline std::shared_ptr<const velmora::DazirSharedResources>
worldSet(std::uint32_t samples, bool catalog = false,
         velmora::DazirShaderLibrary::Variant variant = velmora::DazirShaderLibrary::Variant::full)
{
    using velmora::DazirShaderLibrary::Variant;
    // The device first: statics go in the reverse order of their making, and the sets' GL objects must go
    // while the device's context still exists.
    const std::shared_ptr<kit::Device> device = headlessDevice();
    static std::map<std::tuple<std::uint32_t, bool, Variant>,
                    std::shared_ptr<const velmora::DazirSharedResources>>
        sets;
    auto& set = sets[{samples, catalog, variant}];
    if (!set) {
        velmora::DazirSharedResources::Environment env;
        env.library = [variant](kit::Device&) {
            return velmora::DazirShaderLibrary::Made{variant == Variant::light ? lightWorldLibrary()
                                                                               : worldLibrary(),
                                                     velmora::DazirShaderLibrary::Origin::source, variant};
        };
        env.catalog = [catalog](kit::Device& device, const kit::ShaderLibrary& library,
                                std::uint32_t count) -> std::shared_ptr<velmora::DazirCatalogGPU> {
            if (!catalog) {
                return nullptr;
            }
            auto manifest = velmora::CatalogManifest::load(contentLoader());
            const auto pack = velmora::CatalogPack::load(manifest.value(), contentLoader());
            return std::make_shared<velmora::DazirCatalogGPU>(device, library, count, *manifest, pack);
        };
        env.world = [] { return contentWorld(); };
        env.reef = [] { return velmora::DazirGeometry::makeReef(); };
        // With the catalog comes the rest of the generator's content the set looks up (the echo bay's
        // layout); the rock textures are never there.
        env.resourceURL = [catalog](std::string_view name,
                                    std::string_view extension) -> std::optional<std::filesystem::path> {
            const auto file = std::filesystem::path(SORELLE_DAZIR_CONTENT) /
                              (std::string(name) + "." + std::string(extension));
            if (!catalog || !std::filesystem::exists(file)) {
                return std::nullopt;
            }
            return file;
        };
        env.supportsFourSamples = [samples](kit::Device&) { return samples == 4; };
        env.log = [](const std::string&) {};
        // The cove's keepsakes load their models with a context of this group, which the device's joins.
        if (catalog) {
            env.shareGroup = headlessGroup();
        }
        set = velmora::DazirSharedResources::build(*device, env);
    }
    return set;
}

inline std::shared_ptr<kit::Texture> displayTexture(std::uint32_t width, std::uint32_t height)
{
    kit::TextureDescriptor d;
    d.pixelFormat = kit::PixelFormat::bgra8Unorm;
    d.width = width;
    d.height = height;
    d.storageMode = kit::TextureDescriptor::StorageMode::privateStorage;
    d.usage = kit::TextureDescriptor::renderTarget | kit::TextureDescriptor::shaderRead;
    return headlessDevice()->makeTexture(d);
}

// A view's surface as the frame routine sees it: a drawable of a fixed size, a frame rate it is told, and,
// when set, a power budget.
struct FrameSurface : velmora::DazirRenderSurface {
    std::shared_ptr<kit::Device> held = headlessDevice();
    std::shared_ptr<kit::Texture> drawable;
    bool paused = false;
    double framesPerSecond = 60;
    std::optional<Budget> budget;
    Size size{480, 300};

    std::shared_ptr<kit::Device> device() const override { return held; }
    bool isPaused() const override { return paused; }
    double frameRate() const override { return framesPerSecond; }
    void setFrameRate(double rate) override { framesPerSecond = rate; }
    Size drawableSize() const override { return size; }
    std::shared_ptr<kit::Texture> currentDrawable() override { return drawable; }
    std::optional<Budget> renderBudget(bool) const override { return budget; }
};

// A renderer over the real world set with fixed clocks, drawing into a 480 × 300 drawable.
struct FrameRig {
    FrameSurface surface;
    FixedWallClock wall;
    FixedUptimeClock uptime;
    std::uint32_t samples = 4;
    velmora::DazirFrameTelemetry* telemetry = nullptr;
    std::shared_ptr<const velmora::DazirSharedResources> resources;
    // Set: the renderer's frames run on a render thread in this group.
    std::shared_ptr<kit::GpuShareGroup> renderGroup;

    explicit FrameRig(
        std::uint32_t sampleCount = 4, bool withResources = true, bool withCatalog = false,
        velmora::DazirShaderLibrary::Variant variant = velmora::DazirShaderLibrary::Variant::full)
        : samples(sampleCount)
    {
        surface.drawable = displayTexture(480, 300);
        if (withResources) {
            resources = worldSet(sampleCount, withCatalog, variant);
        }
    }

    std::shared_ptr<velmora::DazirRenderer> make()
    {
        velmora::DazirRenderer::Borrowed borrowed;
        borrowed.sceneSampleCount = samples;
        borrowed.resources = resources;
        borrowed.renderGroup = renderGroup;
        if (resources) {
            borrowed.clearance = resources->clearance;
            if (resources->catalog) {
                borrowed.catalog = std::shared_ptr<const velmora::CatalogManifest>(
                    resources->catalog, &resources->catalog->manifest);
            }
        }
        velmora::DazirRenderer::Services s;
        s.wallClock = &wall;
        s.uptimeClock = &uptime;
        s.environment = kit::Environment(kit::Environment::Variables{});
        s.restCosmosEnabled = [] { return false; };
        s.telemetry = telemetry;
        s.today = [] { return kit::Date{800'000'000}; };
        return std::make_shared<velmora::DazirRenderer>(surface, borrowed, s);
    }
};

} // namespace testing_support
