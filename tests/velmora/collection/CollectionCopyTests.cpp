/*
 * Checks the words and symbols shown for species, milestones and keepsakes, in Chinese and in
 * English. The text tests first put a language override in force for their scope, then call the
 * copy functions, which take no language argument and so answer from the override that is alive at
 * that moment. The Chinese overrides are given an empty catalog, the English one a table read from
 * the resources folder. The last test pins a symbol to each milestone, draws it, and writes all of
 * them on one sheet as a PNG.
 */
#include "kit/foundation/Resources.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Symbols.hpp"
#include "helpers/ImageRegions.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "velmora/collection/CollectionCopy.hpp"
#include "velmora/collection/CollectionSheet.hpp"
#include "velmora/collection/JourneyAnnouncementView.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include "TestPaths.hpp"

using namespace velmora;
using tessavin::CollectionKeepsake;
using tessavin::JourneyMilestone;

namespace {

/// The interface in English with the shipped table, for the life of the value.
struct English {
    // Preferences in a folder of this value's own, never one a run beside this one shares.
    testing_support::TemporaryFolder folder;
    // Members are built in the order they are declared and destroyed in reverse, so the folder has
    // to stay first: it is there before the preferences are opened in it and goes only after them
    // and the override.
    std::shared_ptr<kit::Defaults> defaults =
        std::make_shared<kit::Defaults>("org.sorelle.velmora.tests", folder.path());
    // LANG is handed in here, so the language asked for does not depend on the shell the tests run
    // from.
    L10n::Override override{
        defaults,
        L10n::parseCatalog(*kit::Resources({std::filesystem::path(SORELLE_SOURCE_DIR) / "resources"})
                                .readText("Localizable.json")),
        kit::Environment(kit::Environment::Variables{{"LANG", "en_US.UTF-8"}})};
};

// Source and state both go through `from`, so a test can give any text, including one like
// "elsewhere" that has no words of its own. The other fields keep their defaults.
CollectionKeepsake keepsake(const char* source, const char* state)
{
    CollectionKeepsake k;
    k.source = CollectionKeepsake::Source::from(source);
    k.state = CollectionKeepsake::State::from(state);
    return k;
}

} // namespace

TEST(CollectionCopy, ChineseTexts)
{
    const testing_support::TemporaryFolder folder;
    L10n::Override chinese(std::make_shared<kit::Defaults>("org.sorelle.velmora.tests", folder.path()), {},
                           kit::Environment(kit::Environment::Variables{{"LANG", "zh_CN.UTF-8"}}));
    // The number is padded to two digits: 7 becomes "07", while 123 is already longer and stays as
    // it is.
    EXPECT_EQ(CollectionCopy::speciesName(7, std::nullopt), "07") << "no catalog: the number stands in";
    EXPECT_EQ(CollectionCopy::speciesName(123), "123") << "a number the catalog lacks stands for itself";
    EXPECT_EQ(CollectionCopy::speciesLine(12), "一盏灯，在水上等人回家。");
    // 12 has a line of its own, but 51, just past the 1 to 50 that the English test walks through,
    // gets a general one.
    EXPECT_EQ(CollectionCopy::speciesLine(51), "这片海里的一位邻居。");
    EXPECT_EQ(CollectionCopy::cause(std::nullopt), "偶尔来访");
    EXPECT_EQ(CollectionCopy::cause(tessavin::WorldSettlementCause::dayClosed), "在收工那天到来");
    EXPECT_EQ(CollectionCopy::title(JourneyMilestone::backAfterAWhile), "隔了一阵子，又回来了");
    EXPECT_EQ(CollectionCopy::source(CollectionKeepsake::Source::from("tripoLibrary")), "预制藏品库")
        << "our library models name no outside maker";
    // A source without words of its own is shown as it was given, after the label. An empty one
    // becomes a question mark, so the line does not end in a bare colon.
    EXPECT_EQ(CollectionCopy::source(CollectionKeepsake::Source::from("")), "来源：?");
    EXPECT_EQ(CollectionCopy::source(CollectionKeepsake::Source::from("hand")), "来源：hand");
    EXPECT_EQ(CollectionCopy::keepsakeLine(keepsake("tripoLibrary", "ready"), std::nullopt),
              "从预先做好的藏品里，为这句话挑来的一件。");
    // With a name, the colon and the name go in before the full stop; with none, as above, the
    // sentence closes without them.
    EXPECT_EQ(CollectionCopy::keepsakeLine(keepsake("tripoLibrary", "ready"), std::string("贝壳")),
              "从预先做好的藏品里，为这句话挑来的一件：贝壳。");
    // The name passed here does not appear in the text, unlike for the library piece above.
    EXPECT_EQ(CollectionCopy::keepsakeLine(keepsake("tripoLive", "failed"), std::string("贝壳")),
              "Tripo 按这句话做成，漂流瓶把它带回了岛上。");
    EXPECT_EQ(CollectionCopy::keepsakeLine(keepsake("tripoLive", "pending"), std::nullopt),
              "还在海上，正在靠岸。");
    EXPECT_EQ(CollectionCopy::keepsakeLine(keepsake("elsewhere", "ready"), std::nullopt),
              "一件信物，留在岛上。");
}

TEST(CollectionCopy, EnglishTextsAndSymbols)
{
    // The value must have a name: a temporary would be destroyed at the end of its statement, and
    // the English override with it.
    English english;
    EXPECT_EQ(CollectionCopy::cause(std::nullopt), "An occasional visitor");
    EXPECT_EQ(CollectionCopy::title(JourneyMilestone::firstFloat), "The first float");
    EXPECT_EQ(CollectionCopy::keepsakeLine(keepsake("tripoLibrary", "ready"), std::string("Shell")),
              "Chosen for this sentence from the prepared collection: Shell.");
    // The Chinese lines checked above end in this mark, so finding it in an English line would
    // mean that species came through untranslated. The check names the species by number when it
    // fails.
    for (std::int64_t asset = 1; asset <= 50; ++asset)
        EXPECT_EQ(CollectionCopy::speciesLine(asset).find("\xE3\x80\x82"), std::string::npos)
            << asset; // no "。"
    for (JourneyMilestone milestone : tessavin::allJourneyMilestones()) {
        EXPECT_EQ(CollectionCopy::line(milestone).find("\xEF\xBC\x8C"), std::string::npos)
            << toString(milestone);
        EXPECT_FALSE(CollectionCopy::symbol(milestone).empty());
    }
}

// The milestone toast's words and a keepsake's title are joined by the punctuation of the interface's
// language: Chinese quotes and colon in Chinese, English ones in English.
TEST(CollectionCopy, TheToastAndAKeepsakesTitleTakeTheirLanguagesPunctuation)
{
    CollectionKeepsake k = keepsake("library", "ready");
    // The expected title has no outer spaces, so this also shows that the sentence is trimmed
    // before it is quoted.
    k.sentence = "  Send the charts  ";
    const std::vector<JourneyMilestone> first{JourneyMilestone::firstFloat};
    {
        // The inner block ends the English override before the Chinese one below begins, so the
        // two are never alive together.
        English english;
        EXPECT_EQ(CollectionSheet::keepsakeTitle(k, std::nullopt), "“Send the charts”");
        EXPECT_EQ(JourneyAnnouncementView::announcementText(first),
                  "A journey keepsake: " + CollectionCopy::title(JourneyMilestone::firstFloat));
    }
    const testing_support::TemporaryFolder folder;
    L10n::Override chinese(std::make_shared<kit::Defaults>("org.sorelle.velmora.tests", folder.path()), {},
                           kit::Environment(kit::Environment::Variables{{"LANG", "zh_CN.UTF-8"}}));
    k.sentence = "把图表发给团队";
    EXPECT_EQ(CollectionSheet::keepsakeTitle(k, std::nullopt), "「把图表发给团队」");
    EXPECT_EQ(JourneyAnnouncementView::announcementText(first),
              "一件旅程纪念：" + CollectionCopy::title(JourneyMilestone::firstFloat));
}

// Every milestone shows its own symbol, drawn by the kit at the size of a journey card's medal: a name
// without a drawing falls back to the seal, and eight of the seventeen once all showed the same seal.
TEST(CollectionCopy, EveryMilestoneShowsItsOwnSymbolWithMarks)
{
    using M = JourneyMilestone;
    // Nothing below compares the names with one another; that each milestone has its own symbol
    // rests on the names in this table being different. A new row needs a name not already used.
    const std::pair<M, const char*> rows[] = {
        {M::firstFloat, "circle.circle"},
        {M::firstFullRest, "moon.zzz"},
        {M::firstReturn, "arrow.uturn.left"},
        {M::firstTomorrowStep, "lightbulb"},
        {M::nightReview, "moon.stars"},
        {M::firstDayClosed, "sunset"},
        {M::firstMovement, "figure.walk"},
        {M::firstMeditation, "leaf"},
        {M::firstMoment, "sparkle"},
        {M::firstKeepsake, "gift"},
        {M::firstNewLife, "tree"},
        {M::sevenNewLives, "fish"},
        {M::firstVisitor, "sparkles"},
        {M::threeDays, "calendar"},
        {M::tenDays, "calendar.circle"},
        {M::hundredMinutes, "hourglass"},
        {M::backAfterAWhile, "house"},
    };
    // A milestone added without a row here stops the test, rather than going undrawn and
    // unnoticed.
    ASSERT_EQ(std::size(rows), tessavin::allJourneyMilestones().size());
    const auto medal = [](const std::string& name) {
        return kit::SymbolImage(name)
            .font(kit::Font::system(24, kit::FontWeight::light))
            .foregroundColor(DazirTheme::sand())
            .frame(40, 40);
    };
    std::vector<kit::View> tiles;
    for (const auto& [milestone, name] : rows) {
        EXPECT_TRUE(kit::Symbols::exists(name)) << name;
        EXPECT_EQ(CollectionCopy::symbol(milestone), name) << toString(milestone);
        // A known name is not enough for this test: the symbol is also drawn, at twice the size in
        // pixels, and has to leave marks on the background.
        const auto image = kit::Graphics::renderView(medal(name), {40, 40}, 2, DazirTheme::ink());
        ASSERT_TRUE(image);
        EXPECT_GT(picture_test::marked(*image, {0, 0, 40, 40}), 0.03) << name << " draws marks";
        // The tile takes its name from the copy function, not from the table, so the sheet shows
        // what the interface would show even when a row disagrees.
        tiles.push_back(medal(CollectionCopy::symbol(milestone)));
    }
    // All seventeen side by side, for the eye.
    const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "collection";
    std::filesystem::create_directories(folder);
    // The size is worked out from the tiles: 17 of 40 and 16 gaps of 4 make 744, and padding of 8
    // on both sides gives 760, the same as 17 * 44 + 12. The height is 40 + 16 = 56. Another
    // milestone means changing the 17 too.
    const auto sheet =
        kit::Graphics::renderView(kit::HStack(kit::VAlign::center, 4, std::move(tiles)).padding(8),
                                  {17 * 44 + 12, 56}, 2, DazirTheme::ink());
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(kit::Graphics::writePNG(*sheet, (folder / "milestone-symbols.png").string()));
}
