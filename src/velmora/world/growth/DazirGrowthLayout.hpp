#pragma once

#include "kit/simd/Simd.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Where focus growth plants stand: numbered slots of items, each item one plant of a named species with its
// foot, growth direction, heading and full height. Built from the authored table, which it checks whole.
struct DazirGrowthLayout {
    // "growth-slots-v1.json" as written: every key required, unknown keys ignored.
    struct Table {
        struct Zone {
            struct Slot {
                std::int64_t island = 0;
                std::string kind;
                std::vector<std::vector<double>> items; // nine numbers each

                friend bool operator==(const Slot&, const Slot&) = default;
            };
            std::string id;
            std::vector<Slot> slots;

            friend bool operator==(const Zone&, const Zone&) = default;
        };
        std::int64_t version = 1;
        std::vector<std::string> species;
        std::vector<Zone> zones;

        // Throws kit::JsonDecodingError (or the parser's error) for a missing key or a wrong type.
        static Table decode(std::span<const std::uint8_t> bytes);
        std::string encoded() const;

        friend bool operator==(const Table&, const Table&) = default;
    };

    struct Item {
        int species = 0;
        kit::Float3 base;
        kit::Float3 up;
        float heading = 0;
        float height = 0;

        friend bool operator==(const Item&, const Item&) = default;
    };
    struct Slot {
        std::int64_t island = 0;
        bool meadow = false;
        std::vector<Item> items;

        friend bool operator==(const Slot&, const Slot&) = default;
    };

    static constexpr std::string_view resourceName = "growth-slots-v1";

    std::vector<std::string> species;
    std::vector<Slot> slots; // every zone's slots in file order; the position is the slot number

    // None when the table breaks a rule (version, empty lists, an item's numbers out of their ranges).
    static std::optional<DazirGrowthLayout> make(const Table& table);

    friend bool operator==(const DazirGrowthLayout&, const DazirGrowthLayout&) = default;
};

} // namespace velmora
