#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace kit {

// A file was read but its content does not pass its reader's own checks: the file is corrupt, not
// missing or unreadable. `what()` is the English log text; `description()` the Chinese text shown to the
// user.
class CorruptFileError : public std::runtime_error {
  public:
    explicit CorruptFileError(std::filesystem::path path);

    const std::filesystem::path& path() const noexcept { return path_; }
    std::string description() const;

  private:
    std::filesystem::path path_;
};

} // namespace kit
