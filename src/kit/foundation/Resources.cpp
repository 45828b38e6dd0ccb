/*
 * Finds the files that ship with the program by trying a list of root folders in order. locate
 * recognises the resource folder by its marker file, defaultRoots puts the override from the
 * environment in front of it, and find joins a relative name to each root in turn; url and
 * readText both go through find. One process-wide instance sits behind a mutex: useEnvironment
 * replaces it, and main builds it on first use when none has been named.
 */
#include "kit/foundation/Resources.hpp"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

namespace kit {

namespace fs = std::filesystem;

Resources::Resources(std::vector<fs::path> roots) : roots_(std::move(roots))
{
}

namespace {

bool holdsResources(const fs::path& folder)
{
    // With the error_code overload a missing or unreadable folder counts as "no" instead of
    // throwing, so the search goes on to the next candidate.
    std::error_code error;
    return fs::is_regular_file(folder / Resources::markerFile, error);
}

std::vector<fs::path> besideExecutable(const fs::path& executableFolder)
{
    // The order matters: a generated file hides one of the same name in resources.
    return {executableFolder / "generated-resources", executableFolder / "resources"};
}

} // namespace

std::optional<Resources::Location> Resources::locate(const Environment& environment,
                                                     const fs::path& executableFolder)
{
    if (!executableFolder.empty()) {
        if (holdsResources(executableFolder / "resources")) {
            return Location{executableFolder / "resources", besideExecutable(executableFolder)};
        }
        // An executable in /opt/app/bin gives /opt/app/share/sorelle.
        const fs::path installed = (executableFolder.parent_path() / "share" / "sorelle").lexically_normal();
        if (holdsResources(installed)) {
            return Location{installed, {installed}};
        }
    }
    // The XDG base directory rules: an unset or empty list means these two; relative entries are ignored.
    const std::string dataDirs =
        environment.nonEmpty("XDG_DATA_DIRS").value_or("/usr/local/share:/usr/share");
    std::size_t start = 0;
    // The bound is <= because the last entry ends at size() and moves start to size() + 1. For
    // "/a:/b" start goes 0, 3, 6 and the loop stops at 6; a trailing colon only yields an empty
    // entry, which is not absolute and is skipped.
    while (start <= dataDirs.size()) {
        const std::size_t end = std::min(dataDirs.find(':', start), dataDirs.size());
        const fs::path entry(dataDirs.substr(start, end - start));
        start = end + 1;
        if (entry.is_absolute() && holdsResources(entry / "sorelle")) {
            return Location{entry / "sorelle", {entry / "sorelle"}};
        }
    }
    return std::nullopt;
}

std::vector<fs::path> Resources::defaultRoots(const Environment& environment,
                                              const fs::path& executableFolder)
{
    std::vector<fs::path> roots;
    if (auto override = environment.nonEmpty("VELMORA_RESOURCE_PATH")) {
        roots.emplace_back(*override);
    }
    // These roots follow the override, so a file the override folder lacks is still found in its
    // usual place.
    if (auto found = locate(environment, executableFolder)) {
        roots.insert(roots.end(), found->roots.begin(), found->roots.end());
    } else if (!executableFolder.empty()) {
        const auto beside = besideExecutable(executableFolder);
        roots.insert(roots.end(), beside.begin(), beside.end());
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

namespace {

struct MainResources {
    std::mutex lock;
    // Never freed: a reference `main` handed out stays valid after the program names others.
    const Resources* named = nullptr;
};

MainResources& mainResources()
{
    static MainResources resources;
    return resources;
}

} // namespace

void Resources::useEnvironment(const Environment& environment)
{
    // Built before the lock is taken, so callers of main do not wait for the file system checks.
    const auto* made = new Resources(defaultRoots(environment, executableFolder()));
    auto& resources = mainResources();
    std::lock_guard hold(resources.lock);
    resources.named = made;
}

const Resources& Resources::main()
{
    auto& resources = mainResources();
    std::lock_guard hold(resources.lock);
    // Tested under the lock, so two threads making the first call share one instance.
    if (!resources.named) {
        resources.named =
            new Resources(defaultRoots(Environment(Environment::Variables{}), executableFolder()));
    }
    return *resources.named;
}

std::optional<fs::path> Resources::find(std::string_view fileName) const
{
    fs::path relative(fileName);
    if (fileName.empty() || relative.is_absolute()) {
        return std::nullopt;
    }
    // The name is compared part by part: "a/../b" is refused because it could climb out of a root,
    // while "a..b" is an ordinary name and passes.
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
