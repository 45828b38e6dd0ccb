#pragma once

#include "kit/simd/Simd.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The keepsake cove's authored geometry: where each keepsake stands on the home island, and the curve a
// bottle follows in from the open sea to the landing point. Every position is a direction from the planet's
// centre. Immutable once made.
class DazirKeepsakeLayout {
  public:
    static constexpr int version = 1;
    static constexpr std::string_view resourceName = "keepsake-layout-v1";

    // The resource as stored: every key required; a slot row is nx, ny, nz, base, reach, yaw.
    struct Table {
        std::int64_t version = 1;
        float height = 0.032f;
        std::vector<float> cove;
        std::vector<float> offshore;
        std::vector<float> bend;
        std::vector<float> landing;
        std::vector<std::vector<float>> slots;

        bool operator==(const Table&) const = default;
        static Table decode(std::span<const std::uint8_t> bytes); // throws kit::JsonDecodingError
        std::string encoded() const;
    };

    struct Slot {
        kit::Float3 normal;
        float base = 0;  // distance from the planet's centre at which the keepsake stands
        float reach = 0; // how far the keepsake may spread around its normal
        float yaw = 0;   // turn about the normal, radians

        bool operator==(const Slot&) const = default;
    };

    // None when the table breaks a rule; unit vectors are kept as stored, never normalised again.
    static std::optional<DazirKeepsakeLayout> make(const Table& table);

    // The arrival curve's direction at t (clamped to 0...1): offshore at 0, landing at 1.
    kit::Float3 path(float t) const;
    // An object standing on the planet at the unit normal n: local +Y along n, +Z along the tangent turned
    // by yaw, uniformly scaled, its origin at distance base from the centre.
    static kit::Float4x4 model(kit::Float3 n, float base, float yaw, float scale);

    // The slot of a keepsake with this ordinal; none outside the list.
    const Slot* slot(std::int64_t ordinal) const;

    const std::vector<Slot>& slots() const { return slots_; }
    kit::Float3 cove() const { return cove_; }
    kit::Float3 offshore() const { return offshore_; }
    kit::Float3 bend() const { return bend_; }
    kit::Float3 landing() const { return landing_; }

  private:
    std::vector<Slot> slots_;
    kit::Float3 cove_, offshore_, bend_, landing_;
};

} // namespace velmora
