/*
 * Builds a clickable card from a list of reached milestones, together with the sentence announced
 * for it. Both read the first milestone through the same CollectionCopy::title lookup, so the
 * spoken and the visible title agree. An empty list gives an empty string from one and an empty
 * view from the other.
 */
#include "velmora/collection/JourneyAnnouncementView.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Paint.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/collection/CollectionCopy.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

// Names the first milestone and no others, so a list of three yields the same sentence as a list
// of one. The check comes first because front() on an empty vector is undefined.
std::string
JourneyAnnouncementView::announcementText(const std::vector<tessavin::JourneyMilestone>& milestones)
{
    if (milestones.empty()) {
        return {};
    }
    return L10n::format("一件旅程纪念：{0}", CollectionCopy::title(milestones.front()));
}

kit::View JourneyAnnouncementView::body() const
{
    using namespace kit;
    if (milestones.empty()) {
        return EmptyView();
    }
    // Reached only with at least one milestone, which front() needs here and which keeps the
    // size() - 1 below from wrapping around.
    const tessavin::JourneyMilestone first = milestones.front();
    const Color sand = DazirTheme::sand();
    std::vector<View> rows{HStack(VAlign::center, 6,
                                  {SymbolImage(CollectionCopy::symbol(first)).font(Font::system(11)),
                                   Text(L10n::text("一件旅程纪念"))})
                               .font(Font::system(11, FontWeight::medium))
                               .tracking(1.2)
                               .foregroundColor(sand),
                           Text(CollectionCopy::title(first))
                               .font(DazirTheme::displayFont(20))
                               .foregroundColor(DazirTheme::paper()),
                           Text(CollectionCopy::line(first))
                               .font(Font::system(12))
                               .foregroundColor(DazirTheme::secondaryOnScrim())
                               .multilineTextAlignment(TextAlignment::center)};
    // The count leaves out the featured milestone: three milestones give "2" in this row, and a
    // single one adds no row.
    if (milestones.size() >= 2) {
        rows.push_back(Text(L10n::format("另有 {0} 件旅程纪念，已收进藏品", milestones.size() - 1))
                           .font(Font::system(11))
                           .foregroundColor(DazirTheme::muted()));
    }
    const Shape shape = Shape::roundedRectangle(20, CornerStyle::continuous);
    const View card = VStack(HAlign::center, 6, std::move(rows))
                          .frame(FrameBounds{.maxWidth = 420})
                          .padding(EdgeInsets{15, 26, 15, 26})
                          .background(shape.fill(DazirTheme::scrim()))
                          .overlay(shape.strokeBorder(Paint::linear({sand.opacity(0.45), sand.opacity(0.06)},
                                                                    UnitPoint::top(), UnitPoint::bottom()),
                                                      1))
                          .shadow(sand.opacity(0.14), 22, 0, 0);
    const std::string hint = L10n::text("在心海藏品中查看");
    // The whole card is the button's label, so a click anywhere on it runs open. Its texts are
    // combined into one accessibility element carrying the hint and the announcement.
    return Button(card, open)
        .buttonStyle(PlainButtonStyle())
        .help(hint)
        .accessibilityElement(AccessibilityChildren::combine)
        .accessibilityHint(hint)
        .accessibilityIdentifier("journeyAnnouncement")
        .accessibilityAnnouncement(announcementText(milestones));
}

} // namespace velmora
