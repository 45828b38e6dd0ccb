#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// The process environment, or a fixed map in its place for tests.
class Environment {
  public:
    using Variables = std::map<std::string, std::string, std::less<>>;

    // Reads the live process environment at every look-up.
    static Environment process();
    // A fixed set of variables; nothing else is visible.
    explicit Environment(Variables values);

    std::optional<std::string> value(std::string_view name) const;
    // The value when it is set and not empty.
    std::optional<std::string> nonEmpty(std::string_view name) const;

    // $HOME when set and absolute, else the account's home folder from the user database, else "/".
    std::filesystem::path home() const;
    // The XDG base folders: the variable when it holds an absolute path, else the default below home.
    std::filesystem::path configHome() const; // $XDG_CONFIG_HOME, ~/.config
    std::filesystem::path dataHome() const;   // $XDG_DATA_HOME, ~/.local/share
    std::filesystem::path cacheHome() const;  // $XDG_CACHE_HOME, ~/.cache
    std::filesystem::path stateHome() const;  // $XDG_STATE_HOME, ~/.local/state

  private:
    Environment() = default;
    std::filesystem::path xdg(std::string_view variable, std::string_view fallback) const;

    std::optional<Variables> values_; // none: the live process
};

} // namespace kit
