#include "velmora/world/growth/DazirGrowthFrameState.hpp"

#include "kit/gpu/RenderCommandEncoder.hpp"
#include "velmora/world/growth/DazirGrowthGPU.hpp"
#include "velmora/world/core/DazirMatrix.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

using Encoder = kit::RenderCommandEncoder;
using kit::Float3;

struct Cull {
    float k;
    float s;
};

} // namespace

void DazirGrowthFrameState::advance(float elapsed, bool reducedMotion)
{
    if (scene) {
        const tessavin::WorldGrowthPresentation before = presentation_;
        presentation_.advance(*scene, static_cast<double>(elapsed), reducedMotion);
        if (presentation_ != before) {
            ++revision_;
        }
    } else if (presentation_ != tessavin::WorldGrowthPresentation{}) {
        presentation_ = {};
        ++revision_;
    }
}

void DazirGrowthFrameState::place(const DazirGrowthGPU& gpu, float time)
{
    if (kindsFor_ != &gpu) {
        kinds_.clear();
        for (const auto& species : gpu.manifest.species) {
            kinds_.push_back(DazirGrowthPlacement::kind(species.kind));
        }
        groups_.assign(2 * gpu.manifest.species.size(), {});
        kindsFor_ = &gpu;
    }
    const DazirGrowthPlacement::Inputs inputs{&gpu.layout, gpu.speciesMesh, kinds_, gpu.unitRadius,
                                              gpu.butterflies};
    DazirGrowthPlacement::instances(inputs, presentation_, time, storage_, instances_);
    preparedTime_ = time;
}

void DazirGrowthFrameState::draw(Encoder& encoder, Pass pass, const DazirGrowthGPU& gpu,
                                 const DazirUniforms& uniforms, float time)
{
    if (!scene) {
        return;
    }
    // The shadow pass runs first in a frame and always places; the scene pass of that frame reuses it.
    if (!(preparedTime_ == time) || pass == Pass::shadow || kindsFor_ != &gpu) {
        place(gpu, time);
    }
    if (instances_.empty()) {
        if (pass == Pass::surface) {
            lastDrawn_ = {0, 0};
        }
        return;
    }
    const kit::Float4x4 clip = DazirMatrix::multiply(uniforms.viewProjection, uniforms.model);
    const Float3 eye = DazirMatrix::transform(DazirMatrix::inverse(uniforms.model), uniforms.camera).xyz();
    const Cull cull = pass == Pass::surface ? Cull{4, 1.35f} : Cull{10, 1.6f};
    for (auto& group : groups_) {
        group.clear();
    }
    int drawn = 0;
    for (const DazirGrowthInstance& instance : instances_) {
        const float d = kit::length(eye - instance.center);
        // Beyond close range, a plant on the planet's far side is hidden by the planet itself.
        if (d > 0.45f &&
            kit::dot(kit::normalize(instance.center), kit::normalize(eye - instance.center)) < -0.2f) {
            continue;
        }
        const kit::Float4 q = DazirMatrix::transform(clip, {instance.center, 1});
        const float reach = cull.k * instance.radius;
        if (q.w < -reach || std::abs(q.x) > reach + cull.s * q.w || std::abs(q.y) > reach + cull.s * q.w) {
            continue;
        }
        const int level = pass == Pass::shadow || instance.radius / std::max(d, 0.001f) <= 0.03f ? 1 : 0;
        groups_[static_cast<std::size_t>(2 * instance.mesh + level)].push_back(
            {instance.model, instance.motion});
        ++drawn;
    }
    if (pass == Pass::surface) {
        lastDrawn_ = {drawn, static_cast<int>(instances_.size())};
    }
    encoder.setRenderPipelineState(pass == Pass::surface ? gpu.surfacePipeline : gpu.shadowPipeline);
    encoder.setVertexBuffer(gpu.vertexBuffer, 0, 0);
    encoder.setVertexBytes(&uniforms, sizeof uniforms, 1);
    encoder.setFragmentBytes(&uniforms, sizeof uniforms, 1);
    encoder.setCullMode(Encoder::CullMode::none);
    for (std::size_t key = 0; key < groups_.size(); ++key) {
        const auto& group = groups_[key];
        const auto& lod = gpu.manifest.species[key / 2].lods[key % 2];
        for (std::size_t first = 0; first < group.size(); first += chunk) {
            const std::size_t count = std::min(chunk, group.size() - first);
            encoder.setVertexBytes(group.data() + first, count * sizeof(DazirCatalogGPU::Instance), 2);
            encoder.drawIndexedPrimitives(
                Encoder::PrimitiveType::triangle, static_cast<std::uint32_t>(lod.indexCount),
                Encoder::IndexType::uint32, gpu.indexBuffer, static_cast<std::size_t>(lod.indexOffset) * 4,
                static_cast<std::uint32_t>(count));
        }
    }
}

} // namespace velmora
