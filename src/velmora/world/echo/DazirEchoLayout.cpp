/*
 * Turns a stored table of numbers into rope curves on a sphere and answers where floats and ropes
 * lie. make() checks the table and only then fills a layout, so the geometry methods do not check
 * those numbers again. placement() and arc() both go through ropePoint(), which keeps a float on
 * the same curve as its rope, and ropeRuns() strings the arcs of successive days together.
 */
#include "velmora/world/echo/DazirEchoLayout.hpp"

#include "velmora/world/echo/DazirEchoPi.hpp"
#include "velmora/world/core/DazirLayoutNumbers.hpp"

#include <cmath>
#include <numbers>

namespace velmora {

namespace {

using kit::Float3;

using EchoTable = DazirEchoLayout::Table;

constexpr std::array<LayoutKey<EchoTable>, 11> echoKeys{{{"version", &EchoTable::version},
                                                         {"tracesPerDay", &EchoTable::tracesPerDay},
                                                         {"floatScale", &EchoTable::floatScale},
                                                         {"slotSpacing", &EchoTable::slotSpacing},
                                                         {"meander", &EchoTable::meander},
                                                         {"home", &EchoTable::home},
                                                         {"east", &EchoTable::east},
                                                         {"north", &EchoTable::north},
                                                         {"dockEnd", &EchoTable::dockEnd},
                                                         {"bottle", &EchoTable::bottle},
                                                         {"days", &EchoTable::days}}};

} // namespace

DazirEchoLayout::Table DazirEchoLayout::Table::decode(std::span<const std::uint8_t> bytes)
{
    return decodeLayoutTable(bytes, echoKeys);
}

std::string DazirEchoLayout::Table::encoded() const
{
    return encodeLayoutTable(*this, echoKeys);
}

std::optional<DazirEchoLayout> DazirEchoLayout::make(const Table& table)
{
    if (table.version != version || table.tracesPerDay != placesPerDay || table.floatScale != 0.006f) {
        return std::nullopt;
    }
    if (!std::isfinite(table.slotSpacing) || !(table.slotSpacing > 0) ||
        table.slotSpacing > std::numbers::pi_v<float>) {
        return std::nullopt;
    }
    if (table.meander.size() != 2 || !std::isfinite(table.meander[0]) || !std::isfinite(table.meander[1]) ||
        !(table.meander[1] > 0)) {
        return std::nullopt;
    }
    const auto home = layoutPoint(table.home), east = layoutPoint(table.east),
               north = layoutPoint(table.north);
    const auto dockEnd = layoutPoint(table.dockEnd), bottle = layoutPoint(table.bottle);
    if (!home || !east || !north || !dockEnd || !bottle) {
        return std::nullopt;
    }
    DazirEchoLayout layout;
    for (const auto& row : table.days) {
        // The row is stored as a float but kept as an integer, so it must be whole and not
        // negative: 3 passes, 3.5 does not.
        if (row.size() != 4 || !std::isfinite(row[0]) || !std::isfinite(row[1]) || !std::isfinite(row[2]) ||
            !std::isfinite(row[3]) || !(row[0] >= 0) || std::nearbyint(row[0]) != row[0]) {
            return std::nullopt;
        }
        layout.days_.push_back({static_cast<std::int64_t>(row[0]), row[1], row[2], row[3]});
    }
    layout.home_ = *home;
    layout.east_ = *east;
    layout.north_ = *north;
    layout.dockEnd_ = *dockEnd;
    layout.bottle_ = *bottle;
    layout.slotSpacing_ = table.slotSpacing;
    layout.meander_ = {table.meander[0], table.meander[1]};
    return layout;
}

Float3 DazirEchoLayout::point(float radius, float bearing) const
{
    // Polar coordinates about home: radius 0 gives home itself, bearing 0 heads east and π/2 heads
    // north. The result has unit length when home, east and north are perpendicular unit vectors.
    return home_ * std::cos(radius) +
           (east_ * std::cos(bearing) + north_ * std::sin(bearing)) * std::sin(radius);
}

float DazirEchoLayout::meanderValue(std::int64_t row)
{
    // Mixes the row with wrapping unsigned arithmetic, so a row gives the same value on every run.
    // The top 24 bits divided by 2^24 fit a float exactly and stay below 1.
    std::uint64_t h = static_cast<std::uint64_t>(row) * 0xbf58476d1ce4e5b9ULL + 0x94d049bb133111ebULL;
    h ^= h >> 31;
    h *= 0x9e3779b97f4a7c15ULL;
    return static_cast<float>(h >> 40) / 16777216.0f;
}

Float3 DazirEchoLayout::ropePoint(const Day& d, float slots) const
{
    const float a = d.bearing + d.step * slots;
    // sin(radius) · a is the distance travelled along a circle of that radius, so meander_.y acts
    // as a wavelength and meander_.x as an amplitude. The phase depends on the row alone, so days
    // sharing a row and radius continue one wave.
    const float r = d.radius + meander_.x * std::sin(2 * echoPi * meanderValue(d.row) +
                                                     2 * echoPi * std::sin(d.radius) * a / meander_.y);
    return kit::normalize(point(r, a));
}

int DazirEchoLayout::position(std::int64_t day, int ordinal)
{
    // A Fisher–Yates shuffle seeded by the day: places stays a permutation of 0 to 5, so two
    // ordinals of one day cannot share a place. The ordinal indexes the array unchecked;
    // placement() tests its range first.
    int places[6] = {0, 1, 2, 3, 4, 5};
    std::uint64_t state = 0xd1b54a32d192ed03ULL + static_cast<std::uint64_t>(day) * 0x9e3779b97f4a7c15ULL;
    for (int i = 5; i >= 1; --i) {
        state = state * 0x5851f42d4c957f2dULL + 0x14057b7ef767814fULL;
        const auto j = static_cast<int>((state >> 33) % static_cast<std::uint64_t>(i + 1));
        if (j != i) {
            std::swap(places[i], places[j]);
        }
    }
    return places[ordinal];
}

std::optional<DazirEchoLayout::Placement>
DazirEchoLayout::placement(const tessavin::WorldEchoSlot& slot) const
{
    if (slot.day < 0 || slot.day >= static_cast<std::int64_t>(days_.size()) || slot.ordinal < 0 ||
        slot.ordinal > 5) {
        return std::nullopt;
    }
    const Day& d = days_[static_cast<std::size_t>(slot.day)];
    // A jitter of 0 to 1 becomes −0.04 to 0.04 of a place around its middle: place 2 with jitter 1
    // lies at 2.54.
    const float jitter = (2 * static_cast<float>(slot.jitter) - 1) * 0.04f;
    const float s = static_cast<float>(position(slot.day, static_cast<int>(slot.ordinal))) + 0.5f + jitter;
    const Float3 p = ropePoint(d, s);
    const Float3 q = ropePoint(d, s + 0.25f);
    return Placement{p, kit::normalize(q - p * kit::dot(p, q))};
}

std::vector<Float3> DazirEchoLayout::arc(const Day& d, int k) const
{
    // Six places at a spacing of 0.01 cover 0.06, which over 0.0035 rounds up to 18 segments and
    // 19 points, both ends included.
    const int n = std::max(1, static_cast<int>(std::ceil(k * slotSpacing_ / 0.0035f)));
    std::vector<Float3> points;
    points.reserve(static_cast<std::size_t>(n) + 1);
    for (int m = 0; m <= n; ++m) {
        points.push_back(ropePoint(d, static_cast<float>(k) * m / n));
    }
    return points;
}

std::vector<std::vector<Float3>> DazirEchoLayout::ropeRuns(std::int64_t lastDay,
                                                           std::int64_t lastPosition) const
{
    std::vector<std::vector<Float3>> runs;
    if (days_.empty() || lastDay < 0) {
        return runs;
    }
    const std::int64_t last = std::min<std::int64_t>(lastDay, static_cast<std::int64_t>(days_.size()) - 1);
    // lastPosition is inclusive, hence the + 1: position 2 draws three places of the last day, and
    // anything above 5 draws all six.
    const int tail = static_cast<int>(std::min<std::int64_t>(std::max<std::int64_t>(lastPosition, 0), 5)) + 1;
    std::vector<Float3> current;
    for (std::int64_t i = 0; i <= last; ++i) {
        const Day& d = days_[static_cast<std::size_t>(i)];
        const std::vector<Float3> points = arc(d, i == last ? tail : placesPerDay);
        // A day continues the rope of the day before when both share a row and its start is less
        // than half a step from the earlier day's end, six steps on.
        const bool joins = i > 0 && [&] {
            const Day& previous = days_[static_cast<std::size_t>(i - 1)];
            return previous.row == d.row &&
                   std::fabs(previous.bearing + previous.step * 6 - d.bearing) < std::fabs(d.step) * 0.5f;
        }();
        if (joins) {
            // The first point is left out because the previous arc already ended there.
            current.insert(current.end(), points.begin() + 1, points.end());
            continue;
        }
        if (!current.empty()) {
            runs.push_back(std::move(current));
            current.clear();
        }
        // Holds for the first day alone, so only the first run leads from the dock through home.
        if (runs.empty()) {
            current = {dockEnd_, home_};
        }
        current.insert(current.end(), points.begin(), points.end());
    }
    if (!current.empty()) {
        runs.push_back(std::move(current));
    }
    return runs;
}

} // namespace velmora
