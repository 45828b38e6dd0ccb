/*
 * Names the obstacles to reading EEG and maps a channel verdict onto one of them. Text conversion
 * works from one table, by row number from value to text and by search from text to value.
 * `blockerFor` is separate from the table and folds the finer verdicts into fewer obstacles.
 */
#include "tessavin/headband/PhysiologySignalBlocker.hpp"

#include <array>

namespace tessavin {
namespace {

struct SignalBlockerEntry {
    PhysiologySignalBlocker value;
    std::string_view name;
    std::string_view label;
};

// Row n must describe the enumerator with value n, because `toString` and `label` index without
// comparing `value`. A new case needs its row at the same position and a larger array size.
constexpr std::array<SignalBlockerEntry, 8> signalBlockerEntries{{
    {PhysiologySignalBlocker::none, "none", "可分析"},
    {PhysiologySignalBlocker::warmingUp, "warmingUp", "等待连续子窗"},
    {PhysiologySignalBlocker::contact, "contact", "接触不足"},
    {PhysiologySignalBlocker::sdkQuality, "sdkQuality", "SDK 标记干扰"},
    {PhysiologySignalBlocker::artifact, "artifact", "运动或伪迹"},
    {PhysiologySignalBlocker::invalidSamples, "invalidSamples", "样本质量不足"},
    {PhysiologySignalBlocker::streamGap, "streamGap", "采样中断"},
    {PhysiologySignalBlocker::stale, "stale", "数据过期"},
}};

} // namespace

std::string_view toString(PhysiologySignalBlocker blocker)
{
    return signalBlockerEntries[static_cast<std::size_t>(blocker)].name;
}

std::optional<PhysiologySignalBlocker> parsePhysiologySignalBlocker(std::string_view text)
{
    for (const auto& entry : signalBlockerEntries) {
        if (entry.name == text)
            return entry.value;
    }
    return std::nullopt;
}

std::string_view label(PhysiologySignalBlocker blocker)
{
    return signalBlockerEntries[static_cast<std::size_t>(blocker)].label;
}

PhysiologySignalBlocker blockerFor(PhysiologyQuality quality)
{
    // There is no `default`, so a compiler that warns about unhandled enumerators can point here
    // when a verdict is added.
    switch (quality) {
    case PhysiologyQuality::waiting:
        return PhysiologySignalBlocker::warmingUp;
    case PhysiologyQuality::good:
        return PhysiologySignalBlocker::none;
    case PhysiologyQuality::contactPoor:
        return PhysiologySignalBlocker::contact;
    case PhysiologyQuality::sdkSignalRejected:
        return PhysiologySignalBlocker::sdkQuality;
    case PhysiologyQuality::motion:
        return PhysiologySignalBlocker::artifact;
    case PhysiologyQuality::stale:
        return PhysiologySignalBlocker::stale;
    case PhysiologyQuality::discontinuity:
        return PhysiologySignalBlocker::streamGap;
    // Several verdicts share this answer, `highFrequencyArtifact` among them: it does not become
    // `artifact`, which comes from `motion` alone.
    case PhysiologyQuality::missing:
    case PhysiologyQuality::flatline:
    case PhysiologyQuality::excessiveAmplitude:
    case PhysiologyQuality::abruptChange:
    case PhysiologyQuality::highFrequencyArtifact:
    case PhysiologyQuality::invalidMetadata:
        return PhysiologySignalBlocker::invalidSamples;
    }
    // Reached only by a value that is no enumerator; it counts as an obstacle, not as `none`.
    return PhysiologySignalBlocker::invalidSamples;
}

} // namespace tessavin
