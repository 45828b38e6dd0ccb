// Shaped text is kept for views rebuilt with the same text, style and bounds.
#include "kit/ui/Graphics.hpp"
#include "kit/ui/TextLayoutCache.hpp"

#include <gtest/gtest.h>

using namespace kit;

namespace {

// The layouts are empty because the cache tests compare pointers, never contents.
std::shared_ptr<const TextLayout> someLayout()
{
    return std::make_shared<TextLayout>();
}

TextStyle bodyStyle()
{
    TextStyle style;
    style.font = Font::system(13);
    return style;
}
const TextStyle body = bodyStyle();

} // namespace

TEST(TextLayoutCache, FindsOnlyWhatWasShapedForTheSameTextStyleAndBounds)
{
    TextLayoutCache cache;
    const auto layout = someLayout();
    cache.insert("功能 3", body, 80, std::nullopt, layout);
    EXPECT_EQ(cache.find("功能 3", body, 80, std::nullopt), layout);

    // Each lookup below changes one part of the key and leaves the rest as inserted, so a hit
    // would name the part that the cache ignores.
    TextStyle bold = body;
    bold.font.weight = FontWeight::bold;
    TextStyle tracked = body;
    tracked.tracking = 0.5;
    TextStyle limited = body;
    limited.lineLimit = 1;
    EXPECT_EQ(cache.find("功能 4", body, 80, std::nullopt), nullptr);
    EXPECT_EQ(cache.find("功能 3", bold, 80, std::nullopt), nullptr);
    EXPECT_EQ(cache.find("功能 3", tracked, 80, std::nullopt), nullptr);
    EXPECT_EQ(cache.find("功能 3", limited, 80, std::nullopt), nullptr);
    EXPECT_EQ(cache.find("功能 3", body, 81, std::nullopt), nullptr);
    // No bound at all is a different key from a bound of 80.
    EXPECT_EQ(cache.find("功能 3", body, std::nullopt, std::nullopt), nullptr);
    EXPECT_EQ(cache.find("功能 3", body, 80, 20), nullptr);
}

// With room for 8 entries, 41 are inserted. The oldest one survives because each round looks it up
// again, while rows that are not asked for make way.
TEST(TextLayoutCache, StaysBoundedAndKeepsWhatIsInUse)
{
    TextLayoutCache cache(8);
    const auto kept = someLayout();
    cache.insert("kept", body, std::nullopt, std::nullopt, kept);
    for (int i = 0; i < 40; ++i) {
        cache.insert("row " + std::to_string(i), body, std::nullopt, std::nullopt, someLayout());
        // A label drawn every frame is looked up every frame.
        ASSERT_EQ(cache.find("kept", body, std::nullopt, std::nullopt), kept) << i;
        EXPECT_LE(cache.size(), 8u);
    }
    EXPECT_EQ(cache.find("row 0", body, std::nullopt, std::nullopt), nullptr);
    EXPECT_NE(cache.find("row 39", body, std::nullopt, std::nullopt), nullptr);
}

TEST(TextLayoutCache, TheTextEngineShapesTheSameTextOnceAndOtherTextAfresh)
{
    // An equal pointer means the engine handed back the stored layout; a fresh shaping would give
    // another object.
    auto engine = Graphics::textEngine();
    const auto first = engine->layout("此刻，只做这一件", body, 200, std::nullopt);
    EXPECT_EQ(engine->layout("此刻，只做这一件", body, 200, std::nullopt), first);
    const auto narrower = engine->layout("此刻，只做这一件", body, 40, std::nullopt);
    EXPECT_NE(narrower, first);
    // At 40 instead of 200 the text has to wrap into more lines, so a layout reused for the wrong
    // width would show here.
    EXPECT_GT(narrower->lineCount, first->lineCount);
    EXPECT_NE(narrower->contentDigest, first->contentDigest);
}
