#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/foundation/FileSystem.hpp"
#include "kit/foundation/Uuid.hpp"
#include "tessavin/headband/EyeClosureInterval.hpp"

namespace tessavin {

// Reads and writes the eyes-closed interval log ("eye-observations.json") without ever destroying a file it
// cannot read: each save keeps the previous readable version as "<name>.backup.json", and a load that falls
// back to the backup first keeps the unreadable file as "<name>.unreadable-<UUID>.json". Synchronous, on the
// caller's thread. Every failure throws (kit::FileError, kit::JsonDecodingError, kit::CorruptFileError).
class EyeObservationStore {
  public:
    EyeObservationStore(
        std::filesystem::path url, kit::FileSystem& files,
        std::function<kit::UUID()> makeID = [] { return kit::UUID::random(); });

    const std::filesystem::path& url() const { return url_; }
    std::filesystem::path backupURL() const;

    std::vector<EyeClosureInterval> load() const;
    void save(const std::vector<EyeClosureInterval>& intervals) const;

  private:
    std::vector<EyeClosureInterval> decode(std::string_view bytes) const;
    std::filesystem::path companion(std::string_view extension) const;

    std::filesystem::path url_;
    kit::FileSystem* files_;
    std::function<kit::UUID()> makeID_;
};

} // namespace tessavin
