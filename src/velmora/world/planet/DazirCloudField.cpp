/*
 * Computes a repeating 3D noise volume on the CPU and uploads it as a two-channel texture. Each
 * channel sums octaves of value noise, which blends hashed values at the corners of a lattice.
 * Every octave's lattice wraps exactly once across the volume, and that is what makes opposite
 * faces meet without a seam.
 */
#include "velmora/world/planet/DazirCloudField.hpp"

#include "kit/foundation/Numeric.hpp"
#include "kit/gpu/Device.hpp"

#include <algorithm>
#include <cmath>

namespace velmora::DazirCloudField {

float cornerValue(std::uint32_t h)
{
    // The unsigned product wraps, so the same h gives the same value everywhere. Folding the high
    // 16 bits onto the low 16 leaves 0 to 65535, which the division maps to 0 to 1.
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h & 0xFFFFu) ^ (h >> 16)) / 65535.0f;
}

namespace {
float mix(float a, float b, float t)
{
    return a + (b - a) * t;
}
} // namespace

float latticeNoise(float qx, float qy, float qz, std::uint32_t period)
{
    const float ix = std::floor(qx);
    const float iy = std::floor(qy);
    const float iz = std::floor(qz);
    // The smoothstep weights flatten out at the lattice planes, so the slope does not jump from
    // one cell to the next.
    const float ux = kit::smoothstepUnclamped<float>(qx - ix);
    const float uy = kit::smoothstepUnclamped<float>(qy - iy);
    const float uz = kit::smoothstepUnclamped<float>(qz - iz);
    // Masking replaces a modulo and works only for a power of two. With period 4 the mask is 3, so
    // corner 4 becomes 0 and corner −1 becomes 3.
    const auto mask = static_cast<std::int32_t>(period - 1);
    auto corner = [&](std::int32_t dx, std::int32_t dy, std::int32_t dz) {
        const auto cx = static_cast<std::uint32_t>((static_cast<std::int32_t>(ix) + dx) & mask);
        const auto cy = static_cast<std::uint32_t>((static_cast<std::int32_t>(iy) + dy) & mask);
        const auto cz = static_cast<std::uint32_t>((static_cast<std::int32_t>(iz) + dz) & mask);
        return cornerValue(cx + 73u * cy + 197u * cz);
    };
    const float x00 = mix(corner(0, 0, 0), corner(1, 0, 0), ux);
    const float x10 = mix(corner(0, 1, 0), corner(1, 1, 0), ux);
    const float x01 = mix(corner(0, 0, 1), corner(1, 0, 1), ux);
    const float x11 = mix(corner(0, 1, 1), corner(1, 1, 1), ux);
    return mix(mix(x00, x10, uy), mix(x01, x11, uy), uz);
}

namespace {
std::uint8_t toByte(float value)
{
    // The fraction is cut off, not rounded, so only a value of 1 or more gives 255.
    return static_cast<std::uint8_t>(std::clamp(value * 255.0f, 0.0f, 255.0f));
}
} // namespace

std::vector<std::uint8_t> noiseBytes()
{
    std::vector<std::uint8_t> bytes(byteCount);
    std::size_t at = 0;
    for (std::uint32_t z = 0; z < size; ++z) {
        for (std::uint32_t y = 0; y < size; ++y) {
            for (std::uint32_t x = 0; x < size; ++x) {
                // The last texel lies at 63/64, not at 1, because position 1 is texel 0 of the
                // next repeat.
                const float px = static_cast<float>(x) / 64.0f;
                const float py = static_cast<float>(y) / 64.0f;
                const float pz = static_cast<float>(z) / 64.0f;
                // The weights add up to 1, and each octave's frequency equals its period; changing
                // one without the other would open a seam.
                const float billow = 0.57f * latticeNoise(4 * px, 4 * py, 4 * pz, 4) +
                                     0.29f * latticeNoise(8 * px, 8 * py, 8 * pz, 8) +
                                     0.14f * latticeNoise(16 * px, 16 * py, 16 * pz, 16);
                // The offsets are whole lattice cells, so this octave still tiles, yet it differs
                // from the billow octave of the same frequency.
                const float erosion = 0.66f * latticeNoise(16 * px + 3, 16 * py + 5, 16 * pz + 9, 16) +
                                      0.34f * latticeNoise(32 * px, 32 * py, 32 * pz, 32);
                bytes[at++] = toByte(billow);
                bytes[at++] = toByte(erosion);
            }
        }
    }
    return bytes;
}

std::shared_ptr<kit::Texture> makeNoise(kit::Device& device)
{
    const std::vector<std::uint8_t> bytes = noiseBytes();
    kit::TextureDescriptor descriptor;
    descriptor.type = kit::TextureDescriptor::Type::type3D;
    descriptor.pixelFormat = kit::PixelFormat::rg8Unorm;
    descriptor.width = descriptor.height = descriptor.depth = size;
    descriptor.mipmapLevelCount = 1;
    descriptor.storageMode = kit::TextureDescriptor::StorageMode::shared;
    descriptor.usage = kit::TextureDescriptor::shaderRead;
    auto texture = device.makeTexture(descriptor);
    if (!texture) {
        return nullptr;
    }
    // A row is 64 texels of 2 bytes, or 128 bytes, and a slice is 64 rows, or 8192 bytes. Both
    // must change with the size or the format.
    texture->replaceRegion({0, 0, 0, size, size, size}, 0, 0, bytes.data(), 128, 8192);
    texture->setLabel("Original periodic cloud billow and erosion density");
    return texture;
}

} // namespace velmora::DazirCloudField
