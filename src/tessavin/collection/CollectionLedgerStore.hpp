#pragma once

#include "kit/foundation/Date.hpp"
#include "kit/foundation/FileSystem.hpp"
#include "tessavin/collection/CollectionLedger.hpp"

#include <filesystem>
#include <memory>
#include <optional>

namespace tessavin {

/// Reads and writes the ledger as "collection/ledger.json" in the data folder.
class CollectionLedgerStore {
  public:
    /// What loading found.
    struct Loaded {
        enum class Kind {
            ledger, ///< the file was read
            absent, ///< no file, or a damaged one safely copied aside: a new ledger may replace it
            future, ///< a newer schema (or, as safely, bytes we could not read or keep): never write this run
        };
        Kind kind = Kind::absent;
        std::optional<CollectionLedger> ledger;

        static Loaded read(CollectionLedger value) { return {Kind::ledger, std::move(value)}; }
        static Loaded none() { return {Kind::absent, std::nullopt}; }
        static Loaded keepOff() { return {Kind::future, std::nullopt}; }
        friend bool operator==(const Loaded&, const Loaded&) = default;
    };

    CollectionLedgerStore(const std::filesystem::path& dataDirectory,
                          std::shared_ptr<kit::FileSystem> fileSystem);

    const std::filesystem::path& url() const { return url_; }

    /// Never throws. Only a missing file is `absent`; a file that cannot be read (permissions, I/O) is
    /// `future` for this run, so the next save cannot wipe what it holds. A damaged file is copied aside
    /// ("ledger.unreadable-<unix seconds>.json", or with "-2", "-3" … when that name holds other bytes)
    /// and is `absent` only once its bytes are safe in a copy.
    Loaded load(kit::Date now) const;
    /// Creates the folder and replaces the file atomically; throws kit::FileError.
    void save(const CollectionLedger& ledger) const;

  private:
    bool keepAside(const std::string& bytes, const std::string& damage, kit::Date now) const;

    std::filesystem::path url_;
    std::shared_ptr<kit::FileSystem> fileSystem_;
};

} // namespace tessavin
