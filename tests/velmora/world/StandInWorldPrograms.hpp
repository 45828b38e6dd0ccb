#pragma once

#include "kit/gpu/BindingTable.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/ShaderLibrary.hpp"

#include <memory>
#include <string>

namespace testing_support {

// Stand-ins for the world's programs: every entry point the shared GPU set builds pipelines from, with the
// real names, stages, outputs and bindings (frame block at buffer 1, the catalog's vertices at 0 and its
// per-draw record at 2, the volcano's timing at 2 and trajectories or plume at 3). Their bodies are trivial:
// the tests prove the registry, the build order and the encoded draws, not the shading.
inline std::string standInWorldSource()
{
    const std::string frame = R"(
layout(std430, binding = VERTEX_BUFFER(1)) readonly buffer Frame { mat4 viewProjection; mat4 model; vec4 lanes[28]; };
)";
    const auto vertex = [&](const std::string& name, const std::string& extra) {
        return "#ifdef VERTEX_" + name + "\n" + frame + extra +
               "void main() { gl_Position = viewProjection * model * vec4(float(gl_VertexID & 1), "
               "float(gl_VertexID >> 1), 0.0, 1.0); }\n#endif\n";
    };
    const auto fragment = [](const std::string& name, int outputs) {
        std::string text = "#ifdef FRAGMENT_" + name + "\n";
        for (int i = 0; i < outputs; ++i) {
            text += "layout(location = " + std::to_string(i) + ") out vec4 out" + std::to_string(i) + ";\n";
        }
        text += "void main() {";
        for (int i = 0; i < outputs; ++i) {
            text += " out" + std::to_string(i) + " = vec4(1.0);";
        }
        return text + " }\n#endif\n";
    };
    const std::string catalogInputs = R"(
layout(std430, binding = VERTEX_BUFFER(0)) readonly buffer CatalogVertices { vec4 catalogLanes[]; };
layout(std430, binding = VERTEX_BUFFER(2)) readonly buffer CatalogInstance { mat4 instanceModel; vec4 motion; };
)";
    const std::string volcanoInputs = R"(
layout(std430, binding = VERTEX_BUFFER(2)) readonly buffer VolcanoTiming { vec4 event; };
)";
    std::string source = kit::BindingTable::glslDefinitions();
    for (const char* name :
         {"catalogVertex", "catalogShadowVertex", "echoFloatVertex", "echoFloatShadowVertex",
          "echoRopeVertex", "keepsakeVertex", "keepsakeShadowVertex", "keepsakeLightVertex"}) {
        source += vertex(name, catalogInputs);
    }
    for (const char* name : {"dazirSkyVertex", "dazirLightningVertex", "dazirRainVertex", "dazirWorldVertex",
                             "dazirShadowVertex", "dazirAuroraVertex"}) {
        source += vertex(name, "");
    }
    for (const char* name : {"volcanoVertex", "volcanoSmokeVertex"}) {
        source += vertex(name, volcanoInputs);
    }
    for (const char* name :
         {"catalogFragment", "catalogStudioFragment", "echoBeadFragment", "echoRopeFragment",
          "dazirLightningFragment", "dazirRainFragment", "dazirSkyFragment", "dazirWorldFragment",
          "volcanoFragment", "volcanoSmokeFragment", "keepsakeFragment", "keepsakeLightFragment"}) {
        source += fragment(name, 2);
    }
    for (const char* name :
         {"catalogUnderwaterFragment", "dazirCloudFragment", "dazirCompositeFragment",
          "dazirCompositeSingleSampleFragment", "dazirAuroraFragment", "dazirUnderwaterFragment"}) {
        source += fragment(name, 1);
    }
    source += "#ifdef KERNEL_dazirResolveSurface\nlayout(local_size_x = 8, local_size_y = 8) in;\n"
              "void main() {}\n#endif\n";
    return source;
}

// Compiled once per test program on the device's thread.
inline std::shared_ptr<kit::ShaderLibrary> standInLibrary(kit::Device& device)
{
    static std::shared_ptr<kit::ShaderLibrary> library = device.makeLibrary(standInWorldSource());
    return library;
}

} // namespace testing_support
