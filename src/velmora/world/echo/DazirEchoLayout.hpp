#pragma once

#include "kit/foundation/Json.hpp"
#include "kit/simd/Simd.hpp"
#include "tessavin/world/WorldEchoSlot.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmora {

// The echo bay's authored geometry: where each day's rope runs, where each round's glass float hangs on it,
// which of a day's six places a round takes, and the rope polylines up to a day. Every position is a
// direction from the planet's centre.
class DazirEchoLayout {
  public:
    static constexpr int version = 1;
    static constexpr int placesPerDay = 6;
    static constexpr std::string_view resourceName = "echo-layout-v1";

    // The resource as stored: every key required.
    struct Table {
        std::int64_t version = 1;
        std::int64_t tracesPerDay = 6;
        float floatScale = 0.006f;
        float slotSpacing = 0;
        std::vector<float> meander;
        std::vector<float> home;
        std::vector<float> east;
        std::vector<float> north;
        std::vector<float> dockEnd;
        std::vector<float> bottle;
        std::vector<std::vector<float>> days;

        bool operator==(const Table&) const = default;
        static Table decode(std::span<const std::uint8_t> bytes); // throws kit::JsonDecodingError
        std::string encoded() const;
    };

    struct Day {
        std::int64_t row = 0;
        float radius = 0;  // angular distance of the day's rope from home
        float bearing = 0; // bearing of place 0
        float step = 0;    // change of bearing per place

        bool operator==(const Day&) const = default;
    };

    struct Placement {
        kit::Float3 anchor; // the float's point on the rope
        kit::Float3 along;  // the rope's direction there, perpendicular to anchor
    };

    // None when the table breaks a rule. Besides the stored rules, a slotSpacing above π is refused: the
    // ropes are sampled about once per 0.0035 of length, so one absurd spacing would ask for billions of
    // points.
    static std::optional<DazirEchoLayout> make(const Table& table);

    kit::Float3 point(float radius, float bearing) const;
    kit::Float3 ropePoint(const Day& day, float slots) const;
    std::optional<Placement> placement(const tessavin::WorldEchoSlot& slot) const;
    std::vector<std::vector<kit::Float3>> ropeRuns(std::int64_t lastDay, std::int64_t lastPosition) const;
    // The place (0...5) a round takes within its day: a fixed shuffle per day.
    static int position(std::int64_t day, int ordinal);
    // The meander phase of a rope row, 0...1.
    static float meanderValue(std::int64_t row);

    const std::vector<Day>& days() const { return days_; }
    kit::Float3 home() const { return home_; }
    kit::Float3 east() const { return east_; }
    kit::Float3 north() const { return north_; }
    kit::Float3 dockEnd() const { return dockEnd_; }
    kit::Float3 bottle() const { return bottle_; }
    float slotSpacing() const { return slotSpacing_; }
    kit::Float2 meander() const { return meander_; }

  private:
    std::vector<kit::Float3> arc(const Day& day, int slots) const;

    std::vector<Day> days_;
    kit::Float3 home_, east_, north_, dockEnd_, bottle_;
    float slotSpacing_ = 0;
    kit::Float2 meander_;
};

} // namespace velmora
