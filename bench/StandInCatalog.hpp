#pragma once

// The headless device and a catalog of four one-triangle assets that the echo, growth and keepsake
// benchmarks draw beside: those parts borrow the catalog's pipelines and never read its meshes.
#include "../tests/velmora/world/StandInWorldPrograms.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuContext.hpp"
#include "velmora/world/catalog/CatalogManifest.hpp"
#include "velmora/world/catalog/CatalogPack.hpp"
#include "velmora/world/catalog/DazirCatalogGPU.hpp"

#include <memory>

namespace bench_support {

inline const std::shared_ptr<kit::Device>& headlessDevice()
{
    static const auto made = kit::Device::makeOpenGL(kit::GpuContext::headless());
    return made;
}

inline std::shared_ptr<velmora::DazirCatalogGPU> standInCatalog(kit::Device& device)
{
    using namespace velmora;
    CatalogManifest manifest;
    manifest.vertices = 12;
    manifest.triangles = 4;
    for (std::int64_t number = 1; number <= 4; ++number) {
        CatalogAsset asset;
        asset.number = number;
        asset.anchor = {0, 0, 1};
        CatalogAsset::LOD lod;
        lod.indexCount = 3;
        lod.vertexCount = 3;
        lod.bounds = {{-1, -1, -1}, {1, 1, 1}};
        asset.lods = {lod, lod};
        manifest.assets.push_back(asset);
    }
    CatalogPack pack;
    pack.vertices.resize(12);
    pack.indices.assign(12, 0);
    return std::make_shared<DazirCatalogGPU>(device, *testing_support::standInLibrary(device), 4, manifest,
                                             pack);
}

inline std::shared_ptr<velmora::DazirCatalogGPU> standInCatalog()
{
    return standInCatalog(*headlessDevice());
}

} // namespace bench_support
