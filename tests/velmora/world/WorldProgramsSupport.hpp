#pragma once

#include "../HeadlessGpu.hpp"

#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/ShaderLibrary.hpp"
#include "kit/gpu/Texture.hpp"
#include "velmora/world/planet/DazirShaderLibrary.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// A kernel appended to the world's source that runs the shared shader functions on the GPU, so tests read
// their results back. Buffer 0 takes the results, buffer 2 the cases, buffer 3 world vertices; buffer 1 is
// the frame block, buffer 5 the cloud cells, texture 6 the cloud noise and texture 7 a screen-sized depth
// target.
inline const char* worldProbeKernel = R"(
#ifdef KERNEL_worldProbe
layout(local_size_x = 1) in;
layout(std430, binding = KERNEL_BUFFER(0)) buffer ProbeResults { vec4 results[]; };
layout(std430, binding = KERNEL_BUFFER(2)) readonly buffer ProbeCases { vec4 cases[]; };
layout(std430, binding = KERNEL_BUFFER(3)) readonly buffer ProbeVertices { WorldVertex probeVertices[]; };
layout(binding = KERNEL_TEXTURE(7)) uniform sampler2D probeDepth;
void main() {
    uint i = gl_GlobalInvocationID.x;
    vec4 c = cases[i];
    int kind = int(c.w);
    if (kind == 0) {        // xyz a unit point, the time in the next case's x
        WaveSample w = waves(c.xyz, cases[i + 1u].x, 0.0, 0.0, 3);
        results[i] = vec4(w.gradient, w.height);
    } else if (kind == 1) { // ray from (0, 0, 3) along xyz against the unit sphere
        results[i] = vec4(raySphere(vec3(0.0, 0.0, 3.0), c.xyz, 1.0), 0.0, 0.0);
    } else if (kind == 2) { // dolphin breach at time x, phase y
        results[i] = vec4(dolphinBreach(c.x, c.y), 0.0, 0.0);
    } else if (kind == 3) { // the animated place of probe vertex x
        results[i] = vec4(animatedPosition(probeVertices[int(c.x)]), 0.0);
    } else if (kind == 4) { // shelf distance at the unit point xyz
        results[i] = vec4(shelfDistance(c.xyz), 0.0, 0.0, 0.0);
    } else if (kind == 5) { // the air from the camera along xyz, up to the next case's x
        AirSample air = atmosphere(u.camera.xyz, normalize(c.xyz), cases[i + 1u].x);
        results[i] = vec4(air.light, air.transmittance);
    } else if (kind == 6) { // sunlight through the cells at the world point xyz
        results[i] = vec4(cloudShadow(c.xyz), 0.0, 0.0, 0.0);
    } else if (kind == 8) { // display encoding of the linear value x: tone mapped, then sRGB
        results[i] = vec4(aces(vec3(c.x)).x, linearToSRGB(vec3(c.x)).x, 0.0, 0.0);
    } else if (kind == 7) { // a cell's density at the cloud-coordinate point xyz
        results[i] = vec4(cloudDensityAt(c.xyz, cloudCells[0]), 0.0, 0.0, 0.0);
    } else if (kind == 9) { // the world point the depth target holds at image uv xy, as the passes read it
        results[i] = vec4(screenWorld(probeDepth, c.xy), 0.0);
    } else if (kind == 10) { // clip-space xy as image uv, and the full-screen corner xy as image uv
        results[i] = vec4(screenUV(c.xy), fullScreenUV(c.xy));
    }
}
#endif
)";

inline std::string worldProgramsSource()
{
    return velmora::DazirShaderLibrary::assembledSource() + worldProbeKernel;
}

// The whole world source compiled once per test program, with the probe kernel.
inline std::shared_ptr<kit::ShaderLibrary> worldLibrary()
{
    static std::shared_ptr<kit::ShaderLibrary> library = headlessDevice()->makeLibrary(worldProgramsSource());
    return library;
}

// Commits `buffer`, waits for it, and reads back an RGBA16F target as floats (rows top to bottom).
inline std::vector<float> finishAndReadHalfTexels(kit::CommandBuffer& buffer, kit::Texture& target,
                                                  std::uint32_t width, std::uint32_t height)
{
    buffer.commit();
    buffer.waitUntilCompleted();
    EXPECT_EQ(buffer.status(), kit::CommandBuffer::Status::completed) << buffer.error();
    std::vector<std::uint16_t> halves(std::size_t{width} * height * 4);
    target.getBytes(halves.data(), std::size_t{width} * 8, 0, {0, 0, 0, width, height, 1}, 0, 0);
    std::vector<float> texels(halves.size());
    for (std::size_t i = 0; i < halves.size(); ++i) {
        texels[i] = halfToFloat(halves[i]);
    }
    return texels;
}

} // namespace testing_support
