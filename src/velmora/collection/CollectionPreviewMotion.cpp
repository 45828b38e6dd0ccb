/*
 * Bakes the poses of a catalog mesh with a compute kernel and plays them back as morph targets on
 * a scene node. The bake uploads the authored vertices, records the dispatches, waits for the GPU
 * and copies the output into one byte array per frame; installing wraps those arrays in a morpher
 * and starts a looping action that sets the weights from elapsed time. One curve serves both the
 * public weights and the action, so they agree. Frame order ties the halves together: entry k is
 * pose k in the bake and weight k in playback.
 */
#include "velmora/collection/CollectionPreviewMotion.hpp"

#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/ComputeCommandEncoder.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/scene/SceneNode.hpp"
#include "velmora/collection/CollectionPreviewMesh.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace velmora::CollectionPreviewMotion {

namespace {

// The catalog shader's per-instance record: model matrix, then (time, flag, amplitude, mode).
struct Instance {
    kit::Float4x4 model = kit::Float4x4::identity();
    kit::Float4 motion;
};
// The array is handed to the kernel as raw bytes, so 64 bytes of matrix and 16 of motion must
// follow without a gap; 17 instances take 1,360 bytes.
static_assert(sizeof(Instance) == 80);

} // namespace

std::vector<std::vector<std::uint8_t>> frames(const CollectionPreviewMesh& mesh, kit::Device& device,
                                              const std::shared_ptr<kit::ComputePipelineState>& pipeline,
                                              std::uint32_t groupLimit)
{
    // canMove() comes first because it proves that `authoredVertices` holds a value, which the
    // dereferences after it rely on.
    if (!mesh.canMove() || !pipeline || mesh.authoredVertices->empty()) {
        return {};
    }
    const auto& vertices = *mesh.authoredVertices;
    const auto count = static_cast<std::uint32_t>(vertices.size());
    std::array<Instance, frameCount> instances;
    for (std::size_t i = 0; i < frameCount; ++i) {
        // Poses lie 0.375 apart, from 0 for frame 0 to 6 for frame 16. That is half the 12-second
        // loop, as playback runs through them forward and then back.
        instances[i].motion = {static_cast<float>(i) * 0.375f, mesh.motionFlag, 1, 0};
    }
    auto queue = device.makeCommandQueue();
    if (!queue) {
        return {};
    }
    // For 1,000 vertices a frame takes 32,000 bytes and the whole output 544,000.
    const std::size_t frameBytes = static_cast<std::size_t>(count) * poseBytes;
    auto source = device.makeBuffer(vertices.size() * sizeof(CatalogVertex), vertices.data());
    auto output = device.makeBuffer(frameCount * frameBytes);
    if (!source || !output) {
        return {};
    }
    auto commands = queue->makeCommandBuffer();
    kit::ComputeCommandEncoder encoder = commands->makeComputeCommandEncoder("Collection motion bake");
    encoder.setComputePipelineState(pipeline);
    encoder.setBuffer(source, 0, 0);
    encoder.setBytes(&mesh.normalization, sizeof mesh.normalization, 3);
    encoder.setBytes(&count, sizeof count, 4);
    // A reported width of 0 counts as 1, so the division below stays defined.
    const std::uint64_t groupSize = std::max<std::uint32_t>(pipeline->threadgroupSize().width, 1);
    const std::uint64_t threads = std::uint64_t(frameCount) * count;
    // The group count is rounded up. With 250,000 vertices and groups of 64, all frames need
    // 66,407 groups, over the default limit of 65,535, while a single frame needs 3,907.
    if ((threads + groupSize - 1) / groupSize <= groupLimit) {
        encoder.setBuffer(output, 0, 1);
        encoder.setBytes(instances.data(), sizeof instances, 2);
        encoder.dispatchThreads({static_cast<std::uint32_t>(threads), 1, 1},
                                {pipeline->threadgroupSize().width, 1, 1});
    } else {
        // Too many groups for one dispatch: one frame at a time, each seeing its instance first and
        // writing from its own frame's start.
        for (std::size_t k = 0; k < frameCount; ++k) {
            std::array<Instance, frameCount> rotated;
            for (std::size_t i = 0; i < frameCount; ++i) {
                // For k = 16 slot 0 holds instance 16 and slot 1 wraps round to instance 0. The
                // data bound keeps the size it has in the single dispatch.
                rotated[i] = instances[(k + i) % frameCount];
            }
            encoder.setBuffer(output, k * frameBytes, 1);
            encoder.setBytes(rotated.data(), sizeof rotated, 2);
            encoder.dispatchThreads({count, 1, 1}, {pipeline->threadgroupSize().width, 1, 1});
        }
    }
    encoder.endEncoding();
    commands->commit();
    // The output may be read only once the GPU has finished; a failed run gives no frames rather
    // than half-written ones.
    commands->waitUntilCompleted();
    if (commands->status() != kit::CommandBuffer::Status::completed) {
        return {};
    }
    std::vector<std::vector<std::uint8_t>> baked(frameCount);
    const auto* bytes = static_cast<const std::uint8_t*>(output->contents());
    for (std::size_t k = 0; k < frameCount; ++k) {
        // Copied out, because the buffer goes when the function returns.
        baked[k].assign(bytes + k * frameBytes, bytes + (k + 1) * frameBytes);
    }
    return baked;
}

namespace {

// The weights as a value: the playing loop sets them thirty times a second without allocating.
std::array<float, frameCount> weightsAt(double elapsed)
{
    // A cosine ease: 0 s gives phase 0, 3 s gives 0.5, 6 s gives 1 and 12 s is back at 0, slowing
    // down at both ends.
    const double phase = (1 - std::cos(2 * std::numbers::pi * elapsed / loopSeconds)) / 2;
    const double position = 16 * phase;
    // Stopping at 15 keeps `index + 1` inside the array. At 6 s the position is 16, so lower is
    // 15, f is 1 and frame 16 gets the full weight. The two weights add up to 1.
    const double lower = std::clamp(std::floor(position), 0.0, 15.0);
    const double f = position - lower;
    std::array<float, frameCount> out{};
    const auto index = static_cast<std::size_t>(lower);
    out[index] = static_cast<float>(1 - f);
    out[index + 1] = static_cast<float>(f);
    return out;
}

} // namespace

std::vector<float> weights(double elapsed)
{
    const auto at = weightsAt(elapsed);
    return {at.begin(), at.end()};
}

void install(const std::vector<std::vector<std::uint8_t>>& frames, kit::SceneNode& node)
{
    if (frames.size() != frameCount || !node.geometry) {
        return;
    }
    auto morpher = std::make_shared<kit::SceneMorpher>(frames);
    std::vector<float> first(frameCount, 0.0f);
    // Shows pose 0 before the action first runs; it equals the weights at 0 s, so the start does
    // not jump.
    first[0] = 1;
    morpher->setWeights(first);
    node.morpher = morpher;
    // The action receives its node as an argument instead of capturing it, and looks for the
    // morpher each time because it may have been taken off since.
    node.runAction(std::string(actionKey), {loopSeconds, true, [](kit::SceneNode& target, double elapsed) {
                                                if (target.morpher) {
                                                    const auto at = weightsAt(elapsed);
                                                    target.morpher->setWeights(at.data(), at.size());
                                                }
                                            }});
}

} // namespace velmora::CollectionPreviewMotion
