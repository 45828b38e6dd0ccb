#pragma once

#include "support/doubles/FaultyFileSystem.hpp"

#include <atomic>

namespace kit {

// Counts each look at an entry's attributes: what a preferences suite or an index watcher makes to see
// whether a file changed. A test reads `looks` to prove a quiet program leaves the files alone.
class LookCountingFileSystem : public FaultyFileSystem {
  public:
    std::optional<FileAttributes> attributes(const std::filesystem::path& path) const override
    {
        ++looks;
        return FaultyFileSystem::attributes(path);
    }
    mutable std::atomic<int> looks{0};
};

} // namespace kit
