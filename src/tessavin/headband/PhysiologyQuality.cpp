/*
 * Keeps the stored name and the display label of each verdict in one table. `toString` and `label`
 * use the enum value as the row number, while `parsePhysiologyQuality` searches the names, so the
 * table's order matters to the first two alone.
 */
#include "tessavin/headband/PhysiologyQuality.hpp"

#include <array>
#include <utility>

namespace tessavin {
namespace {

struct QualityEntry {
    PhysiologyQuality value;
    std::string_view name;
    std::string_view label;
};

// Rows follow the declaration order of the enum. Swapping two would compile, yet `toString(good)`,
// which reads row 1, would give another verdict's name.
constexpr std::array<QualityEntry, 13> qualityEntries{{
    {PhysiologyQuality::waiting, "waiting", "积累连续窗口"},
    {PhysiologyQuality::good, "good", "通过当前质量检查"},
    {PhysiologyQuality::missing, "missing", "缺失样本"},
    {PhysiologyQuality::contactPoor, "contactPoor", "接触不良"},
    {PhysiologyQuality::sdkSignalRejected, "sdkSignalRejected", "SDK 检出信号干扰"},
    {PhysiologyQuality::flatline, "flatline", "平线／重复值"},
    {PhysiologyQuality::excessiveAmplitude, "excessiveAmplitude", "幅值过大／疑似饱和"},
    {PhysiologyQuality::abruptChange, "abruptChange", "突变／疑似伪迹"},
    {PhysiologyQuality::highFrequencyArtifact, "highFrequencyArtifact", "高频污染嫌疑"},
    {PhysiologyQuality::motion, "motion", "运动或已标记伪迹"},
    {PhysiologyQuality::stale, "stale", "数据过期"},
    {PhysiologyQuality::discontinuity, "discontinuity", "数据不连续"},
    {PhysiologyQuality::invalidMetadata, "invalidMetadata", "时间或采样率不支持"},
}};

} // namespace

std::string_view toString(PhysiologyQuality quality)
{
    return qualityEntries[static_cast<std::size_t>(quality)].name;
}

std::optional<PhysiologyQuality> parsePhysiologyQuality(std::string_view text)
{
    // The match is exact, including case: "contactPoor" is found in row 3, "ContactPoor" and empty
    // text give nothing.
    for (const auto& entry : qualityEntries) {
        if (entry.name == text)
            return entry.value;
    }
    return std::nullopt;
}

std::string_view label(PhysiologyQuality quality)
{
    return qualityEntries[static_cast<std::size_t>(quality)].label;
}

} // namespace tessavin
