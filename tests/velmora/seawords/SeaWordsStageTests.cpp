/*
 * Drives a stage of short lines about the sea with hand-made contexts and clock times, and checks
 * what shows, what is stored and what takes a line away. The stage gets its corpus, seed,
 * acceptance flag and language from the fixture, so a test depends on the ticks it sends. Each
 * tick carries both the seconds passed and the date, and the two should move together. Two stages
 * over the same defaults suite play a program before and after a relaunch; a null suite leaves a
 * stage with nothing stored.
 */
#include "kit/foundation/Json.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "support/doubles/LogCapture.hpp"
#include "kit/foundation/Log.hpp"
#include "tessavin/seawords/SeaWordScheduler.hpp"
#include "velmora/seawords/SeaWordsPreferences.hpp"
#include "velmora/seawords/SeaWordsStage.hpp"
#include "velmora/seawords/SeaWordsSuite.hpp"
#include "velmora/acceptance/ShellAcceptance.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include "TestPaths.hpp"

using namespace velmora;
using tessavin::SeaWord;
using tessavin::SeaWordContext;
using tessavin::SeaWordCorpus;
using tessavin::SeaWordFrequency;
using M = tessavin::SeaWordMoment;
using P = tessavin::SessionPhase;

namespace {

class SeaWordsStageTest : public ::testing::Test {
  protected:
    // Each call makes a new object over the same name and folder. A second call therefore stands
    // for a relaunched program opening what the first one wrote.
    std::shared_ptr<kit::Defaults> suite() const
    {
        return std::make_shared<kit::Defaults>("org.sorelle.velmora.check.seawords", folder_);
    }

    // Three words for each moment, each word belonging to that moment alone. Ids are the moment's
    // name and an index, such as "ambient0" or "afterRound1", and the pin tests rely on that form.
    // The two texts start differently, "海" and "Sea ", so a shown line tells which language was
    // picked.
    static SeaWordCorpus corpus()
    {
        std::vector<SeaWord> words;
        for (M moment : tessavin::allSeaWordMoments) {
            for (int i = 0; i < 3; ++i) {
                const std::string id = std::string(tessavin::toString(moment)) + std::to_string(i);
                words.push_back(
                    SeaWord{id, "海" + id, "Sea " + id, tessavin::SeaWordOrigin::original, {moment}, {}, {}});
            }
        }
        return SeaWordCorpus(words);
    }

    // The seed given here counts only when the suite holds no usable schedule; otherwise the
    // stored seed wins. A null suite is accepted.
    std::unique_ptr<SeaWordsStage> stage(std::shared_ptr<kit::Defaults> defaults, bool acceptance = false,
                                         std::uint64_t seed = 77) const
    {
        return std::make_unique<SeaWordsStage>(
            corpus(), SeaWordsStage::Services{std::move(defaults), [seed] { return seed; },
                                              [acceptance] { return acceptance; }, [] { return "en"; }});
    }

    // The hour is fixed at 10, so results don't depend on when the tests run. The language is left
    // at the context's own default.
    static SeaWordContext context(P phase)
    {
        SeaWordContext result;
        result.phase = phase;
        result.hour = 10;
        return result;
    }

    /// Ticks every 2 s of quiet sea until a line shows; returns the time it showed.
    static double tickUntilShowing(SeaWordsStage& stage, double from, double until)
    {
        // The step of the clock equals the 2 seconds reported as passed, so quiet time and dates
        // agree. The end is exclusive: from 0 until 5000 the last tick is at 4998.
        for (double now = from; now < until; now += 2) {
            stage.tick(context(P::idle), 2, std::nullopt, kit::Date{now});
            if (stage.showing().get())
                return now;
        }
        // No real showing time is negative here, so a caller's lower bound on the time also
        // catches the case where nothing showed.
        return -1;
    }

    // The suite's folder, not made until a write, inside a folder of this test's own: named after the test
    // alone, two runs side by side (the suite twice at once, another checkout's) emptied each other's
    // between a write and its read.
    testing_support::TemporaryFolder scratch_;
    // Built from scratch_, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    std::filesystem::path folder_ = scratch_ / "suite";
};

} // namespace

TEST_F(SeaWordsStageTest, PreferencesReadTheirDefaultsAndWriteAtOnce)
{
    {
        // The inner scope ends this suite and its preferences before the reread below, which then
        // has only the stored values to go by.
        auto defaults = suite();
        defaults->setString(SeaWordsPreferences::enabledKey, "yes");
        defaults->setString(SeaWordsPreferences::frequencyKey, "Rare");
        SeaWordsPreferences preferences(defaults);
        EXPECT_TRUE(preferences.enabled().get()) << "a stored value that is not a Boolean reads as on";
        EXPECT_EQ(preferences.frequency().get(), SeaWordFrequency::moderate)
            << "only exactly \"rare\" is rare";
        EXPECT_FALSE(preferences.showWhenInterfaceHidden().get());
        int published = 0;
        auto subscriptions = preferences.subscribe([&] { ++published; });
        preferences.setEnabled(false);
        preferences.setFrequency(SeaWordFrequency::rare);
        preferences.setShowWhenInterfaceHidden(true);
        EXPECT_EQ(published, 3);
    }
    SeaWordsPreferences reread(suite());
    // All three values differ from what an empty suite gives (on, moderate, not shown when
    // hidden), so a write that was lost would show.
    EXPECT_EQ(reread.settings(), (tessavin::SeaWordSettings{false, SeaWordFrequency::rare, true}));
}

TEST_F(SeaWordsStageTest, AnUnopenableSuiteIsNeverReplacedByAnother)
{
    kit::LogCapture log;
    // Both variables point into the folder checked at the end, so a fallback file placed under
    // either of them would be found there.
    auto environment = kit::Environment({{"XDG_CONFIG_HOME", folder_.string()}, {"HOME", folder_.string()}});
    // A name with no file name: the suite cannot be opened.
    EXPECT_EQ(SeaWordsSuite::open("", environment), nullptr);
    EXPECT_FALSE(log.matching("cannot be opened").empty());
    SeaWordsPreferences preferences(nullptr);
    preferences.setFrequency(SeaWordFrequency::rare);
    EXPECT_EQ(preferences.frequency().get(), SeaWordFrequency::rare) << "kept in memory for the run";
    EXPECT_FALSE(std::filesystem::exists(folder_)) << "nothing written anywhere, least of all another suite";
}

TEST_F(SeaWordsStageTest, FirstLineWritesTheScheduleAndARelaunchKeepsTheGap)
{
    auto defaults = suite();
    auto first = stage(defaults);
    EXPECT_FALSE(defaults->contains(SeaWordsStage::scheduleKey));
    const double shownAt = tickUntilShowing(*first, 0, 5000);
    // 1200 seconds is the least quiet time before a first line, twenty minutes. The assertion also
    // stops the test on the -1 of a search that found nothing.
    ASSERT_GE(shownAt, 1200);
    ASSERT_TRUE(defaults->contains(SeaWordsStage::scheduleKey));
    // The stage's language service says "en", yet the text is Chinese, so the context decides.
    // Three bytes are compared because 海 takes three in UTF-8.
    EXPECT_EQ(first->showing().get()->pick.text.substr(0, 3), "海")
        << "the context's language picks the text";
    const auto saved = first->state();

    // Relaunch 5 minutes later: seed, draws, last line and recent ids come back; quiet time starts afresh.
    auto second = stage(suite(), false, 999);
    // The second stage was offered seed 999 and the first 77, so equal seeds mean the stored one
    // was taken.
    EXPECT_EQ(second->state().seed, saved.seed);
    EXPECT_EQ(second->state().draws, saved.draws);
    EXPECT_EQ(second->state().lastShownAt, saved.lastShownAt);
    EXPECT_EQ(second->state().recentIDs, saved.recentIDs);
    EXPECT_EQ(second->state().ambientSeconds, 0);
    EXPECT_EQ(second->state().ambientThreshold, std::nullopt);
    EXPECT_EQ(second->showing().get(), std::nullopt);
    const double relaunch = shownAt + 300;
    SeaWordContext working = context(P::working);
    second->tick(working, 2, M::roundStart, kit::Date{relaunch});
    EXPECT_EQ(second->showing().get(), std::nullopt);
    // Ticks run from 300 to 478 seconds after the last line, 90 of them, each offering a
    // roundStart moment. A gap counted from the relaunch instead of the stored time would not be
    // told apart here, which is why lastShownAt is compared above.
    for (double now = relaunch; now < shownAt + 480; now += 2) {
        second->tick(working, 2, M::roundStart, kit::Date{now});
        ASSERT_EQ(second->showing().get(), std::nullopt) << "no line before 8 minutes since the last";
    }
}

TEST_F(SeaWordsStageTest, BadScheduleStartsAfreshWithANewSeed)
{
    auto defaults = suite();
    defaults->setData(SeaWordsStage::scheduleKey,
                      R"({"seed":5,"draws":3,"ambientSeconds":0,"recentIDs":[],"pending":"noon"})");
    // A pending value of "noon" without a pendingAt makes the whole schedule unusable: the stored
    // seed 5 and 3 draws go too, and the state equals a new one from seed 4242.
    EXPECT_EQ(stage(defaults, false, 4242)->state(), tessavin::SeaWordSchedulerState(4242));
    defaults->setData(
        SeaWordsStage::scheduleKey,
        R"({"seed":5,"draws":3,"ambientSeconds":9,"recentIDs":["a"],"pending":"rest","pendingAt":1})");
    // This schedule can be read, so its seed stays. The pending "rest" and the 9 quiet seconds are
    // still dropped, because neither outlives a launch.
    const auto state = stage(defaults, false, 4242)->state();
    EXPECT_EQ(state.seed, 5u);
    EXPECT_EQ(state.pending, std::nullopt);
    EXPECT_EQ(state.ambientSeconds, 0);
}

TEST_F(SeaWordsStageTest, DismissalRules)
{
    // A row puts one line on show, sends a single tick with next and moment, and says whether the
    // line stays. The flag pinned chooses between an acceptance pin and a drawn line.
    struct Row {
        const char* name;
        SeaWordContext next;
        std::optional<M> moment;
        bool pinned;
        bool stays;
    };
    SeaWordContext hidden = context(P::idle);
    hidden.interfaceHidden = true;
    const std::vector<Row> rows{
        {"work starts over an afterRound line", context(P::working), M::roundStart, false, false},
        {"resting keeps an afterRound line", context(P::resting), std::nullopt, false, true},
        {"hidden interface takes an unpinned line", hidden, std::nullopt, false, false},
        {"hidden interface keeps a pinned line", hidden, std::nullopt, true, true},
    };
    for (const Row& row : rows) {
        // Acceptance is on for every row, since presentForAcceptance does nothing without it;
        // drawn lines come through ordinary ticks.
        auto words = stage(nullptr, true);
        double now = 0;
        if (row.pinned) {
            words->presentForAcceptance("afterRound1", M::afterRound);
        } else {
            // Draw until the chance lets an afterRound line through.
            for (; !words->showing().get() && now < 1000; now += 2)
                words->tick(context(P::idle), 2, M::afterRound, kit::Date{now});
        }
        ASSERT_TRUE(words->showing().get()) << row.name;
        // Within the minimum gap, so no new line can replace the one taken away.
        words->tick(row.next, 2, row.moment, kit::Date{now + 10});
        // The loop adds 2 after the tick that showed the line, so a line shown at 0 gets its next
        // tick at 12, far inside the 480 seconds of the gap.
        EXPECT_EQ(words->showing().get().has_value(), row.stays) << row.name;
    }

    // Dismissing clears a pending moment; the roundStart passed to the dismissing tick is recorded after.
    auto words = stage(nullptr);
    double now = 0;
    for (; !words->showing().get() && now < 1000; now += 2)
        words->tick(context(P::idle), 2, M::afterRound, kit::Date{now});
    ASSERT_TRUE(words->showing().get());
    // The id is copied while the line shows, as there is nothing to read it from after the
    // dismissal.
    const auto id = words->showing().get()->id;
    words->tick(context(P::working), 2, M::roundStart, kit::Date{now + 2});
    EXPECT_FALSE(words->showing().get());
    words->finished(id);
    EXPECT_FALSE(words->showing().get()) << "finishing a dismissed line does nothing";
}

TEST_F(SeaWordsStageTest, FinishedAndAcceptancePins)
{
    auto words = stage(nullptr, true);
    words->presentForAcceptance("not-there", M::evening);
    ASSERT_TRUE(words->showing().get());
    // The evening moment passed along doesn't narrow the fallback: the first word of the whole
    // corpus is taken, here an ambient one.
    EXPECT_EQ(words->showing().get()->pick.word.id, "ambient0") << "an unknown id pins the first line";
    EXPECT_TRUE(words->showing().get()->pinned);
    words->finished(kit::UUID::random());
    EXPECT_TRUE(words->showing().get()) << "another showing's id changes nothing";
    words->finished(words->showing().get()->id);
    EXPECT_FALSE(words->showing().get());

    auto notAcceptance = stage(nullptr, false);
    notAcceptance->presentForAcceptance("ambient0", M::ambient);
    EXPECT_FALSE(notAcceptance->showing().get());

    // The two environments differ only in the defaults suite. Acceptance is active with the check
    // suite and refused with the app's own, though everything else is set.
    const kit::Environment active({{"VELMORA_ACCEPTANCE_SCENES", "a"},
                                   {"VELMORA_ACCEPTANCE_DIR", "/tmp/x"},
                                   {"VELMORA_DATA_PATH", "/tmp/y"},
                                   {"VELMORA_DEFAULTS_SUITE", "org.sorelle.velmora.check.one"}});
    EXPECT_TRUE(ShellAcceptance::isActive(active, false));
    const kit::Environment released({{"VELMORA_ACCEPTANCE_SCENES", "a"},
                                     {"VELMORA_ACCEPTANCE_DIR", "/tmp/x"},
                                     {"VELMORA_DATA_PATH", "/tmp/y"},
                                     {"VELMORA_DEFAULTS_SUITE", "org.sorelle.velmora.app"}});
    EXPECT_FALSE(ShellAcceptance::isActive(released, false));
}

TEST_F(SeaWordsStageTest, CorpusFromResources)
{
    std::filesystem::create_directories(folder_ / "Words");
    EXPECT_TRUE(SeaWordsStage::loadCorpus(kit::Resources({folder_})).words.empty()) << "missing: empty";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next line loads it. With nothing in Words, the file at the top is used.
    std::ofstream(folder_ / "sea-words.json")
        << R"({"schemaVersion":1,"words":[{"id":"top","zh":"海","en":"Sea","origin":"original","moments":["rest"]}]})";
    EXPECT_EQ(SeaWordsStage::loadCorpus(kit::Resources({folder_})).words.at(0).id, "top");
    std::ofstream(folder_ / "Words" / "sea-words.json") << R"({"schemaVersion":1,"words":[{"id":"x"}]})";
    // The file in Words goes before the one at the top, and a word without its fields spoils it.
    // The good top file is not used in its place.
    EXPECT_TRUE(SeaWordsStage::loadCorpus(kit::Resources({folder_})).words.empty()) << "undecodable: empty";
    const auto shipped =
        SeaWordsStage::loadCorpus(kit::Resources({std::filesystem::path(SORELLE_SOURCE_DIR) / "resources"}));
    EXPECT_GE(shipped.words.size(), 36u);
}
