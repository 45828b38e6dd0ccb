/*
 * Turns the stored layout table into a checked, immutable layout and does the geometry on it.
 * Bytes are decoded into a plain table first, and make() then either accepts the whole table or
 * refuses it, so the path and slot functions can rely on unit directions and bounded distances
 * without testing them again. Positions are directions from the planet's centre, scaled by a
 * distance where one is needed.
 */
#include "velmora/world/keepsake/DazirKeepsakeLayout.hpp"

#include "velmora/world/core/DazirLayoutNumbers.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

using kit::Float3;

bool finite(const std::vector<float>& values)
{
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// Three finite numbers whose length is within 0.001 of one.
std::optional<Float3> unitVector(std::span<const float> values)
{
    const std::optional<Float3> v = layoutPoint(values);
    // Written as a negated less-than so that a NaN length is refused as well.
    if (!v || !(std::fabs(kit::length(*v) - 1.0f) < 0.001f)) {
        return std::nullopt;
    }
    return v;
}

using KeepsakeTable = DazirKeepsakeLayout::Table;

// Decoding and encoding both walk this one list, so a field added to the table needs an entry here
// to be read and written.
constexpr std::array<LayoutKey<KeepsakeTable>, 7> keepsakeKeys{{{"version", &KeepsakeTable::version},
                                                                {"height", &KeepsakeTable::height},
                                                                {"cove", &KeepsakeTable::cove},
                                                                {"offshore", &KeepsakeTable::offshore},
                                                                {"bend", &KeepsakeTable::bend},
                                                                {"landing", &KeepsakeTable::landing},
                                                                {"slots", &KeepsakeTable::slots}}};

} // namespace

DazirKeepsakeLayout::Table DazirKeepsakeLayout::Table::decode(std::span<const std::uint8_t> bytes)
{
    return decodeLayoutTable(bytes, keepsakeKeys);
}

std::string DazirKeepsakeLayout::Table::encoded() const
{
    return encodeLayoutTable(*this, keepsakeKeys);
}

std::optional<DazirKeepsakeLayout> DazirKeepsakeLayout::make(const Table& table)
{
    // The height is compared exactly: the stored number must round to the same float as 0.032.
    if (table.version != version || table.height != 0.032f) {
        return std::nullopt;
    }
    const auto cove = unitVector(table.cove);
    // Each direction is checked only if the one before it passed, so a landing value proves that
    // all four are present and can be dereferenced below.
    const auto offshore = cove ? unitVector(table.offshore) : std::nullopt;
    const auto bend = offshore ? unitVector(table.bend) : std::nullopt;
    const auto landing = bend ? unitVector(table.landing) : std::nullopt;
    if (!landing) {
        return std::nullopt;
    }
    DazirKeepsakeLayout layout;
    layout.slots_.reserve(table.slots.size());
    for (const auto& row : table.slots) {
        if (row.size() != 6 || !finite(row)) {
            return std::nullopt;
        }
        const auto normal = unitVector(std::span(row).first(3));
        const float base = row[3], reach = row[4];
        // The bounds are exclusive: a base of exactly 1 or 1.3 is refused, and so is a reach of 0
        // or 0.05. One bad row rejects the whole layout, which keeps slot indices in step with the
        // table.
        if (!normal || !(base > 1.0f && base < 1.3f) || !(reach > 0 && reach < 0.05f)) {
            return std::nullopt;
        }
        layout.slots_.push_back({*normal, base, reach, row[5]});
    }
    layout.cove_ = *cove;
    layout.offshore_ = *offshore;
    layout.bend_ = *bend;
    layout.landing_ = *landing;
    return layout;
}

Float3 DazirKeepsakeLayout::path(float t) const
{
    t = std::clamp(t, 0.0f, 1.0f);
    const float u = 1 - t;
    const Float3 a = offshore_ * u + bend_ * t;
    const Float3 b = bend_ * u + landing_ * t;
    return kit::normalize(a * u + b * t);
}

kit::Float4x4 DazirKeepsakeLayout::model(Float3 n, float base, float yaw, float scale)
{
    // Crossing n with a nearly parallel axis gives a vector too short to normalise well, so within
    // about 16 degrees of either pole the X axis takes over from Y.
    const Float3 reference = std::fabs(n.y) > 0.96f ? Float3{1, 0, 0} : Float3{0, 1, 0};
    const Float3 e = kit::normalize(kit::cross(reference, n));
    // e and n × e span the tangent plane, and yaw turns within it. With n = (0, 0, 1) and yaw 0,
    // local +Z maps to (1, 0, 0) and local +X to (0, 1, 0), a right-handed frame.
    const Float3 a = e * std::cos(yaw) + kit::cross(n, e) * std::sin(yaw);
    const Float3 x = kit::cross(n, a) * scale;
    const Float3 y = n * scale;
    const Float3 z = a * scale;
    kit::Float4x4 m;
    m.columns[0] = {x.x, x.y, x.z, 0};
    m.columns[1] = {y.x, y.y, y.z, 0};
    m.columns[2] = {z.x, z.y, z.z, 0};
    m.columns[3] = {base * n.x, base * n.y, base * n.z, 1};
    return m;
}

const DazirKeepsakeLayout::Slot* DazirKeepsakeLayout::slot(std::int64_t ordinal) const
{
    // The comparison is signed and comes before the cast, because a negative ordinal would turn
    // into a huge index.
    if (ordinal < 0 || ordinal >= static_cast<std::int64_t>(slots_.size())) {
        return nullptr;
    }
    return &slots_[static_cast<std::size_t>(ordinal)];
}

} // namespace velmora
