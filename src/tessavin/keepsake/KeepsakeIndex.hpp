#pragma once

#include "tessavin/keepsake/KeepsakeRecord.hpp"

#include "kit/foundation/Date.hpp"
#include "kit/foundation/Json.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessavin {

/// The content of the keepsake index file: every keepsake of a data directory, in creation order.
struct KeepsakeIndex {
    static constexpr std::int64_t currentSchemaVersion = 1;
    /// The platform's "distant future": the start of an index that admits no round at all (what a
    /// keeper that may not write works with when it has no index to read).
    static constexpr kit::Date distantFuture{63113904000.0};

    std::int64_t schemaVersion = currentSchemaVersion;
    /// Rounds finished before this moment never become keepsakes.
    kit::Date startedAt;
    std::vector<KeepsakeRecord> records;

    KeepsakeIndex() = default;
    KeepsakeIndex(kit::Date startedAt, std::vector<KeepsakeRecord> records);

    /// The first record with the identifier.
    std::optional<KeepsakeRecord> record(const kit::UUID& id) const;
    /// The same, for changing it in place; nullptr when none.
    KeepsakeRecord* find(const kit::UUID& id);

    /// Pretty-printed JSON with sorted keys, as the file holds it.
    std::string encoded() const;
    /// Throws kit::JsonDecodingError when the bytes are not an index of any shape we can read.
    static KeepsakeIndex decode(std::string_view bytes);

    friend bool operator==(const KeepsakeIndex&, const KeepsakeIndex&) = default;
};

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::KeepsakeIndex> {
    static Json encode(const tessavin::KeepsakeIndex& index);
    static tessavin::KeepsakeIndex decode(const Json& value, const std::string& path);
};
