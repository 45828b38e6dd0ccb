#include "velmora/world/core/DazirPatchSimplifier.hpp"

#include <meshoptimizer.h>

#include <unordered_map>

namespace velmora::DazirPatchSimplifier {

Result simplify(std::span<const DazirVertex> vertices, std::span<const std::uint32_t> indices,
                std::size_t targetIndexCount, float maxError)
{
    // The simplifier's work grows with the vertices it is handed: give it the patch's own, numbered
    // from zero, and name the mesh's again afterwards.
    std::unordered_map<std::uint32_t, std::uint32_t> local;
    std::vector<std::uint32_t> meshIndexOf;
    std::vector<float> positions;
    std::vector<std::uint32_t> patch;
    patch.reserve(indices.size());
    for (const std::uint32_t index : indices) {
        const auto [at, added] = local.try_emplace(index, static_cast<std::uint32_t>(meshIndexOf.size()));
        if (added) {
            meshIndexOf.push_back(index);
            const kit::Float4& p = vertices[index].position;
            positions.insert(positions.end(), {p.x, p.y, p.z});
        }
        patch.push_back(at->second);
    }
    Result result;
    if (patch.empty()) {
        return result;
    }
    constexpr std::size_t stride = 3 * sizeof(float);
    const std::size_t count = meshIndexOf.size();
    // The simplifier measures its error against the patch's extent.
    const float scale = meshopt_simplifyScale(positions.data(), count, stride);
    std::vector<std::uint32_t> simplified(patch.size());
    float relativeError = 0;
    const std::size_t kept = meshopt_simplify(
        simplified.data(), patch.data(), patch.size(), positions.data(), count, stride, targetIndexCount,
        scale > 0 ? maxError / scale : 0, meshopt_SimplifyLockBorder, &relativeError);
    result.indices.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i) {
        result.indices.push_back(meshIndexOf[simplified[i]]);
    }
    result.error = relativeError * scale;
    return result;
}

} // namespace velmora::DazirPatchSimplifier
