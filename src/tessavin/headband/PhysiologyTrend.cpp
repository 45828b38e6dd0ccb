/*
 * Converts a trend to its stored name or display label through a table indexed by enum value, and
 * back from the name by searching it.
 */
#include "tessavin/headband/PhysiologyTrend.hpp"

#include <array>

namespace tessavin {
namespace {

struct TrendEntry {
    PhysiologyTrend value;
    std::string_view name;
    std::string_view label;
};

// Keep the enum's order: `similar` has value 2 and so reads row 2. Labels can change freely, but
// changed names no longer match stored text.
constexpr std::array<TrendEntry, 4> trendEntries{{
    {PhysiologyTrend::unknown, "unknown", "未知 · 暂不解释"},
    {PhysiologyTrend::lower, "lower", "低于本次基线"},
    {PhysiologyTrend::similar, "similar", "接近本次基线"},
    {PhysiologyTrend::higher, "higher", "高于本次基线"},
}};

} // namespace

std::string_view toString(PhysiologyTrend value)
{
    return trendEntries[static_cast<std::size_t>(value)].name;
}

std::optional<PhysiologyTrend> parsePhysiologyTrend(std::string_view text)
{
    for (const auto& entry : trendEntries) {
        if (entry.name == text)
            return entry.value;
    }
    return std::nullopt;
}

std::string_view label(PhysiologyTrend value)
{
    return trendEntries[static_cast<std::size_t>(value)].label;
}

} // namespace tessavin
