#pragma once

// Records a synthetic headband session into a raw journal the way the live model does: the device information
// and the context first, then one batch per tick holding the events handed to the pipeline since the last
// tick and the tick line with the live audit. Also small helpers to write, seal and read journal files by
// hand.

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "HeadbandSynthetic.hpp"
#include "kit/foundation/Sha256.hpp"
#include "tessavin/headband/MuseFeatureAudit.hpp"
#include "tessavin/headband/MuseJournalReader.hpp"
#include "tessavin/headband/MuseJournalWriter.hpp"

namespace journal_test {

using tessavin::MuseJournalEntry;

const kit::Date createdAt{790'000'000.5};

class RecordedSession {
  public:
    explicit RecordedSession(const std::filesystem::path& url,
                             std::uint64_t maximumBytes = tessavin::MuseJournalWriter::defaultMaximumBytes)
        : session("Muse S Athena", "1031"), writer(std::make_unique<tessavin::MuseJournalWriter>(
                                                url, session.now, "live", maximumBytes, createdAt))
    {
        writer->append(
            {MuseJournalEntry("event", session.now, synthetic::deviceInfo(session.model, session.preset))});
        writer->append({MuseJournalEntry("action", session.now, std::nullopt, "eyesOpenWork")});
        session.sendPulse = true;
        session.onIngest = [this](const tessavin::RuriRirideEvent& event, double time) {
            batch.emplace_back("event", time, event);
        };
        session.beforeTick = [](synthetic::Session& s) {
            s.ingest(synthetic::quality("isGood", s.now, {1.0, 1.0, 1.0, 1.0}));
            s.ingest(synthetic::quality("hsiPrecision", s.now, {1.0, 1.0, 1.0, 1.0}));
        };
        session.afterTick = [this](synthetic::Session& s) {
            MuseJournalEntry tick("tick", s.now);
            tick.audit = tessavin::MuseFeatureAudit::of(s.pipeline, s.now);
            batch.push_back(std::move(tick));
            ++ticks;
            if (!writer->append(std::move(batch)))
                ++refused;
            batch.clear();
            // The synthetic session runs far faster than real time; waiting for the queue now and then keeps
            // it within the writer's overload limits, as the live half-second tick does.
            if (ticks % 4 == 0)
                writer->byteCount();
        };
    }

    // A pipeline action, applied live and journalled after the events the pipeline already took.
    void action(const std::string& name)
    {
        MuseJournalEntry entry("action", session.now, std::nullopt, name);
        entry.apply(session.pipeline);
        appendWithPending(std::move(entry));
    }
    void marker(const std::string& label) { appendWithPending({"marker", session.now, std::nullopt, label}); }
    void finish() { writer->finish(session.now); }

    synthetic::Session session;
    std::unique_ptr<tessavin::MuseJournalWriter> writer;

    void appendWithPending(MuseJournalEntry entry)
    {
        batch.push_back(std::move(entry));
        writer->append(std::move(batch));
        batch.clear();
    }

    std::vector<MuseJournalEntry> batch;
    int ticks = 0;
    int refused = 0;
};

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::vector<std::string> splitLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t feed; (feed = bytes.find('\n', start)) != std::string::npos; start = feed + 1)
        lines.push_back(bytes.substr(start, feed - start));
    return lines;
}

inline MuseJournalEntry header(std::string origin = "live", std::string pipeline = "muse-pipeline-1.5.0",
                               double time = 10)
{
    MuseJournalEntry entry("header", time, std::nullopt, std::move(pipeline));
    entry.origin = std::move(origin);
    entry.createdAt = createdAt;
    return entry;
}

// The lines, each with its line feed, followed by an end line that seals them.
inline std::string sealed(const std::vector<std::string>& lines, double endTime)
{
    std::string bytes;
    for (const auto& line : lines)
        bytes += line + "\n";
    MuseJournalEntry end("end", endTime);
    end.digest = kit::Sha256::hexDigest(bytes);
    end.count = static_cast<std::int64_t>(lines.size());
    return bytes + end.encodedLine() + "\n";
}

// Every entry the reader returns, or the message of the error that stopped it.
struct ReadResult {
    std::vector<MuseJournalEntry> entries;
    std::string error;
    bool complete = false;
    bool partialTail = false;
};

inline ReadResult readAll(const std::filesystem::path& path)
{
    ReadResult result;
    try {
        tessavin::MuseJournalReader reader(path);
        while (auto entry = reader.next())
            result.entries.push_back(std::move(*entry));
        result.complete = reader.complete();
        result.partialTail = reader.recoveredPartialTail();
    } catch (const std::exception& error) {
        result.error = error.what();
    }
    return result;
}

} // namespace journal_test
