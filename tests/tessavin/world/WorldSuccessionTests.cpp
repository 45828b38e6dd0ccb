/*
 * Guards the consistency of the species table that decides which creatures may settle and when.
 * The eligible() helper applies the admission rule to a set of decided species, and one test
 * repeats it to walk from the founders to the full set. Other tests compare the table with the
 * lists offered beside it, such as visitors, window accents and the creature sets of
 * WorldDirector. Adding or moving a row can therefore change counts and orders written out here.
 */
#include "tessavin/world/WorldDirector.hpp"
#include "tessavin/world/WorldSuccession.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace tessavin {
namespace {

using Assets = std::set<std::int64_t>;

/// The species that may come next, in table order, given the decided ones.
std::vector<std::int64_t> eligible(const Assets& decided)
{
    std::vector<std::int64_t> result;
    for (const WorldSuccession::Species& row : WorldSuccession::species()) {
        if (decided.count(row.assetNumber))
            continue;
        // Founders count towards the minimum too: starting from five of them, a row with minimum
        // 14 opens after nine more species.
        if (static_cast<std::int64_t>(decided.size()) < row.minimumSettled)
            continue;
        // One decided species out of requiresAny is enough, and an empty list asks for nothing.
        const bool required = row.requiresAny.empty() ||
                              std::any_of(row.requiresAny.begin(), row.requiresAny.end(),
                                          [&](std::int64_t asset) { return decided.count(asset) > 0; });
        if (required)
            result.push_back(row.assetNumber);
    }
    return result;
}

TEST(WorldSuccessionTable, settleableAndVisitorsPartitionTheCatalog)
{
    const auto& rows = WorldSuccession::species();
    ASSERT_EQ(rows.size(), 45u);
    // A number used by two rows would collapse in the set and leave fewer than 45.
    EXPECT_EQ(WorldSuccession::settleable().size(), 45u) << "asset numbers must be unique";

    Assets all = WorldSuccession::settleable();
    for (std::int64_t visitor : WorldSuccession::visitors()) {
        EXPECT_FALSE(WorldSuccession::settleable().count(visitor)) << visitor;
        all.insert(visitor);
    }
    Assets catalog;
    for (std::int64_t n = 1; n <= 50; ++n)
        catalog.insert(n);
    // The visitors do not overlap the 45 settleable species, so a union of exactly 1 to 50 also
    // fixes their number at five.
    EXPECT_EQ(all, catalog);
}

TEST(WorldSuccessionTable, foundersAreExactlyTheUnconditionedRows)
{
    std::vector<std::int64_t> unconditioned;
    for (const auto& row : WorldSuccession::species()) {
        if (row.requiresAny.empty() && row.minimumSettled == 0)
            unconditioned.push_back(row.assetNumber);
    }
    EXPECT_EQ(unconditioned, WorldSuccession::founders());
    EXPECT_EQ(WorldSuccession::founders(), (std::vector<std::int64_t>{1, 7, 24, 25, 31}));

    // Having no required species does not make a founder: this row still waits for 14 settled
    // ones.
    const auto& far = WorldSuccession::byAsset().at(47);
    EXPECT_TRUE(far.requiresAny.empty());
    EXPECT_EQ(far.minimumSettled, 14);
    for (const auto& row : WorldSuccession::species()) {
        EXPECT_EQ(row.themes.empty(), row.requiresAny.empty() && row.minimumSettled == 0)
            << "only founders come without a theme: " << row.assetNumber;
    }
}

TEST(WorldSuccessionTable, eligibleWithOnlyTheFoundersFollowsTableOrder)
{
    // begin() and end() come from two separate calls, so founders() has to hand out the same
    // container both times.
    const Assets founders(WorldSuccession::founders().begin(), WorldSuccession::founders().end());
    EXPECT_EQ(eligible(founders), (std::vector<std::int64_t>{3, 6, 23, 21, 17, 26, 30, 37, 43}));
}

TEST(WorldSuccessionTable, everySpeciesCanBeReachedFromTheFounders)
{
    Assets decided(WorldSuccession::founders().begin(), WorldSuccession::founders().end());
    // Taking the first candidate is enough. More decided species can only satisfy further
    // conditions, never undo one, so no choice blocks another. Each round adds one species, which
    // also guarantees that the loop ends.
    for (std::vector<std::int64_t> next = eligible(decided); !next.empty(); next = eligible(decided)) {
        decided.insert(next.front());
    }
    EXPECT_EQ(decided, WorldSuccession::settleable());
}

TEST(WorldSuccessionTable, requirementsNameSettleableSpecies)
{
    for (const auto& row : WorldSuccession::species()) {
        for (std::int64_t asset : row.requiresAny) {
            // A visitor named here could not satisfy the requirement, because visitors are not
            // rows and so are not offered by eligible().
            EXPECT_TRUE(WorldSuccession::settleable().count(asset))
                << row.assetNumber << " requires " << asset;
            EXPECT_NE(asset, row.assetNumber);
        }
        // At most 44 other species can be decided before a given one, so a minimum of 45 would
        // lock its row out for good.
        EXPECT_LT(row.minimumSettled, 45) << row.assetNumber;
    }
}

TEST(WorldSuccessionTable, lookupAndHabitats)
{
    const auto& byAsset = WorldSuccession::byAsset();
    EXPECT_EQ(byAsset.size(), 45u);
    EXPECT_FALSE(byAsset.count(2));
    EXPECT_EQ(byAsset.at(50).minimumSettled, 32);
    EXPECT_EQ(byAsset.at(50).requiresAny, (Assets{49}));
    for (const auto& row : WorldSuccession::species())
        EXPECT_EQ(byAsset.at(row.assetNumber), row);

    std::map<WorldSuccession::Habitat, int> perHabitat;
    std::vector<std::int64_t> twoThemes;
    for (const auto& row : WorldSuccession::species()) {
        ++perHabitat[row.habitat];
        if (row.themes.size() > 1)
            twoThemes.push_back(row.assetNumber);
    }
    using H = WorldSuccession::Habitat;
    // The counts add up to the 45 rows, so a new species changes one of them.
    EXPECT_EQ(
        perHabitat,
        (std::map<H, int>{{H::surface, 10}, {H::underwater, 12}, {H::land, 16}, {H::sky, 4}, {H::space, 3}}));
    EXPECT_EQ(twoThemes, (std::vector<std::int64_t>{43}));
    EXPECT_EQ(byAsset.at(43).themes,
              (std::set<WorldLifeTheme>{WorldLifeTheme::meditation, WorldLifeTheme::dayClosed}));
}

TEST(WorldSuccessionTable, encounterSetsAgreeWithTheTable)
{
    // Window accents are settled land species; every encounter creature is a visitor or an accent.
    for (std::int64_t accent : WorldSuccession::windowAccents()) {
        // Asserted rather than expected, since at() on the next line throws for a missing key.
        ASSERT_TRUE(WorldSuccession::byAsset().count(accent)) << accent;
        EXPECT_EQ(WorldSuccession::byAsset().at(accent).habitat, WorldSuccession::Habitat::land);
    }
    Assets encounterCreatures = WorldSuccession::visitors();
    encounterCreatures.insert(WorldSuccession::windowAccents().begin(),
                              WorldSuccession::windowAccents().end());
    EXPECT_EQ(WorldDirector::assetNumbers(), encounterCreatures);
    EXPECT_EQ(WorldDirector::introductionAssets(), WorldSuccession::visitors());
}

TEST(WorldSuccessionTable, habitatTexts)
{
    using H = WorldSuccession::Habitat;
    for (H habitat : {H::surface, H::underwater, H::land, H::sky, H::space}) {
        EXPECT_EQ(WorldSuccession::parseHabitat(WorldSuccession::toString(habitat)), habitat);
        EXPECT_EQ(kit::fromJson<H>(kit::toJson(habitat)), habitat);
    }
    EXPECT_EQ(WorldSuccession::toString(H::underwater), "underwater");
    // Parsing is case-sensitive: "sky" is the accepted spelling.
    EXPECT_FALSE(WorldSuccession::parseHabitat("Sky"));
}

} // namespace
} // namespace tessavin
