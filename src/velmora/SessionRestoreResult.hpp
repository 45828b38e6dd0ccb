#pragma once

#include "tessavin/records/SessionSnapshot.hpp"

#include <optional>
#include <string>

namespace velmora {

/// The outcome of a reload or a restore.
struct SessionRestoreResult {
    /// The record now on disk (a fresh document when there is none); none on failure.
    std::optional<tessavin::SessionSnapshot> snapshot;
    /// The store's recovery notices after the operation, joined with line feeds.
    std::optional<std::string> notice;
    /// None on success; otherwise "载入未完成：" or "恢复未完成：" followed by the description.
    std::optional<std::string> error;
};

} // namespace velmora
