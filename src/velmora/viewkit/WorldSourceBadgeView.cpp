/*
 * Shows which feedback sources act on the world as a small clickable capsule. The body first asks
 * shown() for the sources and ends with an empty view if there are none. Title, hint and
 * explanation are then all worded from that same list, and the click either opens the lab or
 * passes the explanation on.
 */
#include "velmora/viewkit/WorldSourceBadgeView.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/Transition.hpp"
#include "tessavin/world/WorldSourceBadge.hpp"
#include "tessavin/world/WorldSourceStatus.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {
namespace {

// Gives the badge functions a plain callable for looking up texts, so they receive the translation
// from here.
std::string translate(std::string_view key)
{
    return L10n::text(key);
}

} // namespace

std::vector<tessavin::WorldFeedbackSource> WorldSourceBadgeView::shown() const
{
    if (!status) {
        return {};
    }
    return tessavin::WorldSourceBadge::shownSources(status->sources.get(), hidesEEG);
}

kit::View WorldSourceBadgeView::body() const
{
    namespace badge = tessavin::WorldSourceBadge;
    const auto sources = shown();
    if (sources.empty()) {
        return kit::EmptyView();
    }
    // Not null here, because shown() returns nothing without a status. The click handler keeps
    // this raw pointer, so the status must outlive the button.
    tessavin::WorldSourceStatus* source = status;
    const std::string title = badge::title(sources, translate);
    const std::string hint = badge::reason(sources, opensLab, translate);
    // Without the lab at hand, the explanation ends with the way back through the lab's own section.
    const std::string explanation = badge::reason(sources, false, translate);
    const bool lab = opensLab;
    const auto explainer = explain;
    const auto capsule = kit::Shape::capsule(kit::CornerStyle::continuous);
    kit::View label = kit::HStack(kit::VAlign::center, 6,
                                  {kit::Shape::circle().fill(DazirTheme::sand().opacity(0.85)).frame(5, 5),
                                   kit::Text(title)
                                       .font(kit::Font::system(11))
                                       .foregroundColor(DazirTheme::secondaryOnScrim())
                                       .lineLimit(1)
                                       .fixedSize()})
                          .padding(kit::EdgeInsets{5, 8, 5, 8})
                          .background(capsule, DazirTheme::scrim());
    return kit::Button(std::move(label),
                       [source, lab, explainer, explanation] {
                           // The lab action is looked up at the click, not when the badge is
                           // built, so one set or cleared in between counts. Without it the click
                           // falls back to the explanation, and with no explainer either it does
                           // nothing.
                           if (lab && source->openLab) {
                               source->openLab();
                           } else if (explainer) {
                               explainer(explanation);
                           }
                       })
        .buttonStyle(kit::PlainButtonStyle())
        .help(hint)
        .accessibilityLabel(title)
        .accessibilityHint(hint)
        .accessibilityIdentifier("worldSourceBadge")
        .transition(kit::Transition::opacityFade());
}

} // namespace velmora
