#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace kit {

// A failed file operation: what was tried, on which path, and the errno the system gave.
class FileError : public std::runtime_error {
  public:
    FileError(std::string operation, std::filesystem::path path, int code);

    const std::string& operation() const noexcept { return operation_; }
    const std::filesystem::path& path() const noexcept { return path_; }
    int code() const noexcept { return code_; }
    // The system's text for the errno ("No such file or directory").
    std::string reason() const;

  private:
    std::string operation_;
    std::filesystem::path path_;
    int code_;
};

} // namespace kit
