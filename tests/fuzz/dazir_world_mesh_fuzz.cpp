// libFuzzer target for the world mesh file reader; the sanitizer test pass builds it and runs it for a
// bounded time.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "velmora/world/core/DazirAssetLoader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using velmora::DazirAssetLoader;
    try {
        const auto mesh = DazirAssetLoader::parseWorld(std::span(data, size));
        // Whatever is accepted is the whole file, checked.
        const std::size_t expected = 24 + 80 * mesh.vertices.size() + 4 * mesh.indices.size();
        if (expected != size || mesh.vertices.empty() || mesh.indices.size() % 3 != 0) {
            std::abort();
        }
        if (std::memcmp(mesh.vertices.data(), data + 24, 80 * mesh.vertices.size()) != 0) {
            std::abort();
        }
        for (const std::uint32_t index : mesh.indices) {
            if (index >= mesh.vertices.size()) {
                std::abort();
            }
        }
        for (const auto& v : mesh.vertices) {
            if (!std::isfinite(v.position.x) || !(v.properties.x >= 1 && v.properties.x <= 8)) {
                std::abort();
            }
        }
    } catch (const DazirAssetLoader::AssetError& error) {
        const auto& reason = error.reason();
        if (reason != DazirAssetLoader::headerFailure && reason != DazirAssetLoader::countsFailure &&
            reason != DazirAssetLoader::vertexFailure && reason != DazirAssetLoader::indexFailure) {
            std::abort();
        }
    }
    return 0;
}
