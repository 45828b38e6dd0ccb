#pragma once

#include "tessavin/keepsake/KeepsakeSource.hpp"
#include "tessavin/keepsake/KeepsakeState.hpp"

#include "kit/foundation/Date.hpp"
#include "kit/foundation/Json.hpp"
#include "kit/foundation/Uuid.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace tessavin {

/// The keepsake a finished work round left behind; its `id` is the round's and names its model file.
/// The six optional fields stay absent until the keeper sets them.
struct KeepsakeRecord {
    kit::UUID id;
    std::string dayKey;
    kit::Date createdAt;
    std::string sentence;
    std::string lang;
    KeepsakeSource source = KeepsakeSource::tripoLibrary;
    KeepsakeState state = KeepsakeState::pending;
    std::optional<std::string> libraryID;
    std::optional<std::string> relayTaskID;
    std::optional<kit::Date> relaySubmittedAt;
    std::optional<std::string> fallbackReason;
    std::optional<std::string> modelFile;
    std::optional<kit::Date> presentedAt;
    std::int64_t ordinal = 0;

    /// Ready, or pending with a live request under way (the world shows it drifting).
    bool isShown() const;

    friend bool operator==(const KeepsakeRecord&, const KeepsakeRecord&) = default;
};

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::KeepsakeRecord> {
    static Json encode(const tessavin::KeepsakeRecord& record);
    static tessavin::KeepsakeRecord decode(const Json& value, const std::string& path);
};
