/*
 * Lays out the live, recording and replay sections as one column that is rebuilt whole at each
 * evaluation. The component keeps its replay model and subscriptions in a state slot; a change
 * announced by the replay model, the headband model or the language invalidates the element, and
 * the append methods then read the models again in display order. Buttons go the other way: they
 * call a model and leave the redraw to its announcement. The coverage strip is shared with the
 * replay report.
 */
#include "velmora/lab/MuseSignalDiagnosticsView.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "tessavin/headband/MuseSignalPipeline.hpp"
#include "tessavin/headband/PhysiologyTrend.hpp"
#include "velmora/headband/HeadbandLiveModel.hpp"
#include "velmora/l10n/AppLocalization.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/lab/LabNumberText.hpp"
#include "velmora/lab/MuseSignalDiagnosticsLine.hpp"
#include "velmora/ui/DazirButtonStyle.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <cmath>
#include <cstdio>
#include <limits>

namespace velmora {
namespace {

using diagnostics::line;
using diagnostics::mono;

// What the page keeps while it is on screen: its own replay model and the feeds that redraw it. A page
// that leaves the screen drops this with its state, so coming back makes a fresh replay model.
struct PageState {
    std::shared_ptr<MuseReplayModel> replay;
    // Declared after `replay` and therefore destroyed before it: the subscriptions end before the
    // page gives up its share of the model that one of them watches.
    std::vector<kit::Subscription> feeds;
};

kit::View divider()
{
    return kit::Divider().overlay(kit::Shape::rectangle().fill(DazirTheme::line()));
}

} // namespace

kit::View MuseSignalDiagnosticsView::body() const
{
    // The component's closure can run after this view value is gone, so it works on a copy, which
    // also keeps a share in the headband model.
    const MuseSignalDiagnosticsView self = *this;
    return kit::Component("MuseSignalDiagnosticsView", [self](kit::ViewContext& ctx) {
        auto slot = ctx.state<std::shared_ptr<PageState>>("page", nullptr);
        auto state = slot.get();
        // Set up on the first evaluation and reused afterwards. Doing it each time would replace a
        // replay that is still running and lose its result at the next redraw.
        if (!state) {
            state = std::make_shared<PageState>();
            state->replay = std::make_shared<MuseReplayModel>(self.replayServices);
            kit::ViewHost* host = &ctx.host();
            const std::uint64_t key = ctx.key();
            // The feeds fire after this evaluation has ended, so they keep the host's address and
            // the element's key instead of a reference to `ctx`.
            const auto redraw = [host, key] { host->invalidateElement(key); };
            state->feeds.push_back(state->replay->willChange.subscribe(redraw));
            state->feeds.push_back(self.muse->willChange.subscribe(redraw));
            state->feeds.push_back(AppLocalization::shared().objectWillChange.subscribe(redraw));
            slot.set(state);
        }
        // Held weakly, so that the disappear action does not keep the model alive; if the model
        // has gone by then, there is nothing to cancel.
        std::weak_ptr<MuseReplayModel> replay = state->replay;
        // Leaving the page stops a replay at its next check; its outcome still arrives, to a model no page
        // shows any more.
        return self.page(state->replay).onDisappear([replay] {
            if (auto model = replay.lock()) {
                model->cancel();
            }
        });
    });
}

kit::View MuseSignalDiagnosticsView::page(const std::shared_ptr<MuseReplayModel>& replay) const
{
    std::vector<kit::View> items;
    appendLive(items);
    items.push_back(divider());
    appendRecording(items);
    items.push_back(divider());
    appendReplay(items, replay);
    return kit::VStack(kit::HAlign::leading, 18, std::move(items));
}

void MuseSignalDiagnosticsView::appendLive(std::vector<kit::View>& items) const
{
    const tessavin::MuseSignalPipeline& pipeline = muse->pipeline();
    items.push_back(line(L10n::text("信号链路"), 18, std::nullopt, kit::FontWeight::light));
    items.push_back(line(L10n::text("收到 → 时间连续 → 可分析 → 可解释。覆盖时长按连续诊断区间保守累计；"
                                    "不能代表心理判断准确率。"),
                         11, DazirTheme::muted()));
    items.push_back(coverage(pipeline.coverage()));
    // One reading serves all the rows, so that the packet ages of different streams are measured
    // against the same instant.
    const double now = (uptimeClock ? *uptimeClock : kit::SystemUptimeClock::shared()).uptime();
    // Walking the fixed list rather than the health map sets the order of the rows: with "ppg" and
    // "eeg" present, eeg comes first. A listed stream without a health entry gets no row, and an
    // entry whose name is not listed is not shown.
    for (const std::string_view stream : streamOrder) {
        const auto found = pipeline.health().find(stream);
        if (found != pipeline.health().end()) {
            items.push_back(healthRow(found->first, found->second, now));
        }
    }
    // The verdict is resolved into the interface language before it goes into the template, which
    // is looked up separately.
    const std::string verdict = L10n::resolveStatus(tessavin::label(pipeline.feedback()));
    items.push_back(line(L10n::format("反馈 · {0}", verdict), 13));
    items.push_back(line(L10n::resolveStatus(pipeline.feedbackReason()), 11, DazirTheme::muted()));
    // The advisory is an extra row; the verdict and its reason above are shown whether or not it
    // is present.
    if (pipeline.sdkEEGQualityAdvisory()) {
        items.push_back(line(L10n::text("Athena SDK IsGood 严格门控曾持续阻断全部分析窗；当前保留原始警告，"
                                        "并继续使用新鲜 HSI、原始信号检查、伪迹、运动与连续性门控。"),
                             11, DazirTheme::sand())
                            .lineSpacing(4));
    }
    items.push_back(mono(std::string(tessavin::MuseSignalPipeline::version) + " · " +
                             pipeline.analyzer().snapshot().algorithmVersion,
                         9));
}

kit::View MuseSignalDiagnosticsView::coverage(const tessavin::MuseCoverage& coverage)
{
    // Ordered as the data passes through the chain, from received to interpreted, so the strip
    // reads from left to right as what is left after each stage.
    const std::pair<const char*, double> stages[] = {{"收到", coverage.receivedSeconds},
                                                     {"连续", coverage.continuousSeconds},
                                                     {"可分析", coverage.analyzableSeconds},
                                                     {"可解释", coverage.interpretedSeconds}};
    std::vector<kit::View> columns;
    for (const auto& [label, seconds] : stages) {
        // The size passed to snprintf bounds the text: 12.34 becomes "12.3 s", while a huge finite
        // value, which can need over 300 digits, is cut to 47 characters and still ends in a null.
        char value[48];
        std::snprintf(value, sizeof value, "%.1f s", seconds);
        columns.push_back(kit::VStack(kit::HAlign::leading, 5,
                                      {line(L10n::text(label), 10, DazirTheme::muted()),
                                       kit::Text(value).font(kit::Font::system(16, kit::FontWeight::light,
                                                                               kit::FontDesign::monospaced))})
                              .frame(kit::FrameBounds{.maxWidth = std::numeric_limits<double>::infinity(),
                                                      .alignment = kit::Alignment::leading()}));
    }
    // The fill is a plain rectangle, and the clip that follows rounds its corners; the padding
    // comes before the fill so that the tint extends around the columns.
    return kit::HStack(kit::VAlign::center, 14, std::move(columns))
        .padding(12)
        .background(kit::Shape::rectangle(), DazirTheme::sea().opacity(0.055))
        .clipShape(kit::Shape::roundedRectangle(8, kit::CornerStyle::continuous));
}

kit::View MuseSignalDiagnosticsView::healthRow(const std::string& stream,
                                               const tessavin::MuseStreamHealth& health, double uptime)
{
    // A copy, because the name is the caller's map key and must stay as it is. Just the ASCII
    // letters a to z are changed, without regard to the locale: "eeg" becomes "EEG", and digits or
    // other bytes pass through.
    std::string upper = stream;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    // A rate that is not known shows a dash, since a 0 would read as a measured or declared rate
    // of nothing.
    const std::string observed =
        health.observedRate ? labNumbers("实收 %.1f Hz", {*health.observedRate}) : L10n::text("实收速率 —");
    const std::string nominal =
        health.nominalRate ? labNumbers("标称 %.0f", {*health.nominalRate}) : L10n::text("标称 —");
    std::vector<kit::View> rows = {
        kit::HStack(kit::VAlign::center, std::nullopt,
                    {kit::Text(upper).font(
                         kit::Font::system(10, kit::FontWeight::medium, kit::FontDesign::monospaced)),
                     kit::Spacer(), kit::Text(observed), kit::Text(nominal)}),
        kit::Text(L10n::format("接收 {0} · 接受 {1} · 缺值 {2} · 时序中断 {3}", health.received,
                               health.accepted, health.missingValues, health.discontinuities))};
    // Without an accepted packet there is no age to tell, so the row is left out.
    if (health.lastAccepted) {
        // A packet stamped after now (another clock's stamp, a wrapped one) is no older than now.
        const double age = uptime - *health.lastAccepted;
        // At uptime 100.0 a packet accepted at 99.25 shows 0.75 seconds, and one stamped 100.5
        // gives −0.5 and shows 0.00. The test `age > 0` is also false for NaN, which therefore
        // shows as 0. A missing clock skew is printed as 0.000.
        rows.push_back(kit::Text(labNumbers("最后有效包 %.2f 秒前 · 时钟差 %.3f 秒",
                                            {age > 0 ? age : 0.0, health.clockSkewSeconds.value_or(0)})));
    }
    if (!health.reasons.empty()) {
        rows.push_back(kit::Text(labCounts(health.reasons)));
    }
    // Font and colour are set once on the stack for the texts inside it; the stream name sets its
    // own medium weight.
    return kit::VStack(kit::HAlign::leading, 5, std::move(rows))
        .font(kit::Font::system(10, kit::FontWeight::regular, kit::FontDesign::monospaced))
        .foregroundColor(DazirTheme::muted())
        .padding(12)
        .background(kit::Shape::rectangle(), DazirTheme::sea().opacity(0.045))
        .clipShape(kit::Shape::roundedRectangle(8, kit::CornerStyle::continuous));
}

void MuseSignalDiagnosticsView::appendRecording(std::vector<kit::View>& items) const
{
    // The actions below capture this bare pointer; the share that keeps the model alive is `muse`,
    // which the component holds in its copy of the view.
    HeadbandLiveModel* model = muse.get();
    items.push_back(line(L10n::text("本机原始记录"), 16, std::nullopt, kit::FontWeight::light));
    items.push_back(
        line(L10n::text("默认关闭。开始后保存原始脑电、运动、光学、质量事件和校准操作；不保存头带名称或硬件"
                        "地址。为保证可重放，会清除旧基线，请在开始记录后重新校准。断开时自动结束；单段最多"
                        "512 MiB，写入失败会明确提示。"),
             11, DazirTheme::muted())
            .lineSpacing(4));
    // Whether a recording runs is told by the presence of its URL. It is read once, so that the
    // buttons and the marker menu below cannot disagree within one build.
    const bool recording = model->recordingURL().has_value();
    std::vector<kit::View> controls;
    if (recording) {
        controls.push_back(line(L10n::text("● 正在记录真实硬件流"), 11, DazirTheme::sand()));
        controls.push_back(kit::Button(L10n::text("停止并保存"), [model] {
                               model->stopRawRecording();
                           }).buttonStyle(DazirButtonStyle{false}));
    } else {
        // Starting needs the state to be exactly "connected"; in another state the button stays
        // visible but disabled.
        controls.push_back(
            kit::Button(L10n::text("开始本机原始记录"), [model] { model->startRawRecording(); })
                .buttonStyle(DazirButtonStyle{false})
                .disabled(model->state() != "connected"));
    }
    // Offered during a recording and also after one, as long as the model still knows the last
    // recording's URL.
    if (recording || model->lastRecordingURL()) {
        // The desktop's file manager opens the folder (Files, Dolphin, ...): no one name fits every
        // Linux desktop, so the button names the kind of program.
        controls.push_back(
            kit::Button(L10n::text("在文件管理器中显示"), [model] { model->revealRecording(); })
                .buttonStyle(kit::PlainButtonStyle())
                .font(kit::Font::system(11)));
    }
    items.push_back(kit::HStack(kit::VAlign::center, std::nullopt, std::move(controls)));
    if (recording) {
        // Each action takes its own copy of `label`, because the loop variable is gone when the
        // user picks an item.
        std::vector<kit::MenuItem> markers;
        for (const std::string_view label : HeadbandLiveModel::markerLabels) {
            // The recording keeps the Chinese label whatever the interface language.
            markers.push_back({L10n::text(label), [model, label] { model->markRecording(label); }});
        }
        // The identity includes the interface language, so after a switch the menu counts as a new
        // element rather than the old one with its former labels.
        items.push_back(kit::MenuButton(kit::Text(L10n::text("添加本人标记…")), std::move(markers))
                            .font(kit::Font::system(11))
                            .id(L10n::resolvedLanguage()));
        items.push_back(line(L10n::text("标记记录你正在做什么，供之后比较，不作为算法已识别的状态。"), 10,
                             DazirTheme::muted()));
    }
    // Checked outside the recording branches, so an error stays visible when no recording is
    // running, as after a start that failed.
    if (const auto& error = model->recordingError()) {
        items.push_back(line(L10n::resolveStatus(*error), 11, DazirTheme::sand()));
    }
}

} // namespace velmora
