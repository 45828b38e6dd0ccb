/*
 * Checks the short texts shown for a finished round and for a keepsake. Both start with the day,
 * whose year appears only when it differs from today's; a keepsake then adds its sentence,
 * squeezed onto one line by oneLineSentence.
 */
#include "velmora/world/echo/DazirEchoCaption.hpp"

#include "kit/foundation/Text.hpp"
#include "velmora/l10n/L10n.hpp"

#include <gtest/gtest.h>

namespace {

using namespace velmora;

tessavin::WorldEchoTrace trace(std::string dayKey, std::int64_t minutes)
{
    tessavin::WorldEchoTrace t;
    t.dayKey = std::move(dayKey);
    t.minutes = minutes;
    return t;
}

tessavin::KeepsakeSceneItem keepsake(std::string caption, std::string dayKey = "2026-09-19")
{
    tessavin::KeepsakeSceneItem item;
    item.dayKey = std::move(dayKey);
    item.caption = std::move(caption);
    return item;
}

// Zero minutes get a wording of their own, "less than 1 minute", instead of the number.
TEST(DazirEchoCaptionTest, ARoundShowsItsDayAndMinutes)
{
    const std::string today = "2026-12-13";
    EXPECT_EQ(DazirEchoCaption::echoCaptionText(trace("2026-09-19", 0), today),
              L10n::format("{0} · 不到 1 分钟", "09/19"));
    EXPECT_EQ(DazirEchoCaption::echoCaptionText(trace("2026-09-19", 25), today),
              L10n::format("{0} · {1} 分钟", "09/19", 25));
    EXPECT_EQ(DazirEchoCaption::echoCaptionText(trace("2025-09-19", 25), today),
              L10n::format("{0} · {1} 分钟", "2025/09/19", 25));
}

// Length is counted in graphemes, with a limit of 40: 41 become 39 and an ellipsis. Runs of white
// space shrink to one space and vanish at the ends, and a flag made of two code points stays
// whole.
TEST(DazirEchoCaptionTest, AKeepsakeSentenceStandsOnOneShortLine)
{
    const std::string forty =
        "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十";
    ASSERT_EQ(kit::graphemeCount(forty), 40u);
    struct Row {
        std::string caption;
        std::string shown;
    };
    const Row rows[] = {
        {forty, forty},
        {forty + "多",
         "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九\u2026"},
        {"     ", ""},
        {"\n\r\n\u2028", ""},
        {"海风很轻\n\n今天  做完了", "海风很轻 今天  做完了"},
        {" \t第一行\r\n第二行\t ", "第一行 第二行"},
        {"\u00A0旗\U0001F1E8\U0001F1F3\u3000", "旗\U0001F1E8\U0001F1F3"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(DazirEchoCaption::oneLineSentence(row.caption), row.shown) << row.caption;
    }
    const std::string today = "2026-12-13";
    // A blank sentence also drops the separator, so the date stands alone.
    EXPECT_EQ(DazirEchoCaption::keepsakeCaptionText(keepsake("   \n  "), today), "09/19");
    EXPECT_EQ(DazirEchoCaption::keepsakeCaptionText(keepsake("海风\n很轻", "2024-01-02"), today),
              "2024/01/02 · 海风 很轻");
}

} // namespace
