#pragma once

#include "kit/foundation/Defaults.hpp"
#include "kit/foundation/FileSystem.hpp"

#include <nlohmann/json.hpp>
#include <string_view>

namespace velmora {

/// Whether a preferences suite's file, as it lies on disk, holds a value: a change the suite kept only in
/// memory would be gone at the next launch.
namespace StoredPreference {

/// Reads the suite's file through `fileSystem` (the one the suite writes with); false when it cannot be
/// read or parsed, or holds another value under the key.
bool holds(const kit::Defaults& defaults, const kit::FileSystem& fileSystem, std::string_view key,
           const nlohmann::json& value);

} // namespace StoredPreference

} // namespace velmora
