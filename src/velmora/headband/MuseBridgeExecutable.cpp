/*
 * Finds the bridge file and decides whether it may be run. configuredPath picks the path as text,
 * expandingHome resolves a leading home sign, and problem examines the file on disk; isUsable
 * chains the last two. Nothing is cached here, so each check reflects the file at that moment.
 */
#include "velmora/headband/MuseBridgeExecutable.hpp"

#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

std::filesystem::path MuseBridgeExecutable::expandingHome(std::string_view path,
                                                          const kit::Environment& environment)
{
    if (path == "~") {
        return environment.home();
    }
    // With home /home/a, "~/bin/x" becomes /home/a/bin/x. Both characters are cut because joining
    // an absolute path would discard the home. "~name/x" stays unexpanded and later fails the
    // absolute-path test.
    if (path.starts_with("~/")) {
        return environment.home() / std::filesystem::path(path.substr(2));
    }
    return std::filesystem::path(path);
}

std::string MuseBridgeExecutable::configuredPath(const kit::Environment& environment,
                                                 const kit::Defaults& defaults)
{
    if (auto value = environment.value(environmentVariable)) {
        return *value;
    }
    if (auto stored = defaults.stringValue(preferenceKey)) {
        return *stored;
    }
    return (environment.dataHome() / "Velmora" / "RuriRiride" / "RuriRiride").string();
}

bool MuseBridgeExecutable::isUsable(std::string_view path, const kit::Environment& environment)
{
    return !problem(expandingHome(path, environment));
}

std::optional<std::string> MuseBridgeExecutable::problem(const std::filesystem::path& path)
{
    if (path.empty() || !path.is_absolute()) {
        return "采集桥路径不是绝对路径：" + path.string();
    }
    struct stat status {};
    // stat follows symbolic links, so the type and mode tested below belong to the target.
    if (::stat(path.c_str(), &status) != 0) {
        return "找不到采集桥：" + path.string();
    }
    if (!S_ISREG(status.st_mode) || ::access(path.c_str(), X_OK) != 0) {
        return "采集桥不是可执行文件：" + path.string();
    }
    // Mode 0755 passes; 0775 leaves the group write bit set and is refused.
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return "采集桥可被他人改写，拒绝启动：" + path.string();
    }
    return std::nullopt;
}

} // namespace velmora
