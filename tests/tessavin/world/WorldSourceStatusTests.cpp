/*
 * Checks how the list of active feedback sources is published and how the badge words it. A status
 * takes lists through update() and passes changes to subscribers of its sources, unless a list
 * forced at construction overrides them. forcedSources() works out such a list from environment
 * variables and the released flag. The badge functions need no status object: they are called
 * directly with a source list and, for texts, a translation function.
 */
#include "tessavin/world/WorldSourceBadge.hpp"
#include "tessavin/world/WorldSourceStatus.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace tessavin;
using Source = WorldFeedbackSource;

TEST(WorldSourceStatus, PublishesOnlyChanges)
{
    WorldSourceStatus status;
    std::vector<std::vector<Source>> seen;
    auto subscription = status.sources.subscribe([&](const std::vector<Source>& s) { seen.push_back(s); });
    status.update({Source::eeg});
    status.update({Source::eeg});
    status.update({});
    status.update({Source::eyes, Source::eeg});
    status.update({Source::eeg, Source::eyes}); // order counts
    // Five updates leave four entries: the repeated {eeg} is swallowed. There is no leading {}, so
    // subscribing to a fresh status delivers nothing by itself.
    EXPECT_EQ(seen, (std::vector<std::vector<Source>>{
                        {Source::eeg}, {}, {Source::eyes, Source::eeg}, {Source::eeg, Source::eyes}}));

    WorldSourceStatus forced(std::vector{Source::body});
    std::vector<std::vector<Source>> forcedSeen;
    auto other = forced.sources.subscribe([&](const std::vector<Source>& s) { forcedSeen.push_back(s); });
    forced.update({});
    forced.update({Source::eeg, Source::eyes});
    // Neither update carries {body}, yet it is the value that stands, and the subscriber hears one
    // list in all.
    EXPECT_EQ(forced.sources.get(), std::vector{Source::body});
    EXPECT_EQ(forcedSeen.size(), 1u);
}

TEST(WorldSourceStatus, ForcedSourcesOnlyForAcceptanceRuns)
{
    struct Row {
        const char* name;
        kit::Environment::Variables variables;
        bool released;
        // nullopt means that nothing is forced, an empty vector that the list is forced to be
        // empty. Merging the two would make the row that hides the badge look like one without a
        // variable.
        std::optional<std::vector<Source>> expected;
    };
    // The scenes variable only has to exist, even with an empty value. The sources text is split
    // at commas and matched exactly: "eeg, body" gives "eeg" and " body", and the second, with its
    // space, names no source.
    const std::vector<Row> rows = {
        {"pieces in order, empty ones dropped",
         {{"VELMORA_ACCEPTANCE_SCENES", "badge"}, {"VELMORA_ACCEPTANCE_SOURCES", "eyes,,eeg"}},
         false,
         std::vector{Source::eyes, Source::eeg}},
        {"nothing trimmed",
         {{"VELMORA_ACCEPTANCE_SCENES", ""}, {"VELMORA_ACCEPTANCE_SOURCES", "eeg, body"}},
         false,
         std::vector{Source::eeg}},
        {"repeats kept, unknown skipped",
         {{"VELMORA_ACCEPTANCE_SCENES", "x"}, {"VELMORA_ACCEPTANCE_SOURCES", "body,EEG,body,,"}},
         false,
         std::vector{Source::body, Source::body}},
        {"empty value hides the badge",
         {{"VELMORA_ACCEPTANCE_SCENES", "x"}, {"VELMORA_ACCEPTANCE_SOURCES", ""}},
         false,
         std::vector<Source>{}},
        {"no scenes variable", {{"VELMORA_ACCEPTANCE_SOURCES", "eeg"}}, false, std::nullopt},
        {"no sources variable", {{"VELMORA_ACCEPTANCE_SCENES", "x"}}, false, std::nullopt},
        {"released application",
         {{"VELMORA_ACCEPTANCE_SCENES", "x"}, {"VELMORA_ACCEPTANCE_SOURCES", "eeg"}},
         true,
         std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(WorldSourceStatus::forcedSources(kit::Environment(row.variables), row.released),
                  row.expected)
            << row.name;
    }
}

// Each owner (the program, a test of one view) has a status of its own: one's sources never show in another.
TEST(WorldSourceStatus, EachOwnerHasItsOwnStatus)
{
    WorldSourceStatus program;
    WorldSourceStatus other;
    EXPECT_FALSE(program.acceptanceSources()) << "no forced list unless one is handed in";
    program.update({Source::eyes});
    EXPECT_EQ(program.sources.get(), std::vector{Source::eyes});
    EXPECT_TRUE(other.sources.get().empty());
}

TEST(WorldSourceBadge, TitleReasonAndShownSources)
{
    const auto same = [](std::string_view text) { return std::string(text); };
    // "实验 · EEG" is one piece that itself contains the joint; the marked title below shows where
    // each piece ends.
    EXPECT_EQ(WorldSourceBadge::title({Source::eeg, Source::body}, same), "实验 · EEG · 身体");
    EXPECT_EQ(WorldSourceBadge::title({}, same), "");
    EXPECT_EQ(
        WorldSourceBadge::reason({Source::body}, true, same),
        "世界响应选了身体：静止与脉搏只轻调光的节奏与摆幅，不解释心理状态。\n点按打开实验室，可改回自然。");
    EXPECT_EQ(WorldSourceBadge::reason({Source::eyes}, false, same),
              "你选了让世界随闭眼估计变暗。这是实验估计，可能出错。\n可在实验室的「世界响应」中改回自然。");

    // Every piece goes through the translation on its own; the joints stay.
    const auto mark = [](std::string_view text) { return "<" + std::string(text) + ">"; };
    EXPECT_EQ(WorldSourceBadge::title({Source::eyes, Source::eeg}, mark), "<闭眼估计> · <实验 · EEG>");
    EXPECT_EQ(WorldSourceBadge::reason({Source::eeg, Source::eyes}, true, mark).find('\n'),
              WorldSourceBadge::reason({Source::eeg}, true, mark).find('\n'));

    // With the flag set, eeg is taken out wherever it stands, so {eeg, eyes, eeg} leaves {eyes};
    // without it the list keeps its given order.
    EXPECT_TRUE(WorldSourceBadge::shownSources({Source::eeg}, true).empty());
    EXPECT_EQ(WorldSourceBadge::shownSources({Source::eeg, Source::eyes, Source::eeg}, true),
              std::vector{Source::eyes});
    EXPECT_EQ(WorldSourceBadge::shownSources({Source::eeg, Source::eyes}, false),
              (std::vector{Source::eeg, Source::eyes}));
}

} // namespace
