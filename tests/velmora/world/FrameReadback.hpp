#pragma once

#include "OceanImageChecks.hpp"
#include "WorldProgramsSupport.hpp"

#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/CommandQueue.hpp"
#include "velmora/world/frame/DazirRenderer.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace testing_support::ocean {

// An RGBA16F target of the ocean images' size as floats, rows as stored.
inline std::vector<float> readHalfTexels(const kit::Texture& texture)
{
    std::vector<std::uint16_t> halves(std::size_t{width} * height * 4);
    texture.getBytes(halves.data(), std::size_t{width} * 8, 0, {0, 0, 0, width, height, 1}, 0, 0);
    std::vector<float> texels(halves.size());
    std::transform(halves.begin(), halves.end(), texels.begin(), halfToFloat);
    return texels;
}

// The frame's HDR scene, resolved surface record and display image (BGRA turned to RGBA), once the GPU has
// finished everything the renderer committed.
inline OceanImage readFrame(velmora::DazirRenderer& renderer, const kit::Texture& display)
{
    auto wait = renderer.queue()->makeCommandBuffer();
    wait->commit();
    wait->waitUntilCompleted();
    OceanImage image;
    image.color = readHalfTexels(*renderer.sceneTargets().sceneColor);
    image.surface = readHalfTexels(*renderer.sceneTargets().sceneSurface);
    image.display.resize(std::size_t{width} * height * 4);
    display.getBytes(image.display.data(), std::size_t{width} * 4, 0, {0, 0, 0, width, height, 1}, 0, 0);
    for (std::size_t i = 0; i < image.display.size(); i += 4) {
        std::swap(image.display[i], image.display[i + 2]);
    }
    image.finite =
        std::all_of(image.color.begin(), image.color.end(), [](float v) { return std::isfinite(v); });
    return image;
}

} // namespace testing_support::ocean
