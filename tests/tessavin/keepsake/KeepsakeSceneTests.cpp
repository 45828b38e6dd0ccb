/*
 * Checks value equality of a keepsake scene and its items: item order, the kind of phase, the path
 * it carries and the plain fields all have to take part in the comparison. Values come from the
 * local helper and differ from their partner in a single respect, so a failed line points to the
 * part that was ignored.
 */
#include "KeepsakeTestSupport.hpp"

#include "tessavin/keepsake/KeepsakeScene.hpp"

#include <gtest/gtest.h>

namespace {

using namespace tessavin;
using Phase = KeepsakeSceneItem::Phase;

KeepsakeSceneItem item(int n, Phase phase)
{
    return KeepsakeSceneItem{keepsake_testing::uuid(n), n, std::move(phase), "2025-03-01", "caption"};
}

TEST(KeepsakeSceneTest, EqualityRows)
{
    EXPECT_EQ(KeepsakeScene::empty(), KeepsakeScene{});
    const KeepsakeScene ab{{item(1, Phase::drifting()), item(2, Phase::arriving("/k/2.glb"))}};
    const KeepsakeScene ba{{item(2, Phase::arriving("/k/2.glb")), item(1, Phase::drifting())}};
    EXPECT_NE(ab, ba);
    KeepsakeScene placed = ab;
    // The path stays the same and just the kind of phase changes; comparing paths alone would miss
    // this.
    placed.items[1].phase = Phase::placed("/k/2.glb");
    EXPECT_NE(ab, placed);
    EXPECT_EQ(ab, (KeepsakeScene{{item(1, Phase::drifting()), item(2, Phase::arriving("/k/2.glb"))}}));

    EXPECT_NE(Phase::arriving("/u"), Phase::placed("/u"));
    EXPECT_EQ(Phase::arriving("/u"), Phase::arriving("/u"));
    EXPECT_NE(Phase::arriving("/u1"), Phase::arriving("/u2"));
    EXPECT_EQ(Phase::drifting(), Phase::drifting());

    KeepsakeSceneItem other = item(1, Phase::drifting());
    other.caption = "else";
    EXPECT_NE(other, item(1, Phase::drifting()));
    // Rebuilt before the next change, since a leftover difference would make the later checks pass
    // by themselves.
    other = item(1, Phase::drifting());
    other.dayKey = "2025-03-02";
    EXPECT_NE(other, item(1, Phase::drifting()));
    other = item(1, Phase::drifting());
    other.ordinal = 5;
    EXPECT_NE(other, item(1, Phase::drifting()));
}

} // namespace
