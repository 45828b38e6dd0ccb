#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Date.hpp"
#include "kit/foundation/SerialQueue.hpp"
#include "kit/foundation/Sha256.hpp"
#include "tessavin/headband/MuseJournalEntry.hpp"

namespace tessavin {

// Writes one raw session journal. Creation makes the file exclusively (never opening an existing one) and
// writes the header on the calling thread; every later line is written in order on the serial queue
// "velmora.muse.journal", so `append` never waits for the disk. The first failure stops the journal and is
// kept as a displayable text in `error()`; lines written before it stay readable. `finish` seals the journal
// with an end line carrying the SHA-256 and the count of every line before it.
class MuseJournalWriter {
  public:
    static constexpr std::uint64_t defaultMaximumBytes = 536'870'912; // 512 MiB
    static constexpr std::size_t maximumBatchEntries = 16'384;
    static constexpr int maximumPendingBatches = 8;
    static constexpr std::size_t maximumPendingEntries = 32'768;

    // Throws MuseJournalError (bad arguments, an existing file, a refused creation) or kit::FileError.
    MuseJournalWriter(std::filesystem::path url, double time, std::string origin, std::uint64_t maximumBytes,
                      kit::Date createdAt);
    MuseJournalWriter(const MuseJournalWriter&) = delete;
    MuseJournalWriter& operator=(const MuseJournalWriter&) = delete;
    // Writes what is queued, then closes the file without an end line.
    ~MuseJournalWriter();

    // True when the batch was queued (or was empty); false when closed, failed or overloaded. Never throws.
    bool append(std::vector<MuseJournalEntry> batch);
    // Waits for the queued batches, writes the end line, flushes and closes. A second call does nothing.
    void finish(double time);

    std::optional<std::string> error() const;
    std::uint64_t byteCount();
    const std::filesystem::path& url() const { return url_; }

    // The writer's queue; a test may hold it busy to show the overload rules.
    kit::SerialQueue& queue() { return queue_; }

  private:
    void writeBatch(const std::vector<MuseJournalEntry>& batch);
    void write(const MuseJournalEntry& entry, bool digest);
    void writeBytes(std::string_view bytes);
    void flushToStorage();
    void fail(const std::string& message);
    void closeFile();

    std::filesystem::path url_;
    std::string origin_;
    std::uint64_t limit_;
    mutable std::mutex lock_;
    int pending_ = 0;
    std::size_t pendingEntries_ = 0;
    std::optional<std::string> failure_;
    bool closed_ = false;
    int handle_ = -1;
    kit::Sha256 hasher_;
    std::int64_t count_ = 0;
    std::uint64_t bytes_ = 0;
    double lastSync_ = 0;
    std::optional<double> previousTime_;
    kit::SerialQueue queue_{"velmora.muse.journal"};
};

} // namespace tessavin
