/*
 * Looks variables up either in a map fixed at construction or in the live process, and derives the
 * home and XDG base folders from them. Folder look-ups pass through nonEmpty() to value(), so a
 * fixed map steers them too, though home() still asks the user database when HOME is unusable.
 */
#include "kit/foundation/Environment.hpp"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace kit {

Environment Environment::process()
{
    return Environment();
}

Environment::Environment(Variables values) : values_(std::move(values))
{
}

std::optional<std::string> Environment::value(std::string_view name) const
{
    if (values_) {
        auto found = values_->find(name);
        if (found == values_->end()) {
            return std::nullopt;
        }
        return found->second;
    }
    // The view need not end in a null byte, so getenv gets a terminated copy.
    const char* raw = std::getenv(std::string(name).c_str());
    if (raw == nullptr) {
        return std::nullopt;
    }
    return std::string(raw);
}

std::optional<std::string> Environment::nonEmpty(std::string_view name) const
{
    auto found = value(name);
    if (!found || found->empty()) {
        return std::nullopt;
    }
    return found;
}

std::filesystem::path Environment::home() const
{
    if (auto home = nonEmpty("HOME"); home && std::filesystem::path(*home).is_absolute()) {
        return *home;
    }
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no limit to report; 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    // getpwuid_r returns 0 with a null result when the user has no entry, so both are checked.
    // pw_dir points into buffer; the returned path copies it before buffer is destroyed.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
        result->pw_dir != nullptr && result->pw_dir[0] == '/') {
        return result->pw_dir;
    }
    return "/";
}

std::filesystem::path Environment::xdg(std::string_view variable, std::string_view fallback) const
{
    // The base-directory rules: a relative path in the variable is invalid and is ignored.
    if (auto folder = nonEmpty(variable); folder && std::filesystem::path(*folder).is_absolute()) {
        return *folder;
    }
    return home() / fallback;
}

std::filesystem::path Environment::configHome() const
{
    return xdg("XDG_CONFIG_HOME", ".config");
}
std::filesystem::path Environment::dataHome() const
{
    return xdg("XDG_DATA_HOME", ".local/share");
}
std::filesystem::path Environment::cacheHome() const
{
    return xdg("XDG_CACHE_HOME", ".cache");
}
std::filesystem::path Environment::stateHome() const
{
    return xdg("XDG_STATE_HOME", ".local/state");
}

} // namespace kit
