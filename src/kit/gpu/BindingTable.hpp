#pragma once

#include "kit/gpu/Function.hpp"

#include <cstdint>
#include <string>

namespace kit {

// Where a per-stage binding index lands in OpenGL. The renderer's shaders number buffers and textures per
// stage (vertex buffer 1 and fragment buffer 1 are different slots), while GL has one namespace per kind
// shared by all stages. Each stage therefore gets its own range:
//
//   kind                 vertex        fragment      kernel
//   buffer i (SSBO)      i             16 + i        32 + i        inline bytes too
//   texture i (unit)     i             16 + i        32 + i        samplers sit on the texture's unit
//   image i (kernel)     -             -             i             a kernel's texture i, for writes
//
// Indices run 0 … 15 per stage. Shaders name binding points only through the macros of `glslDefinitions()`
// (VERTEX_BUFFER(1), FRAGMENT_TEXTURE(7), KERNEL_IMAGE(0) …), so the renderer keeps its own indices.
namespace BindingTable {

inline constexpr std::uint32_t indicesPerStage = 16;

constexpr std::uint32_t stageBase(Function::Stage stage)
{
    switch (stage) {
    case Function::Stage::vertex:
        return 0;
    case Function::Stage::fragment:
        return indicesPerStage;
    case Function::Stage::kernel:
        return 2 * indicesPerStage;
    }
    return 0;
}

// GL shader-storage binding point of a stage's buffer index.
constexpr std::uint32_t bufferBinding(Function::Stage stage, std::uint32_t index)
{
    return stageBase(stage) + index;
}
// GL texture unit of a stage's texture index (the sampler set at that index binds to the same unit).
constexpr std::uint32_t textureUnit(Function::Stage stage, std::uint32_t index)
{
    return stageBase(stage) + index;
}
// GL image unit of a kernel's texture index.
constexpr std::uint32_t imageUnit(std::uint32_t index)
{
    return index;
}

// Throws GpuError for an index past the table's range, before any command records it.
void checkIndex(std::uint32_t index);

// The GLSL macros that spell the table, written with locale-independent digits.
std::string glslDefinitions();

} // namespace BindingTable
} // namespace kit
