#pragma once

#include "tessavin/collection/CollectionEntry.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessavin {

/// The glass floats: one per finished work round.
struct CollectionFloats {
    std::int64_t count = 0;
    std::string firstDayKey;
    std::string latestDayKey;

    friend bool operator==(const CollectionFloats&, const CollectionFloats&) = default;
};

/// The built collection, compared by all fields so callers publish only real changes.
struct CollectionModel {
    std::vector<CollectionEntry> lives;
    std::vector<CollectionEntry> visitors;
    std::vector<CollectionEntry> keepsakes;
    std::optional<CollectionFloats> floats;
    std::optional<std::int64_t> floraClusters; ///< only when positive
    std::vector<CollectionEntry> journey;

    static const CollectionModel empty;

    friend bool operator==(const CollectionModel&, const CollectionModel&) = default;
};

inline const CollectionModel CollectionModel::empty{};

} // namespace tessavin
