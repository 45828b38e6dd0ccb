/*
 * Turns the binding layout into GLSL macros, so that shaders and C++ code take their slot numbers
 * from the same functions, and rejects indices of 16 and above.
 */
#include "kit/gpu/BindingTable.hpp"

#include "kit/gpu/GlslNumber.hpp"
#include "kit/gpu/GpuError.hpp"

namespace kit::BindingTable {

void checkIndex(std::uint32_t index)
{
    if (index >= indicesPerStage) {
        throw GpuError("Binding index out of the table's range");
    }
}

std::string glslDefinitions()
{
    std::string text =
        "// Binding points of the layer's table: per-stage indices in GL's shared namespaces.\n";
    // Index 0 yields the base of each range, giving for example FRAGMENT_BUFFER(i) as (16 + (i)).
    // The inner parentheses keep an argument that is itself an expression intact.
    auto define = [&](const char* name, std::uint32_t base) {
        text += "#define ";
        text += name;
        text += "(i) (";
        text += GlslNumber::integer(base);
        text += " + (i))\n";
    };
    define("VERTEX_BUFFER", bufferBinding(Function::Stage::vertex, 0));
    define("FRAGMENT_BUFFER", bufferBinding(Function::Stage::fragment, 0));
    define("KERNEL_BUFFER", bufferBinding(Function::Stage::kernel, 0));
    define("VERTEX_TEXTURE", textureUnit(Function::Stage::vertex, 0));
    define("FRAGMENT_TEXTURE", textureUnit(Function::Stage::fragment, 0));
    define("KERNEL_TEXTURE", textureUnit(Function::Stage::kernel, 0));
    define("KERNEL_IMAGE", imageUnit(0));
    return text;
}

} // namespace kit::BindingTable
