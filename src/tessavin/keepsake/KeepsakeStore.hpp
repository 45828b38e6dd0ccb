#pragma once

#include "tessavin/keepsake/KeepsakeIndex.hpp"

#include "kit/foundation/Date.hpp"
#include "kit/foundation/FileSystem.hpp"
#include "kit/foundation/Uuid.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessavin {

/// The keepsakes folder of a data directory: "index.json" and the model files beside it. One writer
/// (the keeper) loads and saves; every write replaces a file atomically.
class KeepsakeStore {
  public:
    struct Loaded {
        KeepsakeIndex index;
        /// Where an unusable index was set aside during this load.
        std::optional<std::filesystem::path> preservedAs;
        /// False when the index on disk must not be replaced: it could not be read (other than missing),
        /// or it could not be set aside. Nothing may be written then.
        bool writable = true;
    };

    explicit KeepsakeStore(const std::filesystem::path& dataDirectory,
                           std::shared_ptr<kit::FileSystem> fileSystem = nullptr);

    const std::filesystem::path& directory() const { return directory_; }
    std::filesystem::path indexURL() const { return directory_ / "index.json"; }
    kit::FileSystem& fileSystem() const { return *fileSystem_; }

    /// Reads the index; never throws. Only a missing file starts fresh without setting anything aside.
    Loaded load(kit::Date now) const;
    /// Writes the whole index atomically; throws the file-system or encoding error.
    void save(const KeepsakeIndex& index) const;

    /// Lower-case identifier text followed by ".glb".
    static std::string modelFileName(const kit::UUID& id);
    /// The file inside the folder; none for a name that would leave it.
    std::optional<std::filesystem::path> modelURL(std::string_view file) const;

  private:
    // Moves (else copies) the index aside under a name tagged `tag`; `why` goes to the log.
    Loaded setAside(const std::string& bytes, const std::string& tag, const std::string& why,
                    kit::Date now) const;

    std::filesystem::path directory_;
    std::shared_ptr<kit::FileSystem> fileSystem_;
};

} // namespace tessavin
