#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace kit {
class ComputePipelineState;
class Device;
class SceneNode;
} // namespace kit

namespace velmora {

struct CollectionPreviewMesh;

// A catalog creature's own motion in its preview: 17 poses of the whole mesh baked once on the GPU by the
// world's deformation, then played as morph targets, forward and back in a 12-second loop.
namespace CollectionPreviewMotion {

inline constexpr std::size_t frameCount = 17;
inline constexpr std::size_t poseBytes = 32; // position xyz 1, normal xyz 0
inline constexpr double loopSeconds = 12;
inline constexpr std::string_view actionKey = "collection-authored-motion";
// The least work-group count per dimension every OpenGL 4.5 device offers.
inline constexpr std::uint32_t workGroupLimit = 65535;

// The 17 baked frames (n × 32 bytes each), or none when the mesh cannot move or the GPU work fails. Runs
// on the device's context thread and waits for the GPU. A dispatch that would need more than
// `groupLimit` work groups runs frame by frame.
std::vector<std::vector<std::uint8_t>> frames(const CollectionPreviewMesh& mesh, kit::Device& device,
                                              const std::shared_ptr<kit::ComputePipelineState>& pipeline,
                                              std::uint32_t groupLimit = workGroupLimit);

// The morph weights at elapsed time `elapsed` (0 … 12 s) of a loop: eased from frame 0 to frame 16 and back.
std::vector<float> weights(double elapsed);

// Gives the node a morpher over the frames and starts the looping blend; does nothing unless there are
// exactly 17 frames and the node has geometry.
void install(const std::vector<std::vector<std::uint8_t>>& frames, kit::SceneNode& node);

} // namespace CollectionPreviewMotion
} // namespace velmora
