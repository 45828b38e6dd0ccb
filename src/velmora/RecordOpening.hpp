#pragma once

#include "tessavin/records/SessionSnapshot.hpp"

#include <memory>
#include <optional>
#include <string>

namespace velmora {

class SessionWriter;

/// What opening the record gave: a writer when this instance holds the data folder's writer lock,
/// else the record read-only.
struct RecordOpening {
    enum class Access { writable, readOnly };

    Access access = Access::readOnly;
    /// Set exactly when `access` is writable.
    std::shared_ptr<SessionWriter> writer;
    /// None when the folder holds no record at all: the caller starts a new document.
    std::optional<tessavin::SessionSnapshot> record;
    /// The store's recovery notices, joined with line feeds.
    std::optional<std::string> notice;
    /// Read-only: the primary's bytes as this load read them (none when there was no primary). The
    /// caller hands them to `SessionWriter::claim` once the lock is free, so a record the other
    /// instance changed in the meantime is never overwritten by this window's older document.
    std::optional<std::string> primaryBytes;
    /// Read-only because the lock file itself could not be opened: the user text that says so.
    std::optional<std::string> readOnlyReason;

    bool isWritable() const { return access == Access::writable; }
};

} // namespace velmora
