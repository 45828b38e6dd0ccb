/*
 * Reads the GLSL files from a resources folder beside the running program and puts the binding
 * definitions in front of the world shader.
 */
#include "velmora/world/DazirShaders.hpp"

#include "kit/gpu/BindingTable.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace velmora::DazirShaders {

std::filesystem::path folder()
{
    std::error_code error;
    // The link names the running executable on Linux, so the folder does not depend on the working
    // directory unless the link cannot be read.
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    const auto base = error ? std::filesystem::current_path() : program.parent_path();
    return base / "resources" / "shaders";
}

std::string piece(const std::string& fileName)
{
    const auto path = folder() / fileName;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("Shader piece missing: " + path.string());
    }
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

const std::string& source()
{
    // Read once per process, so later edits to the file have no effect. If the read throws, the
    // static stays unset and the next call tries again.
    static const std::string text = kit::BindingTable::glslDefinitions() + piece("world.glsl");
    return text;
}

} // namespace velmora::DazirShaders
