/*
 * Checks the text a breathing caption shows at given moments, by asking it for content at offsets
 * from a fixed epoch and comparing the Chinese strings. The first test walks the timeline of the
 * immersive and the standard presentation. The second checks that reduced motion, whether set on
 * the caption or passed in with the call, gives one unchanging text, which the rendered view also
 * carries as its accessibility label.
 */
#include "velmora/KitHarness.hpp"
#include "velmora/protection/BreathingCaption.hpp"

#include <gtest/gtest.h>

namespace {

using velmora::BreathingCaption;

TEST(BreathingCaption, SettlesForEightSecondsThenNamesTheHalfOfTheBreath)
{
    kit_harness::Language chinese("zh_CN.UTF-8");
    const kit::Date epoch{700'000'000};
    BreathingCaption caption{epoch, 4, 6, false, BreathingCaption::Presentation::immersive};
    struct Row {
        double at;
        const char* title;
        const char* detail;
    };
    // The breath is counted from the epoch, not from the end of settling. With 4 s in and 6 s out,
    // second 8 falls in the exhale, 10 starts a new inhale and 14 is 4 s into it, so exhale again.
    // The row at -3 covers a clock reading before the epoch.
    for (const auto& row :
         std::vector<Row>{{-3, "放松肩膀，让呼吸自然发生", "极光会陪着你慢慢起伏，不必跟上。"},
                          {0, "放松肩膀，让呼吸自然发生", "极光会陪着你慢慢起伏，不必跟上。"},
                          {7.9, "放松肩膀，让呼吸自然发生", "极光会陪着你慢慢起伏，不必跟上。"},
                          {8, "慢慢呼气", "4 秒吸气 · 6 秒呼气 · 不必跟上"},
                          {10, "缓缓吸气", "4 秒吸气 · 6 秒呼气 · 不必跟上"},
                          {14, "慢慢呼气", "4 秒吸气 · 6 秒呼气 · 不必跟上"}}) {
        const auto content = caption.caption(epoch.addingTimeInterval(row.at), false);
        EXPECT_EQ(content.title, row.title) << row.at;
        EXPECT_EQ(content.detail, row.detail) << row.at;
    }
    EXPECT_EQ(caption.caption(epoch.addingTimeInterval(20), false).accessibilityLabel,
              "视觉呼吸引导，不测量呼吸。缓缓吸气；可以按自己的节奏。");

    // Whole seconds, cut towards zero; the standard caption does not settle.
    BreathingCaption standard{epoch, 4.9, 6.2, false, BreathingCaption::Presentation::standard};
    const auto early = standard.caption(epoch.addingTimeInterval(1), false);
    EXPECT_EQ(early.title, "缓缓吸气");
    EXPECT_EQ(early.detail, "4 秒吸气 · 6 秒呼气 · 不必跟上");
}

TEST(BreathingCaption, ReducedMotionIsOneStillLine)
{
    kit_harness::Language chinese("zh_CN.UTF-8");
    const kit::Date epoch{700'000'000};
    const BreathingCaption::Content still{"按自己的节奏呼吸", "不必跟上。也可以闭眼，或离开屏幕。",
                                          "静态呼吸提示，不测量呼吸。可以按自己的节奏。"};
    BreathingCaption own{epoch, 4, 6, true, BreathingCaption::Presentation::immersive};
    BreathingCaption system{epoch, 4, 6, false, BreathingCaption::Presentation::immersive};
    // These moments would differ in an animated caption: settling, inhale, exhale.
    for (double at : {0.0, 3.0, 9.0, 1000.0}) {
        EXPECT_EQ(own.caption(epoch.addingTimeInterval(at), false), still) << at;
        EXPECT_EQ(system.caption(epoch.addingTimeInterval(at), true), still) << at;
    }

    // The view carries the one accessibility element with that label.
    kit_harness::Stage stage([&] { return own.body(epoch, false); }, {500, 120});
    EXPECT_EQ(stage.byId("breathingCaption").label, still.accessibilityLabel);
}

} // namespace
