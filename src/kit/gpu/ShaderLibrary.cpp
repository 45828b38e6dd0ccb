/*
 * Finds the entry points in a GLSL source and builds the header that selects one of them for
 * compilation. Both sides take the macro prefix from `prefix`, so the name the scan recognises is
 * the name the header defines. The scan reads text line by line and does not run the preprocessor,
 * so a marker inside a block comment or a disabled block still counts.
 */
#include "kit/gpu/ShaderLibrary.hpp"

#include "kit/gpu/GpuError.hpp"

#include <set>
#include <sstream>

namespace kit {

namespace {
bool identifierCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

const char* prefix(Function::Stage stage)
{
    switch (stage) {
    case Function::Stage::vertex:
        return "VERTEX_";
    case Function::Stage::fragment:
        return "FRAGMENT_";
    case Function::Stage::kernel:
        return "KERNEL_";
    }
    return "";
}

const char* stageMacro(Function::Stage stage)
{
    switch (stage) {
    case Function::Stage::vertex:
        return "STAGE_VERTEX";
    case Function::Stage::fragment:
        return "STAGE_FRAGMENT";
    case Function::Stage::kernel:
        return "STAGE_KERNEL";
    }
    return "";
}
} // namespace

std::vector<Function> ShaderLibrary::entryPoints(const std::string& source)
{
    std::vector<Function> found;
    std::set<std::string> names;
    std::istringstream lines(source);
    std::string line;
    const Function::Stage stages[] = {Function::Stage::vertex, Function::Stage::fragment,
                                      Function::Stage::kernel};
    while (std::getline(lines, line)) {
        std::size_t at = line.find_first_not_of(" \t");
        // Only `#ifdef` followed by a space matches; `# ifdef` and `#if defined(...)` are passed
        // over.
        if (at == std::string::npos || line.compare(at, 7, "#ifdef ") != 0) {
            continue;
        }
        at = line.find_first_not_of(" \t", at + 7);
        if (at == std::string::npos) {
            continue;
        }
        for (Function::Stage stage : stages) {
            const std::string marker = prefix(stage);
            if (line.compare(at, marker.size(), marker) != 0) {
                continue;
            }
            std::size_t begin = at + marker.size();
            std::size_t end = begin;
            while (end < line.size() && identifierCharacter(line[end])) {
                ++end;
            }
            // A bare prefix such as `VERTEX_` names nothing and is skipped.
            if (end == begin) {
                break;
            }
            std::string name = line.substr(begin, end - begin);
            // Names are unique across stages, as `function` looks them up by name alone:
            // `VERTEX_sky` with `FRAGMENT_sky` throws.
            if (!names.insert(name).second) {
                throw GpuError("Shader entry point " + name + " is declared twice");
            }
            found.push_back({name, stage});
            break;
        }
    }
    return found;
}

std::string ShaderLibrary::compilationHeader(const Function& function)
{
    return std::string("#version 450 core\n#define ") + prefix(function.stage) + function.name +
           " 1\n#define " + stageMacro(function.stage) + " 1\n#line 1 0\n";
}

} // namespace kit
