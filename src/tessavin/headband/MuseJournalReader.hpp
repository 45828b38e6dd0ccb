#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "kit/foundation/Sha256.hpp"
#include "tessavin/headband/MuseJournalEntry.hpp"

namespace tessavin {

// Reads a raw session journal line by line in 64 KiB pieces, checking every line and the closing digest as it
// goes, so a journal of any size is read in one pass without being held in memory. A file cut after any line,
// or inside its last one, reads as incomplete without an error; anything else it cannot accept throws
// MuseJournalError (or the decoder's kit::JsonDecodingError, or kit::FileError) and never crashes.
class MuseJournalReader {
  public:
    // Opens without blocking and accepts only a regular file, so a FIFO or a device picked by mistake cannot
    // hang the reading task; then reads and checks the header.
    explicit MuseJournalReader(const std::filesystem::path& url);
    MuseJournalReader(const MuseJournalReader&) = delete;
    MuseJournalReader& operator=(const MuseJournalReader&) = delete;
    ~MuseJournalReader();

    // The next entry after the header; none at the end of the file (and on every later call). The end line
    // itself is checked, never returned.
    std::optional<MuseJournalEntry> next();

    const MuseJournalEntry& header() const { return header_; }
    bool complete() const { return complete_; }
    bool recoveredPartialTail() const { return recoveredPartialTail_; }
    std::optional<double> endedAt() const { return endedAt_; }

  private:
    std::optional<std::string> readLine();
    std::optional<MuseJournalEntry> readEntry();
    void checkEntry(const MuseJournalEntry& entry) const;
    void closeFile();

    std::filesystem::path url_;
    int handle_ = -1;
    std::string buffer_;
    std::size_t bufferStart_ = 0;
    bool eof_ = false;
    kit::Sha256 hasher_;
    std::int64_t count_ = 0;
    std::optional<double> previousTime_;
    bool ended_ = false;
    MuseJournalEntry header_;
    bool complete_ = false;
    bool recoveredPartialTail_ = false;
    std::optional<double> endedAt_;
};

} // namespace tessavin
