/*
 * Builds one scrolling column from three plain inputs and changes none of them. The body starts
 * with a header showing the row count, adds the growth note and the volcano line when their flags
 * are set, then turns the rows into striped lines and wraps the whole in a scroll view. Each line
 * takes its glyph, hue and title from SettlementCausePresentation, so a cause's look is decided
 * there and not here.
 */
#include "velmora/tools/LifePage.hpp"

#include "kit/ui/Controls.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/tools/SettlementCausePresentation.hpp"
#include "velmora/ui/DazirGlyph.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

namespace {

// A bound far beyond any window, so in practice it sets no limit on the width.
constexpr double lifePageMaxWidth = 1e9;

// Position drives the stripe and the accessibility identifier, while the view's id comes from the
// species. When a newcomer moves a row from position 0 to 1, its identifier changes from lifeRow0
// to lifeRow1 but its id stays the same, so row ids must be unique within the list.
kit::View speciesRow(const LifePageRow& row, std::size_t position)
{
    namespace look = SettlementCausePresentation;
    // The same title serves as visible text and as tooltip, so it can still be read in full when
    // the one-line limit cuts it short.
    const std::string title = look::glyphTitle(row.cause);
    const auto rounded = kit::Shape::roundedRectangle(8, kit::CornerStyle::continuous);
    return kit::HStack(kit::VAlign::center, 10,
                       {DazirGlyph{.symbol = look::glyph(row.cause),
                                   .hue = look::glyphHue(row.cause),
                                   .size = 22,
                                   .lit = true,
                                   .animates = false},
                        kit::Text(row.name)
                            .font(kit::Font::system(12))
                            .foregroundColor(DazirTheme::paper())
                            .lineLimit(1),
                        kit::Spacer(8),
                        kit::Text(title)
                            .font(kit::Font::system(11))
                            .foregroundColor(DazirTheme::muted())
                            .lineLimit(1)})
        .padding(kit::EdgeInsets{5, 8, 5, 8})
        .background(rounded.fill(position % 2 == 0 ? kit::Color::white(0.025) : kit::Color::clear()))
        .help(title)
        .accessibilityIdentifier("lifeRow" + std::to_string(position))
        .id(std::to_string(row.id));
}

} // namespace

kit::View LifePage::body() const
{
    std::vector<kit::View> column{kit::HStack(
        kit::VAlign::center, 12,
        {DazirGlyph{.symbol = "leaf.fill", .hue = DazirHue::life, .size = 40, .lit = true, .animates = false},
         kit::VStack(kit::HAlign::leading, 3,
                     {kit::Text(L10n::format("已经定居 {0} 种", rows.size()))
                          .font(kit::Font::system(15, kit::FontWeight::medium))
                          .foregroundColor(DazirTheme::paper()),
                      kit::Text(L10n::text("做完一轮、休息或收工后，常有新居民到来"))
                          .font(kit::Font::system(11))
                          .foregroundColor(DazirTheme::muted())
                          .fixedSize(false, true)})})};
    if (growthNote) {
        column.push_back(
            kit::Text(
                L10n::text("这片海现在随真实的日子生长，所以比以前的全量陈列少；已经在这里的不会离开。"))
                .font(kit::Font::system(11))
                .foregroundColor(DazirTheme::sand())
                .fixedSize(false, true)
                .accessibilityIdentifier("lifeGrowthNote"));
    }
    if (volcanoAwake) {
        column.push_back(kit::Label(L10n::text("远处的岛上，火山正在苏醒。只是一段景色。"), "smoke.fill")
                             .font(kit::Font::system(11))
                             .foregroundColor(DazirTheme::sand())
                             .accessibilityIdentifier("lifeVolcanoLine"));
    }
    // Rows keep the order they were given in; the index passed on tints rows 0, 2 and 4 and leaves
    // 1, 3 and 5 clear.
    std::vector<kit::View> list;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        list.push_back(speciesRow(rows[i], i));
    }
    // The list has its own stack without spacing so that the stripes touch; placed straight in the
    // column, the rows would stand 12 points apart.
    column.push_back(kit::VStack(kit::HAlign::center, 0, std::move(list)));
    return kit::ScrollView(kit::VStack(kit::HAlign::leading, 12, std::move(column))
                               .padding(kit::EdgeInsets{14, 16, 14, 16})
                               .frame(kit::FrameBounds{.maxWidth = lifePageMaxWidth,
                                                       .alignment = kit::Alignment::leading()}))
        .scrollIndicators(kit::ScrollIndicatorVisibility::hidden);
}

} // namespace velmora
