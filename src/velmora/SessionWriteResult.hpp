#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace velmora {

/// The outcome of a save or a retry.
struct SessionWriteResult {
    /// None on success; otherwise "保存未完成：" followed by the error's description.
    std::optional<std::string> error;
    /// The conflict copy a plain save wrote instead of overwriting a primary changed by someone else.
    std::optional<std::filesystem::path> conflictCopy;

    bool succeeded() const { return !error; }
    friend bool operator==(const SessionWriteResult&, const SessionWriteResult&) = default;
};

} // namespace velmora
