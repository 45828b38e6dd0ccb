#include "kit/foundation/Resources.hpp"

#include <fstream>
#include <sstream>
#include <system_error>

namespace kit {

namespace fs = std::filesystem;

Resources::Resources(std::vector<fs::path> roots) : roots_(std::move(roots))
{
}

std::vector<fs::path> Resources::defaultRoots(const Environment& environment,
                                              const fs::path& executableFolder)
{
    std::vector<fs::path> roots;
    if (auto override = environment.nonEmpty("VELMORA_RESOURCE_PATH")) {
        roots.emplace_back(*override);
    }
    if (!executableFolder.empty()) {
        roots.push_back(executableFolder / "generated-resources");
        roots.push_back(executableFolder / "resources");
    }
    return roots;
}

fs::path Resources::executableFolder()
{
    std::error_code error;
    fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        return {};
    }
    return executable.parent_path();
}

const Resources& Resources::main()
{
    static const Resources instance(defaultRoots(Environment::process(), executableFolder()));
    return instance;
}

std::optional<fs::path> Resources::find(std::string_view fileName) const
{
    fs::path relative(fileName);
    if (fileName.empty() || relative.is_absolute()) {
        return std::nullopt;
    }
    for (const auto& part : relative) {
        if (part == "..") {
            return std::nullopt;
        }
    }
    for (const auto& root : roots_) {
        std::error_code error;
        fs::path candidate = root / relative;
        if (fs::is_regular_file(candidate, error)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<fs::path> Resources::url(std::string_view name, std::string_view extension) const
{
    std::string fileName(name);
    if (!extension.empty()) {
        fileName += ".";
        fileName += extension;
    }
    return find(fileName);
}

std::optional<std::string> Resources::readText(std::string_view fileName) const
{
    auto path = find(fileName);
    if (!path) {
        return std::nullopt;
    }
    std::ifstream stream(*path, std::ios::binary);
    if (!stream) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    if (stream.bad()) {
        return std::nullopt;
    }
    return bytes.str();
}

} // namespace kit
