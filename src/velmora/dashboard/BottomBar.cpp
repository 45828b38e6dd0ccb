/*
 * Lays out the bar in two steps: leading() picks one element from the storage error and the chrome
 * flags, and body() builds it and places the camera controls after a spacer. The element builders
 * read the model's snapshot afresh on each call, and store nothing in the bar. Clicks go out
 * through the model or through the bindings and callbacks in inputs. Actions capture copies of
 * those, since they run after the building call has returned.
 */
#include "velmora/dashboard/BottomBar.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/dashboard/CameraControls.hpp"
#include "velmora/dashboard/WorkProgress.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"
#include "velmora/ui/StepsBackUnderSheetEdge.hpp"

#include <limits>

namespace velmora {

using namespace kit;
using tessavin::SessionPhase;

namespace {

View onScrimCapsule(View content, double horizontal, double vertical)
{
    return content.padding(horizontal, vertical)
        .background(Shape::capsule(CornerStyle::continuous).fill(DazirTheme::scrim()));
}

// Used as a maximum width, where infinity lets the work line take all the width it is offered.
constexpr double unlimited = std::numeric_limits<double>::infinity();

} // namespace

bool BottomBar::isWorking() const
{
    const auto phase = context.model->snapshot.get().phase;
    return phase == SessionPhase::working || phase == SessionPhase::wrapUp;
}

// The order of the checks is the priority. A storage error hides even a running work line, and
// with both statusLine and workLine set the status line wins. The session panel's flag counts only
// when neither line is wanted.
BottomBar::Leading BottomBar::leading() const
{
    if (context.model->storageError.get()) {
        return Leading::storageWarning;
    }
    if (chrome.statusLine) {
        return Leading::statusLine;
    }
    if (chrome.workLine) {
        return Leading::workLine;
    }
    return chrome.sessionPanel ? Leading::compactPill : Leading::nothing;
}

// Remaining time is taken at the model's own now but with uptime read at this moment, and the
// engine turns the two into seconds. WorkProgress then sets those seconds against the snapshot to
// get the fraction.
double BottomBar::workProgress() const
{
    const auto& model = *context.model;
    return WorkProgress::fraction(model.snapshot.get(),
                                  model.engine().remainingSeconds(model.now, context.uptime()));
}

View BottomBar::storageWarning() const
{
    const auto alert = inputs.showStorageAlert;
    return Button(onScrimCapsule(Text(L10n::text("记录尚未保存")), 12, 8), [alert] { alert.set(true); })
        .buttonStyle(PlainButtonStyle())
        .font(Font::system(12))
        .foregroundColor(DazirTheme::sand());
}

// The wording depends on whether the last round has ended; the action is the same in both cases
// and opens the intention with all three optional arguments left out.
View BottomBar::startAffordance() const
{
    const auto model = context.model;
    const bool ended = model->snapshot.get().phase == SessionPhase::ended;
    View label =
        HStack(VAlign::center, 6,
               {Text(L10n::text(ended ? "再开始一小段" : "开始今天的一件事")), SymbolImage("arrow.right")})
            .font(Font::system(12, FontWeight::medium))
            .foregroundColor(DazirTheme::ink())
            .singleLineIntended()
            .padding(12, 8)
            .background(Shape::capsule().fill(DazirTheme::sea()));
    return Button(label, [model] { model->openIntention(std::nullopt, std::nullopt, std::nullopt); })
        .buttonStyle(PlainButtonStyle())
        .accessibilityIdentifier("ambientStart");
}

View BottomBar::statusLine() const
{
    const auto& snapshot = context.model->snapshot.get();
    std::vector<View> pill{Shape::circle().fill(DazirTheme::sea().opacity(0.8)).frame(5, 5),
                           Text(L10n::resolveStatus(context.model->phaseLabel(), 0))
                               .foregroundColor(DazirTheme::paper())
                               .singleLineIntended()};
    // The note for next time needs both a non-empty text and a window that is not compact. It is
    // held to one line and 320 points, so a long note is shortened and does not push the rest of
    // the row away.
    if (!snapshot.nextStep.empty() && !inputs.isCompact()) {
        pill.push_back(Text(L10n::text("留给下次：") + snapshot.nextStep)
                           .foregroundColor(DazirTheme::secondaryOnScrim())
                           .lineLimit(1)
                           .elisionAllowed()
                           .frame(FrameBounds{.maxWidth = 320, .alignment = Alignment::leading()}));
    }
    const std::string expandHint = L10n::text("展开今天的面板");
    // The start button is a sibling of the pill, not part of its label, so pressing it opens the
    // intention without also expanding the panel.
    std::vector<View> row{
        Button(onScrimCapsule(HStack(VAlign::center, 8, pill).font(Font::system(12)), 12, 8),
               inputs.expandPanel)
            .buttonStyle(PlainButtonStyle())
            .focused(inputs.shellFocused)
            .help(expandHint)
            .accessibilityHint(expandHint)
            .accessibilityIdentifier("shellStatusLine")};
    if (chrome.startAffordance) {
        row.push_back(startAffordance());
    }
    return HStack(VAlign::center, 12, row);
}

// The track is two points high and the filled part lies over it. Leading alignment makes the fill
// grow from the leading edge.
View BottomBar::progressBar() const
{
    const double progress = workProgress();
    return Shape::capsule()
        .fill(Color::white(0.12))
        .frame(std::nullopt, 2)
        .overlay(
            GeometryReader([progress](Size size) {
                return Shape::capsule().fill(DazirTheme::sea().opacity(0.85)).frame(size.width * progress, 2);
            }),
            Alignment::leading());
}

// Stacks the intention row over the progress bar as the label of one button that expands the
// panel. The remaining time and the protection shield are added to the row only when the chrome
// and the protection rules ask for them.
View BottomBar::workLine() const
{
    const auto model = context.model;
    const auto& snapshot = model->snapshot.get();
    const std::string remaining = model->remainingText();
    const bool protecting = model->protectionRules.get().enabled;
    std::vector<View> top{
        Shape::circle().fill(DazirTheme::sea()).frame(6, 6),
        // The user's own words on one line: a long intention ends in an ellipsis.
        Text(snapshot.intention).foregroundColor(DazirTheme::paper()).lineLimit(1).elisionAllowed()};
    if (chrome.timerText) {
        top.push_back(Text(remaining).monospacedDigit().foregroundColor(DazirTheme::secondaryOnScrim()));
    }
    if (protecting) {
        const std::string status = L10n::resolveStatus(protectionStatus, 0);
        top.push_back(SymbolImage("shield.lefthalf.filled")
                          .foregroundColor(DazirTheme::sea())
                          .help(status)
                          .accessibilityLabel(status));
    }
    // The limit applies before the padding, so in a wide window the box can reach 444 points: 420
    // plus 12 on each side. A compact window lifts the limit.
    View column =
        VStack(HAlign::leading, 7, {HStack(VAlign::center, 8, top).font(Font::system(13)), progressBar()})
            .frame(FrameBounds{.maxWidth = inputs.isCompact() ? unlimited : 420.0,
                               .alignment = Alignment::leading()})
            .padding(12, 10)
            .background(Shape::roundedRectangle(10).fill(DazirTheme::scrim()));
    const std::string hint = L10n::text("展开这一轮的面板");
    // The accessibility value follows the timer flag as well: with the time hidden on screen it is
    // empty, so the time is not read aloud either.
    return Button(column, inputs.expandPanel)
        .buttonStyle(PlainButtonStyle())
        .focused(inputs.shellFocused)
        .help(hint)
        .accessibilityLabel(snapshot.intention)
        .accessibilityValue(chrome.timerText ? L10n::format("还剩 {0}", remaining) : std::string{})
        .accessibilityHint(hint)
        .accessibilityIdentifier("shellWorkLine");
}

// Protection being enabled is not enough for the shield, because the rules can be on outside a
// round; the phase must also be working or wrap-up. Otherwise the pill shows the plain phase
// label.
View BottomBar::compactPill() const
{
    const auto model = context.model;
    if (model->protectionRules.get().enabled && isWorking()) {
        const std::string status = L10n::resolveStatus(protectionStatus, 0);
        return onScrimCapsule(Label(status, "shield.lefthalf.filled")
                                  .foregroundColor(DazirTheme::sea())
                                  .lineLimit(1)
                                  .frame(FrameBounds{.maxWidth = 380, .alignment = Alignment::leading()})
                                  .help(status),
                              12, 6);
    }
    return onScrimCapsule(
        Text(L10n::resolveStatus(model->phaseLabel(), 0)).foregroundColor(DazirTheme::secondaryOnScrim()), 12,
        6);
}

View BottomBar::body() const
{
    std::vector<View> row;
    switch (leading()) {
    case Leading::storageWarning:
        row.push_back(storageWarning());
        break;
    case Leading::statusLine:
        row.push_back(statusLine());
        break;
    case Leading::workLine:
        row.push_back(workLine());
        break;
    case Leading::compactPill:
        row.push_back(compactPill());
        break;
    case Leading::nothing:
        break;
    }
    // Added even when there is no leading element, so that the camera controls still sit at the
    // trailing end.
    row.push_back(Spacer(0));
    if (!chrome.cameraControls) {
        return stepsBackUnderSheetEdge(
            HStack(VAlign::bottom, 18, row).font(Font::system(11)).buttonStyle(PlainButtonStyle()));
    }
    View camera =
        View(CameraControls{context, inputs}).padding(EdgeInsets{0, 0, 0, inputs.isCompact() ? 36.0 : 44.0});
    // A copy, because both layouts below are built: one with the camera inside the row, the other
    // with the untouched row beneath it.
    std::vector<View> oneRow = row;
    oneRow.push_back(camera);
    // Where the line and the camera controls do not fit side by side (a narrow window in a language of
    // long words), the controls take a row of their own above the line: squeezed, the captions would
    // wrap inside their pills.
    return stepsBackUnderSheetEdge(
        ViewThatFits(Axis::horizontal,
                     {HStack(VAlign::bottom, 18, oneRow),
                      VStack(HAlign::trailing, 10, {camera, HStack(VAlign::bottom, 18, row)})})
            .font(Font::system(11))
            .buttonStyle(PlainButtonStyle()));
}

} // namespace velmora
