#pragma once

#include "kit/gpu/Function.hpp"

#include <optional>
#include <string>
#include <vector>

namespace kit {

// A compiled set of entry points. GLSL has one `main` per shader, so a library's source marks each entry
// point with a block that only its own compilation sees:
//
//     #ifdef KERNEL_bakeSomething      (or VERTEX_name, FRAGMENT_name)
//     layout(local_size_x = 8, local_size_y = 8) in;
//     void main() { ... }
//     #endif
//
// Each entry point is compiled from `compilationHeader` (the version line, "#define <STAGE>_<name> 1", the
// generic STAGE_VERTEX / STAGE_FRAGMENT / STAGE_KERNEL and a #line reset) followed by the
// library's source, unchanged; that header is the only text the layer adds.
class ShaderLibrary {
  public:
    // The entry points a source declares, in order of appearance; throws `GpuError` on a name given twice.
    static std::vector<Function> entryPoints(const std::string& source);
    // The text put before the source when `function` is compiled.
    static std::string compilationHeader(const Function& function);

    virtual ~ShaderLibrary() = default;
    virtual std::optional<Function> function(const std::string& name) const = 0;
    virtual std::vector<Function> functions() const = 0;
};

} // namespace kit
