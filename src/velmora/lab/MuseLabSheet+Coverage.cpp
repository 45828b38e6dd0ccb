// What the practice pages share: the time text and the coverage summary (seconds received, usable and
// interpretable, and the reasons for the rest) that a running sensor practice and its stored record show.
#include "velmora/lab/MuseLabSheet.hpp"
#include "velmora/lab/MuseLabSheet+Shared.hpp"

#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "tessavin/headband/PhysiologySignalBlocker.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/lab/LabWholeNumber.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {
namespace {

constexpr double shownReasonSeconds = 0.5;
constexpr std::size_t shownReasons = 3;

struct ReasonLabel {
    std::string_view key;
    const char* label;
};

// Keys written by the practice's own accounting and by older analyses; compared exactly.
constexpr std::array<ReasonLabel, 23> reasonLabels{{
    {"disconnected", "未收到数据"},
    {"noData", "未收到数据"},
    {"unavailable", "未收到数据"},
    {"noSource", "未收到数据"},
    {"discontinuity", "数据间断"},
    {"gap", "数据间断"},
    {"longGap", "数据间断"},
    {"motion", "头部运动"},
    {"contactPoor", "接触不佳"},
    {"uncalibrated", "等待基线"},
    {"calibration", "等待基线"},
    {"baseline", "等待基线"},
    {"baselineChannels", "基线通道暂不可用"},
    {"motionUnavailable", "运动数据未就绪"},
    {"headbandOff", "头带未佩戴"},
    {"headbandUnknown", "佩戴状态未知"},
    {"pulseQuality", "脉搏质量不足"},
    {"legacyUnclassified", "旧记录未区分"},
    {"waiting", "积累窗口"},
    {"qualityRejected", "信号未通过质量检查"},
    {"quality", "信号未通过质量检查"},
    {"noMeasurement", "无测量覆盖"},
    {"unobserved", "无测量覆盖"},
}};

} // namespace

// Rounded up, so a practice with 4.2 s left still shows 00:05 and never 00:00 before it ends. The value
// can come from a stored summary holding any finite number: the lab's whole-number helper clamps it.
std::string MuseLabSheet::timeText(double seconds)
{
    const auto whole = labWholeNumber(seconds, LabRounding::up);
    if (!whole) {
        return "—";
    }
    const long long n = std::max(0LL, *whole);
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld", n / 60, n % 60);
    return text;
}

std::string MuseLabSheet::coverageReason(const std::string& key)
{
    if (const auto blocker = tessavin::parsePhysiologySignalBlocker(key)) {
        return L10n::resolveStatus(tessavin::label(*blocker), 0);
    }
    for (const auto& entry : reasonLabels) {
        if (entry.key == key) {
            return L10n::text(entry.label);
        }
    }
    return key;
}

// The map comes ordered by key and the sort is stable, so equal seconds keep the key order and the line
// reads the same on every redraw.
std::string MuseLabSheet::reasonLine(const std::map<std::string, double>& reasons)
{
    std::vector<std::pair<std::string, double>> kept;
    for (const auto& [key, seconds] : reasons) {
        if (seconds >= shownReasonSeconds) { // also leaves out a value that is not a number
            kept.emplace_back(key, seconds);
        }
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string line;
    for (std::size_t k = 0; k < kept.size() && k < shownReasons; ++k) {
        line += (k ? " · " : "") +
                L10n::format("{0} {1} 秒", coverageReason(kept[k].first), labWholeText(kept[k].second));
    }
    return line;
}

kit::View MuseLabSheet::coverageValue(const std::string& title, double seconds)
{
    return kit::VStack(
               kit::HAlign::leading, 3,
               {kit::Text(title).font(kit::Font::system(9)).foregroundColor(DazirTheme::muted()),
                kit::Text(L10n::format("{0} 秒", labWholeText(seconds)))
                    .font(kit::Font::system(13, kit::FontWeight::regular, kit::FontDesign::monospaced))})
        .frame(kit::FrameBounds{.maxWidth = unbounded, .alignment = kit::Alignment::leading()});
}

kit::View MuseLabSheet::coverageSummary(double received, double usable, double interpreted,
                                        const std::map<std::string, double>& reasons)
{
    std::vector<kit::View> items{
        kit::HStack(
            kit::VAlign::center, 16,
            {coverageValue(L10n::text("收到数据"), received).accessibilityIdentifier("coverage.received"),
             coverageValue(L10n::text("质量可用"), usable).accessibilityIdentifier("coverage.usable"),
             coverageValue(L10n::text("可解释"), interpreted)
                 .accessibilityIdentifier("coverage.interpreted")}),
    };
    if (!reasons.empty()) {
        items.push_back(note(reasonLine(reasons), 10, DazirTheme::muted(), 4)
                            .accessibilityIdentifier("coverage.reasons"));
    }
    return kit::VStack(kit::HAlign::leading, 7, std::move(items));
}

} // namespace velmora
