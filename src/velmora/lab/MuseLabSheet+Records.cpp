// The records page: the finished practices kept on this computer, newest first, each with how long it
// lasted and, for the sensor modes, how much of that time gave data, usable data and interpretable data,
// never a score; the export of the list and the confirmation that deletes one summary. The coverage
// summary and the time text are shared with the training page (MuseLabSheet+Coverage.cpp).
#include "velmora/lab/MuseLabSheet.hpp"
#include "velmora/lab/MuseLabSheet+Shared.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Presentation.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "tessavin/headband/BiofeedbackMode.hpp"
#include "tessavin/headband/PhysiologySignalBlocker.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/headband/HeadbandLiveModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/lab/LabWholeNumber.hpp"
#include "velmora/sheets/SheetDates.hpp"
#include "velmora/ui/DazirButtonStyle.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {
namespace {

kit::View mutedText(const std::string& text, double size)
{
    return kit::Text(text).font(kit::Font::system(size)).foregroundColor(DazirTheme::muted());
}

} // namespace

// The trash button only says which summary waits; nothing goes before the sheet's confirmation.
kit::View MuseLabSheet::summaryCard(const tessavin::BiofeedbackSummary& summary, std::size_t index,
                                    const ViewState& state) const
{
    const std::string position = std::to_string(index);
    const kit::Binding<std::optional<kit::UUID>> pending = state.pendingDelete;
    const kit::UUID id = summary.id;
    std::vector<kit::View> items{
        kit::HStack(kit::VAlign::center, std::nullopt,
                    {kit::Text(L10n::resolveStatus(std::string(tessavin::label(summary.mode)), 0))
                         .font(kit::Font::system(14)),
                     kit::Spacer(),
                     mutedText(L10n::text(summary.completed ? "完成预设时长" : "主动结束"), 10)
                         .accessibilityIdentifier("recordEnding." + position),
                     kit::Button(kit::SymbolImage("trash"), [pending, id] { pending.set(id); })
                         .buttonStyle(kit::PlainButtonStyle())
                         .accessibilityLabel(L10n::text("删除"))
                         .accessibilityIdentifier("deleteRecord." + position)}),
        mutedText(SheetDates::abbreviatedDateShortTime(summary.startedAt, model_->engine().calendar()), 10)
            .accessibilityIdentifier("recordDate." + position),
        kit::Text(L10n::format("练习 {0}", timeText(summary.duration))).font(mono(11)),
    };
    if (tessavin::accountsCoverage(summary.mode)) {
        items.push_back(coverageSummary(summary.receivedSeconds, summary.validSeconds,
                                        summary.interpretedSeconds, summary.reasonSeconds));
    } else {
        items.push_back(mutedText(L10n::text("无需传感器的练习"), 10));
    }
    if (summary.meanBPM) {
        items.push_back(kit::Text(filled("候选平均脉搏 %.0f bpm", "%.0f", fixed(*summary.meanBPM, 0)))
                            .font(kit::Font::system(11)));
    }
    if (summary.meanStillness) {
        items.push_back(kit::Text(L10n::format("有数据时，{0}% 时间未检出明显头动",
                                               labWholeText(*summary.meanStillness * 100)))
                            .font(kit::Font::system(11)));
    }
    return kit::VStack(kit::HAlign::leading, 8, std::move(items))
        .padding(14)
        .background(
            kit::Shape::roundedRectangle(10, kit::CornerStyle::continuous).fill(kit::Color::white(0.035)))
        .clipShape(kit::Shape::roundedRectangle(10, kit::CornerStyle::continuous))
        .id(id.uuidString())
        .accessibilityIdentifier("record." + position);
}

kit::View MuseLabSheet::historyContent(const ViewState& state) const
{
    HeadbandLiveModel* muse = muse_.get();
    const auto& summaries = muse->summaries();
    std::vector<kit::View> items{
        kit::HStack(kit::VAlign::center, std::nullopt,
                    {kit::Text(L10n::text("本机训练记录")).font(kit::Font::system(17)), kit::Spacer(),
                     kit::Button(L10n::text("导出 JSON…"), [muse] { muse->exportSummaries(); })
                         .buttonStyle(DazirButtonStyle{false})
                         .disabled(summaries.empty())}),
    };
    if (const auto& error = muse->historyError()) {
        items.push_back(note(L10n::resolveStatus(*error, 0), 12, DazirTheme::sand())
                            .accessibilityIdentifier("historyError"));
    }
    if (summaries.empty()) {
        items.push_back(mutedText(L10n::text("完成一次练习后，时长和测量覆盖会留在这里。"), 12));
    }
    for (std::size_t k = 0; k < summaries.size(); ++k) {
        items.push_back(summaryCard(summaries[k], k, state));
    }
    return kit::VStack(kit::HAlign::leading, 18, std::move(items));
}

// Cancel, delete, or any other way the alert goes (Esc) clears what waits, so it never comes back by
// itself. The alert closes before its button acts, so "删除" holds the identifier it was drawn with.
kit::View MuseLabSheet::attachDeleteConfirmation(kit::View sheet, const ViewState& state) const
{
    const kit::Binding<std::optional<kit::UUID>> pending = state.pendingDelete;
    const std::optional<kit::UUID> waiting = pending.get();
    kit::Binding<bool> shown{[pending] { return pending.get().has_value(); },
                             [pending](bool show) {
                                 if (!show) {
                                     pending.set(std::nullopt);
                                 }
                             }};
    HeadbandLiveModel* muse = muse_.get();
    return sheet.alert(
        L10n::text("删除这条训练摘要？"), shown,
        {{L10n::text("取消"), kit::AlertButton::Role::cancel, [pending] { pending.set(std::nullopt); }},
         {L10n::text("删除"), kit::AlertButton::Role::destructive,
          [muse, pending, waiting] {
              if (waiting) {
                  muse->deleteSummary(*waiting);
              }
              pending.set(std::nullopt);
          }}},
        L10n::text("只删除本机这一条摘要，不影响任务和海洋。"));
}

} // namespace velmora
