/*
 * Adds the offline replay section to the page's list of rows: title and buttons first, then the
 * model's error, then its report. The rows are built afresh from the model's present state at a
 * redraw; the buttons just call the model, and its change announcement, which the page subscribes
 * to, leads back here. The report rows depend on nothing but the report handed in.
 */
#include "velmora/lab/MuseSignalDiagnosticsView.hpp"

#include "kit/ui/Button.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/lab/LabNumberText.hpp"
#include "velmora/lab/LabWholeNumber.hpp"
#include "velmora/lab/MuseSignalDiagnosticsLine.hpp"
#include "velmora/ui/DazirButtonStyle.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

using diagnostics::line;
using diagnostics::mono;

void MuseSignalDiagnosticsView::appendReplay(std::vector<kit::View>& items,
                                             const std::shared_ptr<MuseReplayModel>& replay)
{
    // The button actions hold this bare pointer and so do not prolong the model's life; the page's
    // stored state owns the model while the page shows.
    MuseReplayModel* model = replay.get();
    items.push_back(line(L10n::text("离线回放分析"), 16, std::nullopt, kit::FontWeight::light));
    items.push_back(
        line(L10n::text("使用与实时相同的管线和记录时钟重新计算；不会连接头带、改变当前世界或写入训练记录。"
                        "回放结束才校验完整文件。"),
             11, DazirTheme::muted()));
    // Read once, so that the label, the disabled state and the cancel button agree within one
    // build.
    const bool busy = model->busy();
    items.push_back(
        kit::Button(L10n::text(busy ? "正在后台分析…" : "选择记录并重新分析…"), [model] { model->choose(); })
            .buttonStyle(DazirButtonStyle{false})
            .disabled(busy));
    if (busy) {
        items.push_back(kit::Button(L10n::text("取消回放"), [model] { model->cancel(); })
                            .buttonStyle(kit::PlainButtonStyle())
                            .font(kit::Font::system(11)));
    }
    if (const auto& error = model->error()) {
        items.push_back(line(L10n::resolveStatus(*error), 11, DazirTheme::sand()));
    }
    if (const auto& report = model->report()) {
        appendReport(items, *report);
    }
}

void MuseSignalDiagnosticsView::appendReport(std::vector<kit::View>& items,
                                             const tessavin::MuseReplayReport& report)
{
    // An origin other than exactly "live", an empty one included, is labelled as synthetic, so
    // real capture is claimed just for a journal that says so.
    const std::string origin = L10n::text(report.origin == "live" ? "历史真实采集" : "合成测试");
    const std::string integrity = L10n::text(report.complete ? "完整校验通过" : "未正常结束，仅恢复完整行");
    items.push_back(line("REPLAY · " + origin + " · " + integrity, 11,
                         report.complete ? DazirTheme::sea() : DazirTheme::sand()));
    // A crafted journal can carry any finite duration: clamped before it becomes a whole number.
    items.push_back(mono(L10n::format("{0} · 预设 {1} · {2} 事件 · {3} 秒", report.model, report.preset,
                                      report.events, labWholeText(report.duration)),
                         10));
    items.push_back(coverage(report.coverage));
    items.push_back(line(L10n::format("与记录时输出对照：{0} 次，差异 {1} 次", report.comparedWindows,
                                      report.differentWindows),
                         11, report.differentWindows == 0 ? DazirTheme::sea() : DazirTheme::sand()));
    // The placeholders go by index, and {1} serves twice as the common denominator: 90 and 80
    // compared windows over 100 ticks read 90/100 and 80/100.
    items.push_back(line(L10n::format("脑电对照 {0}/{1} 次 · 身体对照 {2}/{1} 次", report.comparedWindows,
                                      report.ticks, report.auxiliaryComparedWindows),
                         10, DazirTheme::muted()));
    // The colour follows the report's own auxiliary coverage verdict, not a test of the three
    // counts shown here.
    items.push_back(
        line(L10n::format("身体输出差异 {0} 次 · 缺少历史身体输出 {1} 次 · 不支持的身体审计版本 {2} 次",
                          report.differentAuxiliaryWindows, report.missingAuxiliaryWindows,
                          report.unsupportedAuxiliaryWindows),
             10, report.hasCompleteAuxiliaryAuditCoverage() ? DazirTheme::muted() : DazirTheme::sand()));
    items.push_back(
        line(L10n::text("对照范围：脑电特征与覆盖，以及佩戴、情境、运动状态与独立时刻、脉搏候选与质量。"
                        "眼态与世界画面不在此对照范围内。"),
             10, DazirTheme::muted()));
    items.push_back(mono(L10n::format("记录版本 {0} → 分析版本 {1}", report.recordedPipelineVersion,
                                      report.processingPipelineVersion),
                         10));
    if (report.reanalyzedWithDifferentVersion()) {
        items.push_back(line(L10n::text("已用新版算法重新分析；结果变化包含版本差异，不作为旧算法复现证明。"),
                             11, DazirTheme::sand()));
    }
    // Incomplete coverage warns whatever the versions are, so it can follow the version note
    // above. Complete coverage with the same version gets the muted note on what a match means;
    // complete coverage with another version adds nothing, as the version note has already
    // qualified the result.
    if (!report.hasCompleteAuditCoverage()) {
        items.push_back(line(L10n::text("历史输出不完整；可查看重新分析，但不能确认整段输出一致。"), 11,
                             DazirTheme::sand()));
    } else if (!report.reanalyzedWithDifferentVersion()) {
        items.push_back(line(L10n::text("同版本对照包含状态、覆盖、时间和质量原因；一致不代表心理判断准确。"),
                             10, DazirTheme::muted()));
    }
    if (!report.comparisonIssues.empty()) {
        items.push_back(mono(labCounts(report.comparisonIssues), 9));
    }
}

} // namespace velmora
