#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace kit {
class Device;
class Texture;
} // namespace kit

namespace velmora {

// The clouds' tileable 64³ noise volume: red the billow density, green the erosion. Computed once on the CPU,
// uploaded once, sampled with repeat addressing at any scale without seams.
namespace DazirCloudField {

inline constexpr std::uint32_t size = 64;
inline constexpr std::size_t byteCount = std::size_t{size} * size * size * 2;

// The value of lattice corner number h, 0 … 1.
float cornerValue(std::uint32_t h);
// Value noise at q with a lattice that wraps every `period` cells (a power of two).
float latticeNoise(float qx, float qy, float qz, std::uint32_t period);
// The upload bytes: two a texel (red, green), x fastest, then y, then z.
std::vector<std::uint8_t> noiseBytes();
// Builds and uploads the volume; none when the device cannot make the texture (nothing is uploaded then).
// Runs on the GPU context's thread.
std::shared_ptr<kit::Texture> makeNoise(kit::Device& device);

} // namespace DazirCloudField
} // namespace velmora
