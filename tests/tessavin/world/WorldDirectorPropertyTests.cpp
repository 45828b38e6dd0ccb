/*
 * Feeds directors long random lives, including malformed input, and checks what must hold whatever
 * happens: the state can be loaded after each step and survives being written and read again.
 * RandomLife supplies both the starting world and the calls, drawing from one generator, so an
 * added or removed draw changes everything that follows it. A second test sums up what several
 * lives achieved, which shows that the random input really reaches the features the first test
 * relies on.
 */
#include "WorldDirectorTestSupport.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace tessavin {
namespace {

using director_test::refusal;
using Context = WorldEcosystemContext;
using director_test::T;

/// Drives a director with arbitrary calls, the way a long and messy life would.
class RandomLife {
  public:
    explicit RandomLife(std::uint64_t seed) : random_(seed) {}

    WorldDirector start()
    {
        // The random limits include zero for the first two values, so worlds that can never hold
        // an encounter are covered as well.
        const WorldDirectorLimits limits =
            chance(0.5)
                ? director_test::appLimits()
                : WorldDirectorLimits(pick(0, 36), pick(0, 3), real(0, 4000), real(100, 4000), real(0, 8000));
        WorldEcosystemState state = WorldDirector::founded(random_(), limits);
        if (chance(0.2)) {
            // A world near the end of its clocks.
            state.ageSeconds = state.presentationTime = state.succession.awakeTime = T - real(0, 400);
            // The small addition keeps a time that rounding left just under a tick on that tick:
            // 999.9999995 gives 200, where a plain floor would give 199.
            state.lastLogicTick =
                static_cast<std::int64_t>(std::floor((state.presentationTime + 0.000001) / 5));
            // Capped because the world may start less than 10 s before the ceiling: at T - 4 the
            // result is T, not T + 6.
            state.nextEncounterAt = std::min(state.presentationTime + 10, T);
            state.nextSettlementAt = state.nextVolcanoAt = T;
        }
        return WorldDirector(state);
    }

    void step(WorldDirector& director)
    {
        // Chosen before the cues, because it may move day_ forward and the cue days are counted
        // back from day_.
        const std::optional<std::string> dayKey = chooseDay();
        std::vector<WorldLifeCue> cues;
        for (int i = pick(0, 3); i > 0; --i)
            cues.push_back(cue());
        director.advance(delta(), chance(0.85), chance(0.9), chance(0.1), static_cast<Context>(pick(0, 2)),
                         cues, dayKey, chance(0.7));
        const auto& instances = director.state().instances;
        // The empty check must come first: with no instances the upper bound would be -1, which is
        // not a valid range for pick.
        if (!instances.empty() && chance(0.3)) {
            (void)director.markPresented(instances[pick(0, static_cast<int>(instances.size()) - 1)].id,
                                         chance(0.9), chance(0.9));
        }
    }

  private:
    // A run number repeats the same life within one build. Another standard library may turn the
    // same engine output into different values, and another compiler may evaluate the draws inside
    // an argument list in a different order.
    std::mt19937_64 random_;
    // Starting at 10 keeps the day number positive when up to two days are subtracted.
    int day_ = 10;

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    double real(double low, double high)
    {
        return std::uniform_real_distribution<double>(low, high)(random_);
    }
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }

    double delta()
    {
        // Half of the draws, 8 to 15, give an ordinary step below 30 s. The other half cover NaN,
        // infinity, negative, zero and very long steps, which must still leave a loadable state.
        switch (pick(0, 15)) {
        case 0:
            return std::numeric_limits<double>::quiet_NaN();
        case 1:
            return -real(0, 100);
        case 2:
            return 0;
        case 3:
            return 31;
        case 4:
            return real(30, 120);
        case 5:
            return real(120, 40000);
        case 6:
            return std::numeric_limits<double>::infinity();
        case 7:
            return 5;
        default:
            return real(0, 30);
        }
    }

    std::string dayText(int offset)
    {
        char text[32];
        const int d = day_ + offset;
        // Months are treated as 28 days long, so the result is a real date in any month: 10 gives
        // 2026-01-11 and 28 gives 2026-02-01.
        std::snprintf(text, sizeof text, "2026-%02d-%02d", 1 + (d / 28) % 12, 1 + d % 28);
        return text;
    }

    std::optional<std::string> chooseDay()
    {
        if (chance(0.02))
            day_ += 1;
        // Three draws in ten give a missing day, a date that does not exist, or yesterday, so the
        // day may also seem to run backwards.
        switch (pick(0, 9)) {
        case 0:
            return std::nullopt;
        case 1:
            return std::string("2026-02-30");
        case 2:
            return dayText(-1);
        default:
            return dayText(0);
        }
    }

    WorldLifeCue cue()
    {
        WorldLifeCue cue;
        // One id in twenty is empty or 129 characters long. The rest come from 401 values, so ids
        // repeat within a long life.
        cue.id =
            chance(0.05) ? std::string(chance(0.5) ? 0 : 129, 'x') : "cue-" + std::to_string(pick(0, 400));
        cue.theme = static_cast<WorldLifeTheme>(pick(0, 4));
        cue.dayKey = chance(0.05) ? "someday" : dayText(-pick(0, 2));
        return cue;
    }
};

TEST(WorldDirectorProperty, anyLifeLeavesADocumentThatLoadsAndRoundTrips)
{
    for (std::uint64_t run = 0; run < 80; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        RandomLife life(run);
        WorldDirector director = life.start();
        for (int step = 0; step < 1500; ++step) {
            life.step(director);
            const auto problem = refusal(director.state());
            ASSERT_EQ(problem, std::nullopt)
                << "after step " << step << ": " << director_test::text(director.state());
            // The full round trip runs after steps 99, 199 and so on, 15 times per life, while the
            // loadable check runs after each step.
            if (step % 100 == 99) {
                const WorldEcosystemState reread = director_test::reread(director.state());
                ASSERT_EQ(reread, director.state()) << "after step " << step;
                ASSERT_EQ(director_test::text(reread), director_test::text(director.state()));
                ASSERT_EQ(WorldDirector(reread).state(), director.state())
                    << "loading repairs nothing in a sound world";
            }
        }
    }
}

TEST(WorldDirectorProperty, aLongLifeReachesEveryPartOfTheWorld)
{
    // The random lives above must exercise what they claim to: settlements, discoveries and eruptions.
    std::size_t settled = 0, discovered = 0, eruptions = 0, encounters = 0;
    for (std::uint64_t run = 0; run < 10; ++run) {
        RandomLife life(1000 + run);
        WorldDirector director = life.start();
        for (int step = 0; step < 6000; ++step)
            life.step(director);
        // Subtracts the five founders. The size is unsigned, so this relies on founders never
        // being removed.
        settled += director.state().settlements.size() - 5;
        discovered += director.state().discoveries.size();
        eruptions += director.state().volcanoSerial;
        encounters += director.state().encounterSerial;
    }
    // The totals cover ten lives together, because a single life may have drawn limits that allow
    // no encounters.
    EXPECT_GT(settled, 0u);
    EXPECT_GT(discovered, 0u);
    EXPECT_GT(encounters, 50u);
    EXPECT_GT(eruptions, 0u);
}

} // namespace
} // namespace tessavin
