/*
 * Holds the species table and the look-ups built from it. The set of settleable numbers and the
 * map by asset number are filled from the table on first use, so a new row reaches both and also
 * raises the divisor of the maturity. Founders, visitors and window accents are separate lists
 * that must be kept in step with the table by hand.
 */
#include "tessavin/world/WorldSuccession.hpp"

#include "tessavin/ecosystem/WorldEcosystemState.hpp"

namespace tessavin::WorldSuccession {

namespace {

using T = WorldLifeTheme;
using H = Habitat;

// Columns follow the fields of Species: asset number, habitat, requiresAny, minimumSettled,
// themes. Each prerequisite stands in an earlier row, so no species can wait on itself through a
// cycle. Prerequisites may cross habitats: land species 27 needs underwater species 13 and 12
// decided species, and 13 in turn needs 21 or 22.
std::vector<Species> makeSpecies()
{
    return {
        {1, H::surface, {}, 0, {}},
        {7, H::surface, {}, 0, {}},
        {3, H::surface, {1}, 0, {T::importantWork}},
        {5, H::surface, {3}, 0, {T::importantWork}},
        {6, H::surface, {7}, 0, {T::recovery}},
        {9, H::surface, {5}, 0, {T::dayClosed}},
        {8, H::surface, {3, 6}, 0, {T::importantWork}},
        {10, H::surface, {9}, 10, {T::movement}},
        {11, H::surface, {10}, 16, {T::importantWork}},
        {12, H::surface, {9}, 8, {T::dayClosed}},
        {24, H::underwater, {}, 0, {}},
        {23, H::underwater, {24}, 0, {T::recovery}},
        {21, H::underwater, {24}, 0, {T::meditation}},
        {17, H::underwater, {24}, 0, {T::meditation}},
        {22, H::underwater, {23}, 0, {T::recovery}},
        {13, H::underwater, {21, 22}, 0, {T::movement}},
        {19, H::underwater, {23}, 0, {T::recovery}},
        {18, H::underwater, {22}, 8, {T::recovery}},
        {20, H::underwater, {19, 22}, 10, {T::importantWork}},
        {14, H::underwater, {13}, 12, {T::movement}},
        {15, H::underwater, {22}, 14, {T::recovery}},
        {16, H::underwater, {13}, 18, {T::movement}},
        {25, H::land, {}, 0, {}},
        {31, H::land, {}, 0, {}},
        {26, H::land, {31}, 0, {T::recovery}},
        {30, H::land, {25}, 0, {T::recovery}},
        {37, H::land, {25, 26}, 0, {T::recovery}},
        {29, H::land, {37}, 0, {T::importantWork}},
        {32, H::land, {37}, 0, {T::movement}},
        {33, H::land, {32}, 0, {T::recovery}},
        {36, H::land, {32}, 0, {T::movement}},
        {35, H::land, {29}, 10, {T::importantWork}},
        {40, H::land, {29}, 12, {T::meditation}},
        {34, H::land, {35, 40}, 16, {T::meditation}},
        {38, H::land, {26, 30}, 14, {T::importantWork}},
        {39, H::land, {38}, 20, {T::importantWork}},
        {27, H::land, {13}, 12, {T::recovery}},
        {28, H::land, {27, 37}, 16, {T::recovery}},
        {43, H::sky, {25, 26}, 0, {T::meditation, T::dayClosed}},
        {41, H::sky, {13}, 8, {T::movement}},
        {42, H::sky, {36, 37}, 12, {T::movement}},
        {44, H::sky, {10, 42}, 22, {T::importantWork}},
        {47, H::space, {}, 14, {T::meditation}},
        {49, H::space, {47}, 24, {T::meditation}},
        {50, H::space, {49}, 32, {T::meditation}},
    };
}

} // namespace

const std::vector<Species>& species()
{
    static const std::vector<Species> rows = makeSpecies();
    return rows;
}

const std::vector<std::int64_t>& founders()
{
    // Exactly the rows with no prerequisite and a minimum of zero. Species 47 has no prerequisite
    // either, but waits for 14 decided species.
    static const std::vector<std::int64_t> list = {1, 7, 24, 25, 31};
    return list;
}

const std::set<std::int64_t>& visitors()
{
    // The numbers from 1 to 50 that have no row in the table, so this set and the settleable one
    // do not overlap.
    static const std::set<std::int64_t> set = {2, 4, 45, 46, 48};
    return set;
}

const std::set<std::int64_t>& windowAccents()
{
    // All three depend on species 37: 32 needs it directly, while 33 and 36 need 32.
    static const std::set<std::int64_t> set = {32, 33, 36};
    return set;
}

const std::set<std::int64_t>& settleable()
{
    static const std::set<std::int64_t> set = [] {
        std::set<std::int64_t> numbers;
        for (const Species& row : species())
            numbers.insert(row.assetNumber);
        return numbers;
    }();
    return set;
}

double maturity(const WorldEcosystemState& state)
{
    // Both casts keep the fraction: five settlements over 45 species give about 0.11, where
    // integer division would give 0.
    return static_cast<double>(state.settlements.size()) / static_cast<double>(settleable().size());
}

const std::map<std::int64_t, Species>& byAsset()
{
    // Holds copies of the rows; emplace would keep the first row if an asset number were repeated.
    static const std::map<std::int64_t, Species> map = [] {
        std::map<std::int64_t, Species> rows;
        for (const Species& row : species())
            rows.emplace(row.assetNumber, row);
        return rows;
    }();
    return map;
}

} // namespace tessavin::WorldSuccession
