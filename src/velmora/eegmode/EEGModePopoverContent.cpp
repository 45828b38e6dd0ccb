/*
 * Builds the EEG mode panel from one status and keeps nothing between builds. body() stacks the
 * header, head map, step track, guidance and detail, then ends with actions() or, under
 * explainOnly, a line saying that nothing can be operated. primary(), offersStop() and
 * offersTrial() decide from the status what may be offered, and mainButton(), links() and
 * actions() draw the outcome, so those choices stay apart from the layout. Button presses and
 * slider moves leave through perform as an EEGModeAction. Apart from the head map's clock, a
 * change shows only once the content is built again with new fields.
 */
#include "velmora/eegmode/EEGModePopoverContent.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/CanvasView.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/eegmode/EEGHeadMap.hpp"
#include "velmora/eegmode/EEGModeCopy.hpp"
#include "velmora/eegmode/EEGModePalette.hpp"
#include "velmora/eegmode/EEGStepTrack.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirButtonStyle.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <cmath>

namespace velmora {
namespace {

using Kind = tessavin::EEGModeState::Kind;
using ActionKind = EEGModeAction::Kind;

// Takes text that is ready to show: the caller looks it up in L10n first, unlike textLink(), which
// is given a key.
kit::View caption(const std::string& text, kit::Color colour, double size = 10,
                  kit::FontWeight weight = kit::FontWeight::regular)
{
    return kit::Text(text).font(kit::Font::system(size, weight)).foregroundColor(colour);
}

// The label comes in translated, while the word for the trend is looked up here.
kit::View trendChip(const std::string& label, tessavin::PhysiologyTrend trend)
{
    std::string word = "Unknown"; // the same in every language
    switch (trend) {
    case tessavin::PhysiologyTrend::lower:
        word = L10n::text("偏低");
        break;
    case tessavin::PhysiologyTrend::similar:
        word = L10n::text("相近");
        break;
    case tessavin::PhysiologyTrend::higher:
        word = L10n::text("偏高");
        break;
    case tessavin::PhysiologyTrend::unknown:
        break;
    }
    // An unknown trend is drawn in the muted colour of the label, so only an actual comparison
    // with the baseline stands out in cyan.
    const bool known = trend != tessavin::PhysiologyTrend::unknown;
    return kit::HStack(kit::VAlign::center, 6,
                       {caption(label, DazirTheme::muted(), 10, kit::FontWeight::medium),
                        caption(word, known ? EEGModePalette::cyan() : DazirTheme::muted(), 12,
                                kit::FontWeight::medium)})
        .padding(10, 6)
        .background(kit::Shape::capsule(kit::CornerStyle::continuous), kit::Color::white(0.05));
}

// Expects a Chinese key, not translated text, because it does the L10n lookup itself. The caller's
// action has to cope with an empty perform; this helper calls it as it is.
kit::View textLink(const std::string& key, kit::Color colour, std::function<void()> action)
{
    return kit::Button(caption(L10n::text(key), colour, 11), std::move(action))
        .buttonStyle(kit::PlainButtonStyle());
}

} // namespace

// Gives the one action a state calls for, or none while the mode is busy or waits on the wearer.
// mainButton() then falls back to stopping, and links() uses the same answer to decide whether
// stopping needs a link, so a change here moves the stop control as well.
std::optional<EEGModePopoverContent::Primary>
EEGModePopoverContent::primary(const tessavin::EEGModeStatus& status)
{
    // The label stays a key at this point; mainButton() translates it when it builds the button.
    const auto make = [](const char* label, ActionKind kind) {
        return std::optional<Primary>(Primary{label, EEGModeAction::plain(kind)});
    };
    switch (status.state.kind) {
    case Kind::off:
        return make("开启 EEG 模式", ActionKind::start);
    case Kind::noBridge:
        return make("选择采集桥…", ActionKind::chooseBridge);
    case Kind::ready:
        return make("扫描头带", ActionKind::start);
    case Kind::needsBaseline:
        return make("建立基线", ActionKind::calibrate);
    case Kind::live:
        // Live data can arrive while the mode itself is off, so the button follows modeOn and not
        // the state alone.
        return status.modeOn ? make("关闭 EEG 模式", ActionKind::stop)
                             : make("开启 EEG 模式", ActionKind::start);
    // Both states lead to the same retry, but offersStop() treats them differently: disconnected
    // offers stopping even with modeOn false, unavailable only with modeOn true.
    case Kind::unavailable:
    case Kind::disconnected:
        return make("重试连接", ActionKind::retry);
    case Kind::synthetic:
        return make("结束试映", ActionKind::endSynthetic);
    // These kinds are listed without a default, so a compiler that checks enum switches can report
    // a kind that was left out. In all of them the result is empty.
    case Kind::scanning:
    case Kind::connecting:
    case Kind::choosingDevice:
    case Kind::signal:
    case Kind::calibrating:
    case Kind::recovering:
        break;
    }
    return std::nullopt;
}

// Live and synthetic are excluded because their primary action already ends what is running or
// switches the mode on, and off has nothing to stop. Disconnected counts even when modeOn is
// false, so the mode can be left instead of retried. With modeOn true, scanning gives true and
// live gives false.
bool EEGModePopoverContent::offersStop(const tessavin::EEGModeStatus& status)
{
    const Kind kind = status.state.kind;
    return (status.modeOn || kind == Kind::disconnected) && kind != Kind::live && kind != Kind::synthetic &&
           kind != Kind::off;
}

// Covers the states in which no headband is connected or being sought. The default answers false,
// so a kind added later gets no trial link until it is listed here.
bool EEGModePopoverContent::offersTrial(const tessavin::EEGModeStatus& status)
{
    switch (status.state.kind) {
    case Kind::off:
    case Kind::noBridge:
    case Kind::ready:
    case Kind::disconnected:
    case Kind::unavailable:
        return true;
    default:
        return false;
    }
}

// Picks the symbol by quarters, with each lower bound belonging to the fuller symbol: 75 gives the
// full battery, 74 and 50 the 75 percent one, 49 and 25 the 50 percent one. Everything from 24
// down, zero and negative numbers included, gets the 25 percent symbol, so there is no separate
// empty one.
const char* EEGModePopoverContent::batterySymbol(int percent)
{
    if (percent > 74) {
        return "battery.100percent";
    }
    if (percent >= 50) {
        return "battery.75percent";
    }
    if (percent >= 25) {
        return "battery.50percent";
    }
    return "battery.25percent";
}

kit::View EEGModePopoverContent::body() const
{
    std::vector<kit::View> column{header(), headMap(), EEGStepTrack{status}.view(), guidance(), detail()};
    // explainOnly takes away the whole action area here, and detail() leaves out the device
    // buttons and the slider by the same flag. A new control needs the same check, or it could be
    // used during a rest.
    if (explainOnly) {
        column.push_back(caption(L10n::text("休息中只显示，不可操作"), DazirTheme::muted(), 11));
    } else {
        column.push_back(actions());
    }
    kit::FrameBounds exact;
    // Equal minimum and maximum pin the panel to `width`, so long translations have to wrap or
    // shrink and can't widen it.
    exact.minWidth = width;
    exact.maxWidth = width;
    exact.alignment = kit::Alignment::topLeading();
    return kit::VStack(kit::HAlign::leading, 14, std::move(column))
        .padding(18)
        .frame(exact)
        .background(kit::Shape::rectangle(), DazirTheme::panel())
        .foregroundColor(DazirTheme::paper());
}

kit::View EEGModePopoverContent::header() const
{
    // The title may shrink to 0.8 of its size and has layout priority, while the battery and the
    // source badge keep their natural size. The spacer pushes those two to the far end.
    std::vector<kit::View> row{kit::Text(L10n::text("EEG 模式 · 实验"))
                                   .font(kit::Font::system(15, kit::FontWeight::medium))
                                   .lineLimit(1)
                                   .minimumScaleFactor(0.8)
                                   .layoutPriority(1),
                               kit::Spacer(4)};
    // A battery reading is shown only beside a live source, so a value still held from a headband
    // never appears next to synthetic data.
    if (battery && status.source == tessavin::EEGModeSource::live) {
        const std::string number = std::to_string(*battery) + "%";
        row.push_back(kit::HStack(kit::VAlign::center, 3,
                                  {kit::SymbolImage(batterySymbol(*battery)), kit::Text(number)})
                          .font(kit::Font::system(10))
                          .foregroundColor(DazirTheme::muted())
                          .fixedSize()
                          .help(L10n::text("电量"))
                          .accessibilityElement()
                          .accessibilityLabel(L10n::text("电量") + " " + number)
                          .accessibilityIdentifier("eegBattery"));
    }
    // Live and synthetic data differ in wording, colour and outline: the dashed edge marks
    // synthetic data even for someone who can't tell the colours apart. With no source there is no
    // badge at all.
    if (status.source != tessavin::EEGModeSource::none) {
        const bool live = status.source == tessavin::EEGModeSource::live;
        const kit::Color colour = live ? DazirTheme::sea() : EEGModePalette::violet();
        kit::StrokeStyle edge;
        edge.lineWidth = 1;
        if (!live) {
            edge.dash = {3, 2};
        }
        row.push_back(
            caption(L10n::text(live ? "LIVE 真实" : "合成"), colour, 10, kit::FontWeight::semibold)
                .lineLimit(1)
                .fixedSize()
                .padding(7, 3)
                .overlay(
                    kit::Shape::capsule(kit::CornerStyle::continuous).strokeBorder(colour.opacity(0.7), edge))
                .accessibilityIdentifier("eegSourceBadge"));
    }
    return kit::HStack(kit::VAlign::center, 8, std::move(row));
}

kit::View EEGModePopoverContent::headMap() const
{
    // Without animation the map gets the fixed `time` and no clock redraws it. Both branches use a
    // height of 150, so switching between them doesn't move the rest of the panel.
    if (!animated) {
        return EEGHeadMap{status, time}.view().frame(std::nullopt, 150);
    }
    // The panel's own clock: twelve redraws a second at most, the time folded to the hour.
    const tessavin::EEGModeStatus shown = status;
    // The drawing closure holds its own copy of the status, because it runs after this method has
    // returned and this struct may be gone by then. A clock of 7325 seconds is drawn as 125.
    return kit::CanvasView(
               [shown](kit::Canvas& canvas, const kit::Rect& frame, double clock) {
                   EEGHeadMap{shown, std::fmod(clock, 3600.0)}.draw(canvas, frame);
               },
               1.0 / 12)
        .frame(std::nullopt, 150);
}

kit::View EEGModePopoverContent::guidance() const
{
    kit::FrameBounds bounds;
    bounds.maxWidth = std::numeric_limits<double>::infinity();
    // Keeps room for the sentence, so a short one doesn't pull the detail below it upwards. The
    // text wraps within the width on offer and takes the height it needs, up to two lines.
    bounds.minHeight = 34;
    bounds.alignment = kit::Alignment::topLeading();
    return kit::HStack(kit::VAlign::firstTextBaseline, 7,
                       {kit::Shape::circle().fill(EEGModePalette::tint(status)).frame(6, 6),
                        kit::Text(EEGModeCopy::guidance(status))
                            .font(kit::Font::system(12))
                            .foregroundColor(DazirTheme::paper().opacity(0.9))
                            .lineLimit(2)
                            .fixedSize(false, true)})
        .frame(bounds);
}

// Fills the part of the panel that depends on the state: device buttons, baseline progress, the
// live trend or the synthetic slider. Other states, and the two interactive ones under
// explainOnly, show a clear strip. The minimum height of 52 applies to them all, so the actions
// below stay put when the content is small; a long device list can still grow past it.
kit::View EEGModePopoverContent::detail() const
{
    kit::FrameBounds bounds;
    bounds.maxWidth = std::numeric_limits<double>::infinity();
    bounds.minHeight = 52;
    bounds.alignment = kit::Alignment::topLeading();
    const kit::View spacer = kit::Shape::rectangle().fill(kit::Color::clear()).frame(std::nullopt, 1);
    kit::View shown = spacer;
    switch (status.state.kind) {
    case Kind::choosingDevice:
        if (!explainOnly) {
            std::vector<kit::View> rows;
            for (const EEGDeviceChoice& device : devices) {
                // perform and the id are copied into the closure, since the press comes long after
                // this method has returned and neither `this` nor the loop's device can be relied
                // on by then.
                const auto perform = this->perform;
                const std::string id = device.id;
                rows.push_back(
                    kit::Button(
                        kit::HStack(
                            {kit::SymbolImage("waveform.path").foregroundColor(EEGModePalette::cyan()),
                             kit::Text(device.name), kit::Spacer(),
                             kit::Text(L10n::text("连接")).foregroundColor(DazirTheme::sea())})
                            .font(kit::Font::system(12))
                            .padding(11, 9)
                            .background(kit::Shape::roundedRectangle(9, kit::CornerStyle::continuous),
                                        EEGModePalette::cyan().opacity(0.08)),
                        [perform, id] {
                            // perform may be left unset, as in a panel that is only drawn, and
                            // calling an empty std::function throws. The other closures make the
                            // same check.
                            if (perform) {
                                perform(EEGModeAction::connect(id));
                            }
                        })
                        .buttonStyle(kit::PlainButtonStyle())
                        .accessibilityIdentifier("eegConnectDevice"));
            }
            shown = kit::VStack(kit::HAlign::center, 6, std::move(rows));
        }
        break;
    // Progress, like the live trend below, is shown under explainOnly too, because neither takes
    // input.
    case Kind::calibrating:
        // Not clamped: the bar draws a value past its end as full.
        shown = kit::ProgressView(status.state.seconds / tessavin::EEGModeStatus::requiredBaselineSeconds)
                    .tint(DazirTheme::sea())
                    .accessibilityIdentifier("eegBaselineProgress");
        break;
    case Kind::live:
        // The chip shows the focus trend, and the caption tells the reader that it is relative to
        // this session's baseline and not a score.
        shown = kit::VStack(
            kit::HAlign::leading, 6,
            {trendChip(L10n::text("β 相对趋势"), status.state.focus),
             caption(L10n::text("世界跟随这一趋势 · 相对本次基线 · 不是分数"), DazirTheme::muted())});
        break;
    case Kind::synthetic:
        if (!explainOnly) {
            const auto perform = this->perform;
            // The slider reads the value captured when the panel was built and sends each new one
            // out through perform. It stores nothing itself, so the owner has to put the new value
            // in syntheticTrend and build the content again for the two to agree.
            const double trend = syntheticTrend;
            shown =
                kit::VStack(kit::HAlign::leading, 4,
                            {kit::Slider({[trend] { return trend; },
                                          [perform](double value) {
                                              if (perform) {
                                                  perform(EEGModeAction::syntheticTrend(value));
                                              }
                                          }})
                                 .tint(EEGModePalette::violet())
                                 .accessibilityLabel(L10n::text("合成趋势"))
                                 .accessibilityIdentifier("eegSyntheticTrend"),
                             kit::HStack({caption(L10n::text("偏低"), DazirTheme::muted()), kit::Spacer(),
                                          caption(L10n::text("合成趋势"), DazirTheme::muted()), kit::Spacer(),
                                          caption(L10n::text("偏高"), DazirTheme::muted())})});
        }
        break;
    default:
        break;
    }
    return shown.frame(bounds);
}

// Tries the state's own action first, then stopping, and last an invisible button, so the area has
// the same build in each state. While scanning with the mode on, primary() is empty and the stop
// button takes this place; after a lost connection, retry takes it and stopping moves to links().
kit::View EEGModePopoverContent::mainButton() const
{
    const auto perform = this->perform;
    const auto button = [&](const std::string& label, bool prominent, EEGModeAction action) {
        // Labels arrive as keys and are translated here. The infinite maximum width makes the
        // button fill the row, and the accessibility identifier names the place, whichever action
        // it holds.
        return kit::Button(kit::Text(L10n::text(label))
                               .frame(kit::FrameBounds{std::nullopt, std::nullopt,
                                                       std::numeric_limits<double>::infinity()}),
                           [perform, action] {
                               if (perform) {
                                   perform(action);
                               }
                           })
            .buttonStyle(DazirButtonStyle{prominent})
            .accessibilityIdentifier("eegPrimaryAction");
    };
    if (const auto next = primary(status)) {
        // Stopping is the one primary action drawn without prominence, so that the strong style
        // invites people onward and not out.
        return button(next->label, next->action.kind != ActionKind::stop, next->action);
    }
    if (offersStop(status)) {
        return button("关闭 EEG 模式", false, EEGModeAction::plain(ActionKind::stop));
    }
    // Holds the button's place so the area keeps its height.
    return kit::Button(kit::Text(" ").frame(kit::FrameBounds{std::nullopt, std::nullopt,
                                                             std::numeric_limits<double>::infinity()}),
                       [] {})
        .buttonStyle(DazirButtonStyle{false})
        .hidden()
        .allowsHitTesting(false)
        .accessibilityHidden(true);
}

// Lays out the smaller actions: stopping a scan and stopping the mode at the leading side, the lab
// link at the trailing one.
kit::View EEGModePopoverContent::links() const
{
    const auto perform = this->perform;
    // Makes a closure for each kind, with its own copy of perform, so the links share one check
    // for an empty callback.
    const auto act = [perform](ActionKind kind) {
        return [perform, kind] {
            if (perform) {
                perform(EEGModeAction::plain(kind));
            }
        };
    };
    std::vector<kit::View> row;
    // Stopping the scan is separate from stopping the mode: while devices are still being looked
    // for or chosen, the search can end without leaving EEG mode.
    if (status.state.kind == Kind::choosingDevice || status.state.kind == Kind::scanning) {
        row.push_back(textLink("停止扫描", DazirTheme::sea(), act(ActionKind::stopScan))
                          .accessibilityIdentifier("eegStopScan"));
    }
    // Asks for a primary action as well, because without one mainButton() already shows the stop
    // button. Disconnected therefore gets the link, while scanning doesn't, and the mode's stop
    // control never appears twice.
    if (primary(status) && offersStop(status)) {
        row.push_back(textLink("关闭 EEG 模式", DazirTheme::sea(), act(ActionKind::stop))
                          .accessibilityIdentifier("eegStopLink"));
    }
    // Added even when no link comes before it, so the lab link stays at the trailing edge in every
    // state.
    row.push_back(kit::Spacer(0));
    row.push_back(textLink("实验室详情", DazirTheme::sea(), act(ActionKind::openLab))
                      .accessibilityIdentifier("eegOpenLab"));
    return kit::HStack(kit::VAlign::center, 14, std::move(row));
}

kit::View EEGModePopoverContent::actions() const
{
    // The main button and the links are present in each state; only the trial link below comes and
    // goes.
    std::vector<kit::View> column{mainButton(), links()};
    if (offersTrial(status)) {
        const auto perform = this->perform;
        column.push_back(textLink("没有头带？试映合成脑电", EEGModePalette::violet(),
                                  [perform] {
                                      if (perform) {
                                          perform(EEGModeAction::plain(ActionKind::startSynthetic));
                                      }
                                  })
                             .lineLimit(1)
                             .accessibilityIdentifier("eegStartSynthetic"));
    }
    return kit::VStack(kit::HAlign::leading, 10, std::move(column));
}

} // namespace velmora
