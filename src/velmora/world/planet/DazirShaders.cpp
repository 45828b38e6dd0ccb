/*
 * Reads shader pieces from the program's resources and joins them into the world's text. source()
 * calls piece() for each file in turn, so one missing file stops the whole text from being built.
 */
#include "velmora/world/planet/DazirShaders.hpp"

#include "kit/foundation/Resources.hpp"
#include "kit/gpu/BindingTable.hpp"
#include "velmora/world/planet/DazirContinentShaders.hpp"
#include "velmora/world/core/DazirUniforms.hpp"

#include <stdexcept>

namespace velmora::DazirShaders {

std::string piece(const std::string& name)
{
    const std::string fileName = "shaders/" + name + ".glsl";
    auto text = kit::Resources::main().readText(fileName);
    if (!text) {
        throw std::runtime_error("Shader piece missing: " + fileName);
    }
    return *text;
}

const std::string& source()
{
    // If a piece() call throws, the static stays uninitialised and the next call tries again.
    // Threads arriving during the build wait for it.
    static const std::string text = kit::BindingTable::glslDefinitions() + worldUniformsGlsl +
                                    piece("world") + piece("cloud-volume") + "\n" +
                                    DazirContinentShaders::source() + piece("continent") +
                                    piece("background") + piece("sea") + piece("sky") + piece("aurora") +
                                    piece("catalog") + piece("echo") + piece("keepsake") + piece("volcano");
    return text;
}

} // namespace velmora::DazirShaders
