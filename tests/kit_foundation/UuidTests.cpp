/*
 * Pins down UUID text, version and order: parsing takes either letter case but one strict
 * 36-character layout, printing gives upper case, and whatever was printed parses back to an equal
 * value.
 */
#include "kit/foundation/Uuid.hpp"

#include <gtest/gtest.h>
#include <random>
#include <unordered_set>

namespace {

using kit::UUID;

TEST(Uuid, ParsesAndPrintsUpperCase)
{
    auto id = UUID::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(id->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(UUID::parse(id->uuidString()), id);
    EXPECT_EQ(id->bytes()[0], 0xE6);
    EXPECT_EQ(id->bytes()[15], 0x5F);
    EXPECT_EQ(UUID().uuidString(), "00000000-0000-0000-0000-000000000000");
}

TEST(Uuid, RejectsAnythingButTheStrictForm)
{
    const char* cases[] = {
        "",
        "E621E1F8-C36C-495A-93FC-0C247A3E6E5",   // 35 characters
        "E621E1F8-C36C-495A-93FC-0C247A3E6E5F0", // 37
        "E621E1F8C36C-495A-93FC-0C247A3E6E5F0",  // hyphen missing
        "E621E1F-8C36C-495A-93FC-0C247A3E6E5F",  // hyphen misplaced
        "G621E1F8-C36C-495A-93FC-0C247A3E6E5F",
        "{621E1F8-C36C-495A-93FC-0C247A3E6E5F}",
        "E621E1F8-C36C-495A-93FC-0C247A3E6E5 ",
        "E621E1F8 C36C 495A 93FC 0C247A3E6E5F",
        "+621E1F8-C36C-495A-93FC-0C247A3E6E5F",
    };
    for (const char* text : cases) {
        EXPECT_FALSE(UUID::parse(text).has_value()) << text;
    }
}

TEST(Uuid, RandomIdentifiersAreVersionFour)
{
    // Two generators with one seed must give one identifier, so the result depends on the
    // generator passed in. `seeded` has moved on by then, so the loop below draws new values from
    // it.
    std::mt19937_64 seeded(42);
    std::mt19937_64 sameSeed(42);
    EXPECT_EQ(UUID::random(seeded), UUID::random(sameSeed));

    std::unordered_set<UUID> seen;
    for (int i = 0; i < 200; ++i) {
        const UUID id = i % 2 ? UUID::random() : UUID::random(seeded);
        const std::string text = id.uuidString();
        ASSERT_EQ(text.size(), 36u);
        // Character 14 opens the third group (8 + 1 + 4 + 1) and holds the version. Character 19
        // opens the fourth, where the variant bits 10 leave only 8, 9, A or B.
        EXPECT_EQ(text[14], '4') << text;
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
        EXPECT_TRUE(seen.insert(id).second) << "repeated " << text;
    }
}

TEST(Uuid, OrdersByBytes)
{
    // `low` ends in 0xFF and `high` starts with 0x01, so comparing from the last byte would
    // reverse them.
    const UUID low = *UUID::parse("00000000-0000-0000-0000-0000000000FF");
    const UUID high = *UUID::parse("01000000-0000-0000-0000-000000000000");
    EXPECT_LT(low, high);
    EXPECT_NE(std::hash<UUID>{}(low), std::hash<UUID>{}(high));
}

} // namespace
