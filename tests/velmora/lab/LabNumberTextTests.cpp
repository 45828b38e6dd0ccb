#include "velmora/KitHarness.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/lab/LabNumberText.hpp"

#include <gtest/gtest.h>

namespace {

// The looked-up text decides where the numbers go, but never more than that: a translation with places of
// another kind, or more places than values, prints them as written instead of reading past the numbers.
TEST(LabNumberText, FillsOnlyFixedPointPlacesOfTheLookedUpText)
{
    const velmora::L10n::Catalog table = {
        {"标称 %.0f", "Nominal %.0f"},
        {"最后有效包 %.2f 秒前 · 时钟差 %.3f 秒", "%s %n %d %.2f%% then %.3f then %.1f %"},
    };
    struct Row {
        const char* language;
        const char* key;
        std::initializer_list<double> values;
        std::string expected;
    };
    const Row rows[] = {
        {"zh_CN.UTF-8", "标称 %.0f", {255.6}, "标称 256"},
        {"en_US.UTF-8", "标称 %.0f", {52}, "Nominal 52"},
        {"zh_CN.UTF-8",
         "最后有效包 %.2f 秒前 · 时钟差 %.3f 秒",
         {0.254, -0.0125},
         "最后有效包 0.25 秒前 · 时钟差 -0.013 秒"},
        {"en_US.UTF-8",
         "最后有效包 %.2f 秒前 · 时钟差 %.3f 秒",
         {1.5, 2},
         "%s %n %d 1.50% then 2.000 then %.1f %"},
        {"zh_CN.UTF-8", "实收 %.1f Hz", {}, "实收 %.1f Hz"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        kit_harness::Language language(row.language, table);
        EXPECT_EQ(velmora::labNumbers(row.key, row.values), row.expected);
    }
}

TEST(LabNumberText, CountsAreListedByKey)
{
    EXPECT_EQ(velmora::labCounts(std::map<std::string, std::int64_t>{}), "");
    EXPECT_EQ(velmora::labCounts(std::map<std::string, std::int64_t>{{"timelineGap", 2}, {"badValue", 10}}),
              "badValue: 10 · timelineGap: 2");
    EXPECT_EQ(velmora::labCounts(std::map<std::string, int>{{"pipelineVersion", 3}}), "pipelineVersion: 3");
}

} // namespace
