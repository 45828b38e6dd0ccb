#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "kit/foundation/Date.hpp"
#include "kit/foundation/Json.hpp"
#include "tessavin/headband/MuseFeatureAudit.hpp"
#include "tessavin/headband/RuriRirideEvent.hpp"

namespace tessavin {

class MuseSignalPipeline;

// One line of a raw session journal. `action` holds the pipeline action of an "action" line, the label of a
// "marker" line and the pipeline version of the header.
struct MuseJournalEntry {
    int schema = 1;
    std::string kind;
    double time = 0;
    std::optional<RuriRirideEvent> event;
    std::optional<std::string> action;
    std::optional<MuseFeatureAudit> audit;
    std::optional<std::string> origin;
    std::optional<kit::Date> createdAt;
    std::optional<std::string> digest;
    std::optional<std::int64_t> count;

    MuseJournalEntry() = default;
    MuseJournalEntry(std::string kind, double time, std::optional<RuriRirideEvent> event = std::nullopt,
                     std::optional<std::string> action = std::nullopt);

    // One compact JSON object with sorted keys, without a line feed. Throws kit::JsonEncodingError.
    std::string encodedLine() const;
    // Throws kit::JsonDecodingError for bytes that are not one entry object.
    static MuseJournalEntry decodedLine(std::string_view line);

    // Replays the entry into a pipeline: events are ingested, ticks tick, actions act; the rest does nothing.
    void apply(MuseSignalPipeline& pipeline) const;

    bool operator==(const MuseJournalEntry&) const = default;
};

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::MuseJournalEntry> {
    static Json encode(const tessavin::MuseJournalEntry& entry);
    static tessavin::MuseJournalEntry decode(const Json& value, const std::string& path);
};
