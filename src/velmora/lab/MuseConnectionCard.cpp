/*
 * Shows the headband's connection and offers the actions its state allows. body() wraps everything
 * in one component that first subscribes to the model through follow(), then stacks the status
 * row, either the readings or the search controls, and a footer with error, counters, retry note,
 * log and bridge choice. The model's state string decides the middle part: "connected" gives
 * connectedBlock(), anything else searchBlock(). The card stores no connection data; each rebuild
 * reads the model afresh, and only the log's open flag and the change counter are its own state.
 */
#include "velmora/lab/MuseConnectionCard.hpp"

#include "kit/foundation/DateFormatter.hpp"
#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/TextField.hpp"
#include "velmora/headband/HeadbandLiveModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/lab/LabWholeNumber.hpp"
#include "velmora/settings/LabInfoLine.hpp"
#include "velmora/ui/DazirButtonStyle.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace velmora {
namespace {

kit::Font cardMono(double size)
{
    return kit::Font::system(size, kit::FontWeight::regular, kit::FontDesign::monospaced);
}

// Status, reason and error texts from the model pass through here, since they may be put together
// at run time and need more than a plain table look-up.
std::string resolved(const std::string& text)
{
    return L10n::resolveStatus(text, 0);
}

constexpr double cardMaxWidth = std::numeric_limits<double>::infinity();

} // namespace

std::string MuseConnectionCard::connectionTime(double seconds)
{
    // Part seconds are dropped and a negative duration counts as 0. Minutes are not carried into
    // hours: 3725.9 becomes 3725 and reads "62:05". NaN or infinity gives the dashes.
    const auto whole = labWholeNumber(seconds, LabRounding::towardZero);
    if (!whole) {
        return "--:--";
    }
    const long long s = std::max(*whole, 0LL);
    // Room enough for the largest clamped value: 1e15 seconds is 16666666666666 minutes, so the
    // text takes 17 characters and the terminator.
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld", s / 60, s % 60);
    return text;
}

kit::View MuseConnectionCard::body() const
{
    // The component's function can run after this object is gone, so it captures a copy of the
    // card and not `this`.
    const MuseConnectionCard card = *this;
    return kit::Component("MuseConnectionCard", [card](kit::ViewContext& context) {
        card.follow(context);
        auto logOpen = context.state<bool>("logOpen", false);
        bool expanded = logOpen.get();
        std::vector<kit::View> items{
            card.statusRow(), card.muse->state() == "connected" ? card.connectedBlock() : card.searchBlock()};
        kit::View log = kit::EmptyView();
        // The log is built here because its open flag lives in the component's context;
        // appendFooter() only places it. Both test the same list for entries, so the empty view
        // set above is never added as a row.
        if (!card.muse->connectionDiagnostics().empty()) {
            log = kit::DisclosureGroup(kit::Text(L10n::text("连接诊断")), logOpen.binding(),
                                       card.connectionLog(expanded))
                      .font(kit::Font::system(10))
                      .foregroundColor(DazirTheme::muted())
                      .accessibilityIdentifier("museConnectionLog");
        }
        card.appendFooter(items, log);
        return kit::VStack(kit::HAlign::leading, 12, std::move(items)).foregroundColor(DazirTheme::paper());
    });
}

// The card rebuilds itself, and nothing around it, whenever the model announces a change; the listener is
// the card's own state, so it ends when the card leaves the screen.
void MuseConnectionCard::follow(kit::ViewContext& context) const
{
    // The number has no meaning of its own. The listener raises it by one, and that change of the
    // component's state is what brings the rebuild.
    auto revision = context.state<std::uint64_t>("revision", 0);
    (void)revision.get();
    using Listener = std::shared_ptr<kit::Subscription>;
    // Mixing the component's own key with a fixed word gives each card a separate slot, apart from
    // its other states.
    const std::uint64_t key = kit::hashCombine(context.key(), kit::hashString("follow"));
    // The slot is handed a function that makes the subscription, not a finished one, so that
    // rebuilding the card need not subscribe again.
    context.host().stateSlot<Listener>(key, [muse = muse, revision] {
        return std::make_shared<kit::Subscription>(
            muse->willChange.subscribe([revision] { revision.set(revision.get() + 1); }));
    });
    // This slot is made by hand under a derived key, so it has to be claimed for the component
    // explicitly; that ties the subscription's life to the card's.
    context.host().claimState(key, context.key());
}

kit::View MuseConnectionCard::statusRow() const
{
    // The dot follows live EEG and not the connection state, so a headband can be connected, and
    // the text say so, while the dot is still muted.
    const kit::Color dot = muse->hasLiveEEG() ? DazirTheme::sea() : DazirTheme::muted();
    return kit::HStack(kit::VAlign::center, std::nullopt,
                       {kit::Shape::circle().fill(dot).frame(6, 6),
                        kit::Text(resolved(muse->status())).font(kit::Font::system(12))})
        .accessibilityIdentifier("museStatus");
}

// Used only in the "connected" state. A missing battery value leaves its text out, while a missing
// pulse or oxygen value keeps its column and shows a dash with the reason below.
kit::View MuseConnectionCard::connectedBlock() const
{
    std::vector<kit::View> device{kit::Text(resolved(muse->deviceModel())), kit::Spacer()};
    if (const auto battery = muse->battery()) {
        // Rounding toward zero keeps 99.6 at "99%", so the card never claims a full battery too
        // early.
        device.push_back(kit::Text(labWholeText(*battery, LabRounding::towardZero) + "%")
                             .accessibilityIdentifier("museBattery"));
    }
    const tessavin::PhysiologySnapshot& snapshot = muse->pipeline().analyzer().snapshot();
    const auto& pulse = snapshot.pulse;
    const auto& spo2 = snapshot.spo2;
    const auto reading = [](const char* caption, std::string value, std::string footnote, const char* id) {
        return kit::VStack(
                   kit::HAlign::leading, 3,
                   {kit::Text(caption).font(kit::Font::system(9)).foregroundColor(DazirTheme::muted()),
                    kit::Text(std::move(value))
                        .font(kit::Font::system(23, kit::FontWeight::light, kit::FontDesign::monospaced))
                        .accessibilityIdentifier(id),
                    // Whole, however many lines the reason takes in the narrow column.
                    kit::Text(std::move(footnote))
                        .font(kit::Font::system(9))
                        .foregroundColor(DazirTheme::muted())
                        .fixedSize(false, true)})
            .frame(kit::FrameBounds{.maxWidth = cardMaxWidth, .alignment = kit::Alignment::leading()});
    };
    // The captions and the dash read the same in every language.
    const std::string bpm =
        pulse.isValid ? labWholeText(pulse.candidateBPM.value_or(0), LabRounding::nearest) : std::string("—");
    // As with the pulse, the validity flag decides and not the presence of a number: a percentage
    // that is there but not valid still shows as a dash.
    const std::string oxygen =
        spo2.isValid ? labWholeText(spo2.percent.value_or(0), LabRounding::nearest) + "%" : std::string("—");
    // The two footnotes differ on purpose of content: a valid pulse carries a fixed caption naming
    // it a candidate value and gives its reason only when invalid, whereas oxygen shows its reason
    // in both cases.
    return kit::VStack(
        kit::HAlign::leading, 12,
        {kit::HStack(kit::VAlign::center, std::nullopt, std::move(device))
             .font(kit::Font::system(11))
             .foregroundColor(DazirTheme::muted()),
         // Their captions and values in line however many lines each reason below takes.
         kit::HStack(
             kit::VAlign::top, 18,
             {reading("BPM", bpm, pulse.isValid ? L10n::text("光学脉搏候选值") : resolved(pulse.reason),
                      "musePulse"),
              reading("SpO₂", oxygen, resolved(spo2.reason), "museOxygen")}),
         kit::Button(L10n::text("断开头带"), [muse = muse] {
             muse->disconnect();
         }).buttonStyle(DazirButtonStyle{false})});
}

kit::View MuseConnectionCard::searchBlock() const
{
    const std::string state = muse->state();
    const bool scanning = state == "scanning";
    // These three states and "scanning" exclude each other, so at most one stop button appears
    // beside the scan button. While busy, scanning and the device rows are disabled and stopping
    // the attempt is the way out; in any remaining state the scan button stands alone.
    const bool busy = state == "connecting" || state == "configuring" || state == "recovering";
    std::vector<kit::View> controls{
        kit::Button(L10n::text(scanning ? "重新扫描" : "扫描 Muse"), [muse = muse] { muse->scan(); })
            .buttonStyle(DazirButtonStyle{true})
            .disabled(busy)};
    if (scanning) {
        controls.push_back(kit::Button(L10n::text("停止"), [muse = muse] {
                               muse->stopScan();
                           }).buttonStyle(kit::PlainButtonStyle()));
    }
    if (busy) {
        // An attempt under way is ended with disconnect(); stopScan() above is for a running
        // search.
        controls.push_back(kit::Button(L10n::text("停止连接"), [muse = muse] {
                               muse->disconnect();
                           }).buttonStyle(kit::PlainButtonStyle()));
    }
    // Each at its whole width (a row of two shared its width out evenly and cut the first, "Scan for …"),
    // side by side where the column has room for both, else one under the other.
    for (kit::View& control : controls) {
        control = control.fixedSize(true, false);
    }
    // The same controls are given in both layouts, and their order is the preference: the row
    // first, the column as the fallback.
    std::vector<kit::View> items{
        kit::ViewThatFits(kit::Axis::horizontal, {kit::HStack(kit::VAlign::center, std::nullopt, controls),
                                                  kit::VStack(kit::HAlign::leading, 8, controls)})};
    for (std::size_t i = 0; i < muse->devices().size(); ++i) {
        items.push_back(deviceRow(i, busy));
    }
    // The advice shows only while a search has found nothing yet; the first device found replaces
    // it with a row.
    if (scanning && muse->devices().empty()) {
        // "这台电脑" rather than a brand name: on Linux the other Muse apps run on any make of computer.
        items.push_back(
            kit::Text(
                L10n::text("保持头带开机，并从手机及这台电脑的其他 Muse 应用断开。首次连接需允许蓝牙权限。"))
                .font(kit::Font::system(10))
                .lineSpacing(4)
                .foregroundColor(DazirTheme::muted()));
    }
    if (muse->recoveryExhausted()) {
        items.push_back(
            LabInfoLine{L10n::text("自动恢复已停止：头带关机再开机后重新扫描"),
                        L10n::text("自动恢复已尝试三次。将头带关机再开机，关闭其他 Muse 应用，然后点击「扫描 "
                                   "Muse」并重新选择头带。连接后需重建本次基线。")});
    }
    return kit::VStack(kit::HAlign::leading, 12, std::move(items));
}

// The index must be below devices().size(), as the loop in searchBlock() ensures; it is not
// checked here.
kit::View MuseConnectionCard::deviceRow(std::size_t index, bool busy) const
{
    // A copy, because the button's action keeps it: a press connects to the device the row showed,
    // even if the model's list has changed since.
    const tessavin::MuseDevice device = muse->devices()[index];
    // The name is the headband's own, shown exactly as the bridge gave it.
    const kit::View label =
        kit::HStack(kit::VAlign::center, std::nullopt,
                    {kit::SymbolImage("waveform.path"), kit::Text(device.name), kit::Spacer(),
                     kit::Text(L10n::text("连接")).foregroundColor(DazirTheme::sea())})
            .font(kit::Font::system(12))
            .padding(10)
            .background(kit::Shape::rectangle(), DazirTheme::sea().opacity(0.06))
            .clipShape(kit::Shape::roundedRectangle(7, kit::CornerStyle::continuous));
    // The identity comes from the device and not from its place in the list, so a row stays the
    // same row when others are added before it.
    return kit::Button(label, [muse = muse, device] { muse->connect(device); })
        .buttonStyle(kit::PlainButtonStyle())
        .disabled(busy)
        .id("device." + device.id);
}

void MuseConnectionCard::appendFooter(std::vector<kit::View>& items, kit::View log) const
{
    const bool connected = muse->state() == "connected";
    if (const auto& error = muse->lastError()) {
        items.push_back(kit::SelectableText(resolved(*error))
                            .font(kit::Font::system(11))
                            .lineSpacing(4)
                            .foregroundColor(DazirTheme::sand())
                            .accessibilityIdentifier("museLastError"));
    }
    // A card that has never been connected shows no counters. After a first loss they stay, so the
    // number of disconnects can still be read while searching.
    if (connected || muse->disconnectCount() >= 1) {
        items.push_back(
            kit::HStack(kit::VAlign::center, std::nullopt,
                        {kit::Text(L10n::format("本次连接 {0}", connectionTime(muse->connectionDuration()))),
                         kit::Spacer(), kit::Text(L10n::format("断连 {0} 次", muse->disconnectCount()))})
                .font(cardMono(9))
                .foregroundColor(DazirTheme::muted()));
    }
    // An empty description means that no retry is to be announced, and it adds no row.
    if (const std::string retry = resolved(muse->retryDescription()); !retry.empty()) {
        items.push_back(
            kit::Text(retry).font(kit::Font::system(10)).lineSpacing(3).foregroundColor(DazirTheme::sand()));
    }
    if (!muse->connectionDiagnostics().empty()) {
        items.push_back(std::move(log));
    }
    // Asked again at each rebuild, so the hint and its button go with the first rebuild after the
    // bridge is found. They do not depend on the connection state.
    if (!muse->lookAtBridge()) {
        items.push_back(kit::Text(L10n::text("需要本机外置 Muse SDK 采集桥。"))
                            .font(kit::Font::system(11))
                            .foregroundColor(DazirTheme::sand()));
        items.push_back(kit::Button(L10n::text("选择采集桥…"), [muse = muse] {
                            muse->chooseHelper();
                        }).buttonStyle(DazirButtonStyle{false}));
    }
}

// Called on every rebuild that has entries, open or not; returning early while closed saves
// formatting and translating rows nobody sees.
kit::View MuseConnectionCard::connectionLog(bool expanded) const
{
    if (!expanded) {
        return kit::EmptyView();
    }
    // Times follow the interface language, not the system's, and the card's own zone.
    const auto& time = kit::DateFormatter::shared(kit::DateFormatter::Style::timeWithSeconds,
                                                  L10n::resolvedLanguage(), zone);
    const auto& entries = muse->connectionDiagnostics();
    std::vector<kit::View> rows;
    // Takes entries from the front of the model's list, at most `logEntries` of them; a shorter
    // list is shown whole.
    for (std::size_t i = 0; i < std::min(entries.size(), logEntries); ++i) {
        const auto& entry = entries[i];
        // The message is translated but the code is shown verbatim, so it reads the same in every
        // language. Row ids count positions: "entry.0" is whichever entry is first now.
        rows.push_back(
            kit::VStack(
                kit::HAlign::leading, 3,
                {kit::SelectableText(time.string(entry.timestamp))
                     .font(cardMono(8))
                     .foregroundColor(DazirTheme::muted()),
                 kit::SelectableText(resolved(entry.message)).font(kit::Font::system(10)).lineSpacing(3),
                 kit::SelectableText(entry.code).font(cardMono(8)).foregroundColor(DazirTheme::muted())})
                .frame(kit::FrameBounds{.maxWidth = cardMaxWidth, .alignment = kit::Alignment::leading()})
                .id("entry." + std::to_string(i)));
    }
    // The height is capped at 140 points, so a long log scrolls within itself and does not stretch
    // the card.
    return kit::ScrollView(
               kit::VStack(kit::HAlign::leading, 10, std::move(rows)).padding(kit::EdgeInsets{6, 0, 0, 0}))
        .scrollIndicators(kit::ScrollIndicatorVisibility::visible)
        .frame(kit::FrameBounds{.maxHeight = 140});
}

} // namespace velmora
