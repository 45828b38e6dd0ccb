// Eyes closed and light: the two personal references, the live estimate and how well they separate, the
// simulated dimming preview, the interval log on this computer and its export.
#include "velmora/lab/MuseLabSheet.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "tessavin/headband/EyeClosureEstimator.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/headband/HeadbandLiveModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/settings/ModelBinding.hpp"
#include "velmora/sheets/SheetDates.hpp"
#include "velmora/ui/DazirButtonStyle.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {
namespace {

using tessavin::EyeObservationState;
using tessavin::EyeReferenceStage;

// Bounds only the rows that eyeIntervalList draws. It does not shorten the model's own list and is
// not passed to the export.
constexpr std::size_t listedIntervals = 8;

// Returns the untranslated source text, so the caller has to pass it through L10n::text, as
// eyeEstimateBox does. The switch has no default, which lets a compiler point out a new
// enumerator; unknown shares the final return with a value outside the enumeration.
const char* estimateWord(EyeObservationState state)
{
    switch (state) {
    case EyeObservationState::open:
        return "可能睁眼";
    case EyeObservationState::closed:
        return "可能闭眼";
    case EyeObservationState::unknown:
        break;
    }
    return "未知";
}

} // namespace

// The placeholder argument must stay identical to the one inside the pattern, and the 2 given to
// fixed must agree with its two decimals. A contrast of 1.5 reads "参考差异 1.50".
std::string MuseLabSheet::contrastLine(double contrast)
{
    return filled("参考差异 %.2f", "%.2f", fixed(contrast, 2));
}

// Everything shown is read from the model while the view is built, and nothing is cached here. The
// colour follows the state as well as the word, so an unknown estimate looks muted and never takes
// the accent colour of a real one.
kit::View MuseLabSheet::eyeEstimateBox() const
{
    const HeadbandLiveModel& muse = *muse_;
    const EyeObservationState state = muse.eyeState();
    std::vector<kit::View> items{
        kit::VStack(kit::HAlign::leading, 7,
                    {kit::Text(L10n::format("当前 · {0}", L10n::text(estimateWord(state))))
                         .font(kit::Font::system(16))
                         .foregroundColor(state == EyeObservationState::unknown ? DazirTheme::muted()
                                                                                : DazirTheme::sea())
                         .accessibilityIdentifier("eyeEstimate"),
                     note(L10n::resolveStatus(muse.eyeReferenceStatus(), 0), 11, DazirTheme::muted())}),
        kit::Spacer(),
    };
    // The contrast is optional. Without one the row ends at the spacer instead of showing 0.00,
    // which would read as two references that do not differ at all.
    if (const auto contrast = muse.eyeEstimator().referenceContrast()) {
        items.push_back(
            kit::Text(contrastLine(*contrast))
                .font(kit::Font::system(10, kit::FontWeight::regular, kit::FontDesign::monospaced))
                .foregroundColor(DazirTheme::muted())
                .accessibilityIdentifier("eyeContrast"));
    }
    return kit::HStack(kit::VAlign::center, std::nullopt, std::move(items))
        .padding(15)
        .background(kit::Shape::roundedRectangle(10, kit::CornerStyle::continuous)
                        .fill(DazirTheme::sea().opacity(0.045)));
}

// Both references need live EEG; the closed one also needs the open one taken and nothing collecting.
kit::View MuseLabSheet::eyeReferenceButtons() const
{
    // The button actions capture this plain pointer and not the sheet, so the model has to outlive
    // the views built here.
    HeadbandLiveModel* muse = muse_.get();
    const bool live = realEEGArriving(*muse);
    // Being live is tested again for the closed reference: if EEG stops after the open one was
    // taken, the stage alone would still allow a press. The stage test is an equality, so every
    // other stage keeps the button disabled.
    const bool closedReady = live && muse->eyeEstimator().stage() == EyeReferenceStage::needsClosed;
    return kit::HStack(kit::VAlign::center, 12,
                       {kit::Button(L10n::text("采集睁眼参考"), [muse] { muse->beginOpenEyeReference(); })
                            .buttonStyle(DazirButtonStyle{false})
                            .disabled(!live),
                        kit::Button(L10n::text("采集闭眼参考"), [muse] { muse->beginClosedEyeReference(); })
                            .buttonStyle(DazirButtonStyle{true})
                            .disabled(!closedReady)});
}

// The newest eight, newest first; the end shows its time only, also when it falls on the next day. Dates
// follow the interface language, not the system's region.
kit::View MuseLabSheet::eyeIntervalList() const
{
    const auto& intervals = muse_->eyeIntervals();
    if (intervals.empty()) {
        return note(L10n::text("尚无可辨认的闭眼时间段"), 11, DazirTheme::muted());
    }
    // Start and end are formatted with the same calendar from the engine, so both times in a row
    // agree.
    const kit::Calendar& calendar = model_->engine().calendar();
    std::vector<kit::View> rows;
    // With three intervals this gives three rows, with twenty it gives eight.
    const std::size_t shown = std::min(intervals.size(), listedIntervals);
    for (std::size_t k = 0; k < shown; ++k) {
        // Walks back from the end, because the newest interval is stored last. With 10 intervals,
        // k = 0 reads index 9 and k = 7 reads index 2. The subtraction cannot wrap below zero,
        // since k stays under the size.
        const auto& interval = intervals[intervals.size() - 1 - k];
        // The row's identity is the interval's own id, while the accessibility identifier is its
        // position. When a newer interval arrives, the positions shift but each row keeps its
        // identity.
        rows.push_back(
            kit::HStack(kit::VAlign::center, std::nullopt,
                        {kit::Text(SheetDates::abbreviatedDateShortTime(interval.startedAt, calendar)),
                         kit::Text("→"), kit::Text(SheetDates::shortTime(interval.endedAt, calendar)),
                         kit::Spacer(), kit::Text(interval.channel)})
                .font(kit::Font::system(10, kit::FontWeight::regular, kit::FontDesign::monospaced))
                .foregroundColor(DazirTheme::muted())
                .id(interval.id.uuidString())
                .accessibilityIdentifier("eyeInterval." + std::to_string(k)));
    }
    return kit::VStack(kit::HAlign::leading, 6, std::move(rows));
}

// The two switches write to different owners: the dimming preview sets a flag on AppModel, and
// recording goes to the headband model. Keep them apart, because the text under them promises that
// the simulation never mixes with the real estimate.
kit::View MuseLabSheet::eyeContent() const
{
    HeadbandLiveModel* muse = muse_.get();
    // The getter asks the model each time and the setter goes through its method, so the switch
    // shows what the model holds and no second copy of the flag exists here.
    kit::Binding<bool> recordIntervals{[muse] { return muse->recordEyeIntervals(); },
                                       [muse](bool on) { muse->setRecordEyeIntervals(on); }};
    std::vector<kit::View> items{
        kit::Text(L10n::text("闭眼与星球光线")).font(kit::Font::system(17, kit::FontWeight::light)),
        note(L10n::text(
                 "Muse 能报告眨眼，但眨眼并不等于持续闭眼。这里比较你自己的睁眼与闭眼脑电片段；两段区分不清、"
                 "头动、触点不良或断流时只显示未知。"),
             11, DazirTheme::muted(), 5),
        eyeEstimateBox(),
        eyeReferenceButtons(),
        note(L10n::text("每段采集 12 个互不重叠的合格频谱窗口，通常至少约 48 秒。先自然睁眼，再闭眼保持安静；"
                        "实时估计使用滚动窗口，时间边界只是近似。每次重新连接需要重做参考。"),
             10, DazirTheme::muted(), 4),
        rule(),
        kit::Toggle(L10n::text("仅预览闭眼变暗（模拟，不记录）"),
                    modelBinding(model_, &AppModel::eyeDimPreview))
            .font(kit::Font::system(12)),
        kit::Toggle(L10n::text("记录可辨认的闭眼时间段到本机"), recordIntervals).font(kit::Font::system(12)),
        note(L10n::text("只保存起止时间、使用的电极和算法版本；不保存原始脑电。正式估计与模拟预览严格分开。"),
             10, DazirTheme::muted(), 4),
        kit::HStack(kit::VAlign::center, std::nullopt,
                    {kit::Text(L10n::text("最近记录")).font(kit::Font::system(13)), kit::Spacer(),
                     kit::Button(L10n::text("导出闭眼记录…"), [muse] { muse->exportEyeIntervals(); })
                         .buttonStyle(kit::PlainButtonStyle())
                         .font(kit::Font::system(11))
                         .foregroundColor(DazirTheme::sea())}),
        eyeIntervalList(),
    };
    // Added after the interval list, so a history error appears below the rows and does not
    // replace them.
    if (const auto& error = muse->eyeHistoryError()) {
        items.push_back(note(L10n::resolveStatus(*error, 0), 10, DazirTheme::sand())
                            .accessibilityIdentifier("eyeHistoryError"));
    }
    return kit::VStack(kit::HAlign::leading, 16, std::move(items));
}

} // namespace velmora
