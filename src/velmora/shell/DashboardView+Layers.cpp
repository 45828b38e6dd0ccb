/*
 * Builds the main window from back to front. body asks for the chrome once and passes it down, so
 * the layers of one pass agree on it: baseStack piles up the world, the interface and the toast,
 * overlays adds the panels and cards, and sheets and alerts are attached around the result. What
 * shows depends on the model and on state_; the hover, appear and size callbacks report back
 * through the view's own methods. While a panel is open, baseBlocked shuts off what lies beneath
 * it.
 */
#include "velmora/shell/DashboardView.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/viewkit/ShellWindowSizeKey.hpp"
#include "velmora/viewkit/WorldInfoOverlay.hpp"
#include "velmora/ui/DazirTheme.hpp"
#include "velmora/ui/StepsBackUnderSheetEdge.hpp"

namespace velmora {

kit::View DashboardView::body()
{
    const ShellChrome chrome = this->chrome();
    kit::View root = overlays(baseStack(chrome), chrome)
                         .background(windowSizeReader())
                         .onContinuousHover([this](std::optional<kit::Point> p) { pointerMoved(p); })
                         .frame(kit::FrameBounds{.minWidth = 560, .minHeight = 380})
                         .preferredColorScheme(kit::ColorScheme::dark)
                         // Nothing starts from the window while the final save runs.
                         .disabled(model_.isPreparingToExit);
    // First in the stack, so the bridge lies behind the rest, and outside the disabling above,
    // which does not reach it.
    root = kit::ZStack({slot(slots_.statusBarBridge, chrome), root});
    root = attachMuseLabSheet(attachSheets(root, chrome), chrome)
               .onAppear([this, alive = std::weak_ptr<bool>(alive_)] {
                   // The callback could run after the view is gone, so the token is tested before
                   // this is used. What counts is that the token still exists, not the bool in it.
                   if (alive.lock()) {
                       appeared();
                   }
               });
    // Every control of the window, its sheets and its alerts (which take their anchor's environment) draws
    // in the theme's accent rather than the kit's own blue.
    root = attachQuitAlert(attachStorageAlert(root)).tint(DazirTheme::sea());
    // Applied outermost, so the sheets and alerts attached above are within its reach too.
    return root.environment(ShellWindowSizeKey::key(), state_.windowSize);
}

kit::View DashboardView::baseStack(const ShellChrome& chrome)
{
    const bool blocked = state_.baseBlocked();
    std::vector<kit::View> layers;
    // The ink behind the world is the window's own background: the ocean is painted beneath the whole
    // interface, so an opaque base layer here would hide it.
    layers.push_back(slot(slots_.world, chrome)
                         .accessibilityLabel(L10n::text("海洋星球"))
                         .accessibilityHint(L10n::text("世界操作见右下角的问号")));
    // This slot takes a different argument and does not go through slot(), so it is tested here:
    // calling an empty std::function throws.
    if (chrome.restOverlay && slots_.restImmersion) {
        layers.push_back(slots_.restImmersion(restOverlay(chrome)));
    }
    // The place in the order matters: the scrim darkens the world and the rest layer but stays
    // under the words and the controls.
    if (chrome.sessionPanel) {
        layers.push_back(readingScrim());
    }
    layers.push_back(slot(slots_.seaWords, chrome));
    layers.push_back(shell(chrome));
    if (model_.activePreviewLabel()) {
        layers.push_back(previewBanner(chrome));
    }
    layers.push_back(toastLayer());
    // Hidden from assistive technology as well as from clicks, so a screen reader does not land on
    // controls under an open panel.
    return kit::ZStack(std::move(layers)).allowsHitTesting(!blocked).accessibilityHidden(blocked);
}

kit::View DashboardView::overlays(kit::View base, const ShellChrome& chrome)
{
    // The EEG button is an overlay beside the base, not inside it, so the blocking set in
    // baseStack does not cover it and is repeated here.
    const bool blocked = state_.baseBlocked();
    const bool compact = state_.compact();
    // The glyph sits at the end of the bottom bar's row and steps back with it under a sheet's edge.
    kit::View eegButton = stepsBackUnderSheetEdge(slot(slots_.eegButton, chrome))
                              .padding(kit::EdgeInsets{0, 0, compact ? 16.0 : 24.0, compact ? 16.0 : 34.0})
                              .allowsHitTesting(!blocked)
                              .accessibilityHidden(blocked);
    // Later overlays lie on top: the tools panel goes over the cards, and the gift card, added
    // last, over everything composed here.
    kit::View composed = base.overlay(slot(slots_.dataSafetyBanner, chrome), kit::Alignment::top())
                             .overlay(slot(slots_.collectionHost, chrome), kit::Alignment::top())
                             .overlay(eegButton, kit::Alignment::bottomTrailing());
    if (state_.eegOpen) {
        composed = composed.overlay(slot(slots_.eegPanel, chrome));
    }
    composed = composed.overlay(worldCards());
    if (state_.toolsOpen) {
        composed = composed.overlay(slot(slots_.toolsPanel, chrome));
    }
    return composed.overlay(slot(slots_.giftCard, chrome));
}

kit::View DashboardView::readingScrim() const
{
    const bool compact = state_.compact();
    kit::LinearGradient gradient;
    gradient.start = kit::UnitPoint::leading();
    gradient.end = kit::UnitPoint::trailing();
    // The stops are shares of the width. In a compact window the ink thins to 0.4 at 60% and is
    // gone at 95%; otherwise it does so at 34% and 65%, leaving the rest of the world clear.
    gradient.stops = {{DazirTheme::ink().opacity(0.92), 0},
                      {DazirTheme::ink().opacity(0.4), compact ? 0.6 : 0.34},
                      {kit::Color::clear(), compact ? 0.95 : 0.65}};
    return kit::Shape::rectangle().fill(gradient).allowsHitTesting(false).accessibilityIdentifier(
        "readingScrim");
}

kit::View DashboardView::previewBanner(const ShellChrome& chrome) const
{
    const std::string label = L10n::resolveStatus(model_.activePreviewLabel().value_or(""), 0);
    AppModel& model = model_;
    kit::View endButton =
        kit::Button(kit::Text(L10n::text("结束预览")).underline(), [&model] { model.endPreviews(); })
            .buttonStyle(kit::PlainButtonStyle())
            .accessibilityIdentifier("endPreviews");
    kit::View banner =
        kit::HStack({kit::Label(label, "slider.horizontal.3"), endButton}, 10)
            .font(kit::Font::system(11))
            .foregroundColor(DazirTheme::sand())
            .padding(12, 7)
            .background(kit::Shape::capsule(kit::CornerStyle::continuous), DazirTheme::ink().opacity(0.85))
            .padding(kit::EdgeInsets{chrome.topBar ? 83.0 : 28.0, 0, 0, 35})
            .accessibilityIdentifier("previewBanner");
    // The spacers push the banner to the top trailing corner; its top inset is 83 rather than 28
    // when there is a top bar to clear.
    return kit::VStack({kit::HStack({kit::Spacer(), banner}), kit::Spacer()});
}

kit::View DashboardView::toastLayer() const
{
    // The leading spacer holds the toast at the bottom; without a toast it is the only row.
    std::vector<kit::View> rows{kit::Spacer()};
    if (const auto& toast = model_.toast.get()) {
        const auto capsule = kit::Shape::capsule(kit::CornerStyle::continuous);
        rows.push_back(kit::Text(L10n::resolveStatus(*toast, 0))
                           .font(kit::Font::system(13))
                           .foregroundColor(DazirTheme::paper())
                           .padding(24, 14)
                           .background(capsule, DazirTheme::panel())
                           .clipShape(capsule)
                           .overlay(capsule.stroke(DazirTheme::line(), 1))
                           .padding(kit::EdgeInsets{0, 0, state_.compact() ? 56.0 : 82.0, 0})
                           .accessibilityIdentifier("toast"));
    }
    // A toast is read, never clicked: it must not swallow a click meant for what lies under it.
    return kit::VStack(std::move(rows)).allowsHitTesting(false);
}

// Gives an empty view when neither card is wanted, so overlays can add the result unconditionally.
// With both flags set, the world-source card would lie on top.
kit::View DashboardView::worldCards()
{
    std::vector<kit::View> cards;
    if (state_.showCameraHelp) {
        cards.push_back(
            WorldInfoOverlay::cameraHelp([this] { setShowCameraHelp(false); }, environment_.windowNumber));
    }
    if (state_.worldSourceExplanation) {
        cards.push_back(WorldInfoOverlay::worldSource(
            *state_.worldSourceExplanation, [this] { setWorldSourceExplanation(std::nullopt); },
            environment_.windowNumber));
    }
    return cards.empty() ? kit::EmptyView() : kit::ZStack(std::move(cards));
}

// The first size comes from the first showing, later ones from every change.
kit::View DashboardView::windowSizeReader()
{
    // Both callbacks hold the token weakly and test it before touching this, since a size report
    // could arrive after the view is gone.
    std::weak_ptr<bool> alive = alive_;
    return kit::GeometryReader([this, alive](kit::Size size) {
        return kit::Shape::rectangle()
            .fill(kit::Color::clear())
            .onAppear([this, alive, size] {
                if (alive.lock()) {
                    setWindowSize(size);
                }
            })
            .onChange<kit::Size>(size, [this, alive](const kit::Size&, const kit::Size& now) {
                if (alive.lock()) {
                    setWindowSize(now);
                }
            });
    });
}

} // namespace velmora
