/*
 * Uploads the volcano's meshes and particle records, draws them for a given moment of the event
 * and adds its glow to a light list. The constructor fills the buffers and plume records once;
 * afterwards the drawing and light methods are const and depend on the elapsed time passed in.
 * draw() handles either the smoke or the solid parts per call, so showing both takes two calls.
 */
#include "velmora/world/planet/IslandVolcanoGPU.hpp"

#include "kit/foundation/Numeric.hpp"
#include "kit/gpu/Buffer.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuError.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"
#include "velmora/world/planet/VolcanoPipelines.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

using kit::Float4;
using Encoder = kit::RenderCommandEncoder;

constexpr std::uint32_t smokeCorners = 6;
constexpr std::uint32_t smokeLayers = 24;

// Null means either that the list was empty or that the device gave no buffer; callers cannot tell
// which.
template <typename T>
std::shared_ptr<kit::Buffer> optionalBuffer(kit::Device& device, const std::vector<T>& items,
                                            const char* label)
{
    if (items.empty()) {
        return nullptr;
    }
    auto buffer = device.makeBuffer(items.size() * sizeof(T), items.data());
    if (buffer) {
        buffer->setLabel(label);
    }
    return buffer;
}

template <typename T>
std::shared_ptr<kit::Buffer> requiredBuffer(kit::Device& device, const std::vector<T>& items,
                                            const char* label)
{
    auto buffer = optionalBuffer(device, items, label);
    // An empty list arrives here as null too, so a mesh that must exist may not be empty.
    if (!buffer) {
        throw kit::GpuError(std::string("No GPU memory for the ") + label);
    }
    return buffer;
}

void drawIndexed(Encoder& encoder, const std::shared_ptr<kit::Buffer>& vertices,
                 const std::shared_ptr<kit::Buffer>& indices)
{
    encoder.setVertexBuffer(vertices, 0, 0);
    encoder.drawIndexedPrimitives(Encoder::PrimitiveType::triangle,
                                  static_cast<std::uint32_t>(indices->length() / sizeof(std::uint32_t)),
                                  Encoder::IndexType::uint32, indices, 0);
}

} // namespace

// The vent pool is mandatory and its absence throws; embers and their trajectories may be missing.
// The body must read the member `resources`, since the parameter has been moved from.
IslandVolcanoGPU::IslandVolcanoGPU(kit::Device& device, IslandVolcanoGeometry::Resources resources_)
    : resources(std::move(resources_))
{
    lavaVertices = requiredBuffer(device, resources.lavaMesh.vertices, "Island vent pool");
    lavaIndices = requiredBuffer(device, resources.lavaMesh.indices, "Island vent pool triangles");
    ejectaVertices = optionalBuffer(device, resources.ejectaMesh.vertices, "Volcanic embers");
    ejectaIndices = optionalBuffer(device, resources.ejectaMesh.indices, "Volcanic ember topology");
    fragments = optionalBuffer(device, fragmentRecords(resources.fragments), "Ember trajectories");
    plumes = plumeRecords(resources.plumes);
}

std::vector<VolcanoFragmentUniform>
IslandVolcanoGPU::fragmentRecords(const std::vector<IslandVolcanoGeometry::Fragment>& fragments)
{
    std::vector<VolcanoFragmentUniform> records;
    records.reserve(fragments.size());
    for (const auto& f : fragments) {
        // Each vector's fourth component carries an unrelated scalar, such as the emission delay
        // beside the origin. The shader reads the same packing, so the order here cannot change
        // alone.
        records.push_back({Float4(f.origin, f.emissionDelay), Float4(f.normal, f.gravity),
                           Float4(f.velocity, f.lifetime), Float4(f.spinAxis, f.spinRadiansPerSecond)});
    }
    return records;
}

std::vector<VolcanoPlumeUniform>
IslandVolcanoGPU::plumeRecords(const std::vector<IslandVolcanoGeometry::Plume>& plumes)
{
    std::vector<VolcanoPlumeUniform> records;
    records.reserve(plumes.size());
    for (const auto& p : plumes) {
        // For a 64-bit seed the shift keeps the top 53 bits, which a double holds exactly, and the
        // factor scales them to 0 up to 1. A seed of 2^63 gives 0.5, hence 15.5 in the record.
        const double unit = static_cast<double>(p.seed >> 11) * 0x1.0p-53;
        records.push_back({Float4(p.origin, p.height), Float4(p.axis, p.maximumRadius),
                           Float4(p.drift, static_cast<float>(31 * unit))});
    }
    return records;
}

// Rises from 0 to 1 over the first 12 seconds, holds until 42 and fades to 0 at 110. Both t = 6
// and t = 76 are halfway along a slope and give 0.5.
float IslandVolcanoGPU::heat(float t)
{
    return kit::smoothstep<float>(0, 12, t) * (1 - kit::smoothstep<float>(42, 110, t));
}

VolcanoTiming IslandVolcanoGPU::timing(float elapsed) const
{
    // The second value never falls below 2.2: a maximum of 1.5 gives 2.2, one of 4 gives 4.12.
    return {{elapsed, std::max(resources.maximumEventSeconds + 0.12f, 2.2f), 0, 0}};
}

void IslandVolcanoGPU::draw(Encoder& encoder, const DazirUniforms& uniforms, float elapsed,
                            const VolcanoPipelines& pipelines, bool smoke) const
{
    // Both ends are excluded, and the negated form also turns away NaN.
    if (!(elapsed > 0 && elapsed < eventSeconds)) {
        return;
    }
    const VolcanoTiming clock = timing(elapsed);
    encoder.setCullMode(Encoder::CullMode::none);
    // Slots 1 and 2 serve both stages in either pass; slot 3 holds the current plume for smoke and
    // the trajectories for the solid parts.
    encoder.setVertexBytes(&uniforms, sizeof uniforms, 1);
    encoder.setFragmentBytes(&uniforms, sizeof uniforms, 1);
    encoder.setVertexBytes(&clock, sizeof clock, 2);
    encoder.setFragmentBytes(&clock, sizeof clock, 2);
    if (smoke) {
        encoder.setRenderPipelineState(pipelines.smoke);
        for (const VolcanoPlumeUniform& plume : plumes) {
            encoder.setVertexBytes(&plume, sizeof plume, 3);
            encoder.drawPrimitives(Encoder::PrimitiveType::triangle, 0, smokeCorners, smokeLayers);
        }
        return;
    }
    encoder.setRenderPipelineState(pipelines.solid);
    // Without trajectories the vent pool's own vertices fill slot 3, so a buffer is bound there
    // for the solid pipeline. The constructor guarantees that lavaVertices exists.
    encoder.setVertexBuffer(fragments ? fragments : lavaVertices, 0, 3);
    drawIndexed(encoder, lavaVertices, lavaIndices);
    if (ejectaVertices && ejectaIndices) {
        drawIndexed(encoder, ejectaVertices, ejectaIndices);
    }
}

// list[0].x holds the number of lights, and each light appends two entries. Nothing is added when
// the heat is 0.001 or less, which includes every time from 110 seconds on.
void IslandVolcanoGPU::addLights(std::vector<Float4>& list, float elapsed) const
{
    const float intensity = heat(elapsed);
    if (!(intensity > 0.001f)) {
        return;
    }
    // An empty list first gets its counting entry, with no lights.
    if (list.empty()) {
        list.push_back({0, 0, 0, 0});
    }
    // True once the count has reached maximumLights; the glow is then left out and the lights
    // already listed stay as they are.
    if (list[0].x > static_cast<float>(maximumLights - 1)) {
        return;
    }
    const kit::Float3 vent = resources.ventPoint;
    // The light sits 0.004 outward from the vent, along the line from the local origin.
    list.push_back(Float4(vent + kit::normalize(vent) * 0.004f, 0.09f));
    // Only the fourth component follows the heat: 0.42 at the peak, 0.21 at 6 seconds.
    list.push_back({1.0f, 0.25f, 0.035f, 0.42f * intensity});
    list[0].x += 1;
}

// Takes the list by value, so the caller's own copy stays unchanged unless it was moved in.
std::vector<Float4> IslandVolcanoGPU::addingLights(std::vector<Float4> list, float elapsed) const
{
    addLights(list, elapsed);
    return list;
}

} // namespace velmora
