/*
 * Lays out the launcher page from values the panel hands in. The body stacks the section blocks,
 * the lab block, the optional hint and the developer footer, then puts them in a scroll view of
 * fixed size with a fade over its lower edge. Tiles share one running index across sections, which
 * continues into the lab tile. The only thing written here is the footer's fold, through a
 * binding; other clicks run the action stored in the item.
 */
#include "velmora/tools/ShellLauncherView.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/tools/ShellPageFade.hpp"
#include "velmora/ui/DazirGlyph.hpp"
#include "velmora/ui/DazirGlyphTile.hpp"
#include "velmora/ui/DazirGlyphWideTile.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <algorithm>

namespace velmora {

namespace {

// Large enough to act as no limit, so rows and page can take the width they are offered.
constexpr double launcherMaxWidth = 1e9;

kit::View heading(const std::string& title)
{
    return kit::Text(title)
        .font(kit::Font::system(11, kit::FontWeight::medium))
        .tracking(1.3)
        .foregroundColor(DazirTheme::muted())
        .padding(kit::EdgeInsets{0, 6, 0, 0});
}

// Draws an item as a list row instead of a tile. Only its symbol, hue, title, help, id and action
// are used; the on state, the motion and the page flag have no effect here.
kit::View developerRow(const GlyphTileItem& entry)
{
    kit::View label =
        kit::HStack(
            kit::VAlign::center, 10,
            {DazirGlyph{.symbol = entry.symbol, .hue = entry.hue, .size = 24, .lit = true, .animates = false},
             kit::Text(entry.title).font(kit::Font::system(12)).foregroundColor(DazirTheme::paper()),
             kit::Spacer(8),
             kit::SymbolImage("chevron.right")
                 .font(kit::Font::system(10, kit::FontWeight::semibold))
                 .foregroundColor(DazirTheme::muted())})
            .padding(kit::EdgeInsets{5, 6, 5, 6})
            .frame(kit::FrameBounds{.maxWidth = launcherMaxWidth, .alignment = kit::Alignment::leading()})
            // The whole row, gaps included, takes the click.
            .contentShape(kit::Shape::rectangle());
    return kit::Button(label, entry.action)
        .buttonStyle(kit::PlainButtonStyle())
        .help(entry.help)
        .id(entry.id);
}

} // namespace

// Adds the sizes of all earlier sections to the item's place in its own. With sections of 4 and 5
// items, item 4 of section 1 has 4 before it, row 1 and column 0, which gives 4 + 4 + 0 = 8.
int ShellLauncherView::tileIndex(std::size_t section, std::size_t item) const
{
    std::size_t before = 0;
    // The second condition keeps a section number past the end from reading outside the vector;
    // all sections are then counted.
    for (std::size_t s = 0; s < section && s < sections.size(); ++s) {
        before += sections[s].items.size();
    }
    const std::size_t row = item / tilesPerRow;
    const std::size_t column = item % tilesPerRow;
    return int(before + tilesPerRow * row + column);
}

// The total is one past the last tile's index: sections of 4 and 3 items use 0 to 6, and the lab
// tile gets 7.
int ShellLauncherView::labIndex() const
{
    std::size_t total = 0;
    for (const auto& section : sections) {
        total += section.items.size();
    }
    return int(total);
}

// The section number must be below sections.size(), since it is used unchecked; the loop in body()
// guarantees that.
kit::View ShellLauncherView::sectionBlock(std::size_t s) const
{
    const ShellLauncherSection& section = sections[s];
    std::vector<kit::View> column{heading(section.title)};
    // Six items give two rows: start 0 covers items 0 to 3, and start 4 covers items 4 and 5,
    // because min(6, 8) ends the row early. A section without items shows just its heading.
    for (std::size_t start = 0; start < section.items.size(); start += tilesPerRow) {
        std::vector<kit::View> row;
        const std::size_t end = std::min(section.items.size(), start + tilesPerRow);
        for (std::size_t i = start; i < end; ++i) {
            const GlyphTileItem& item = section.items[i];
            row.push_back(kit::View(DazirGlyphTile{item, tileIndex(s, i), motion, 77, 42}).id(item.id));
        }
        // A row is named by the index of its first item, so ids run 0, 4, 8. They repeat from
        // section to section, where each block carries its own section id.
        column.push_back(kit::HStack(kit::VAlign::center, 2, std::move(row)).id(std::to_string(start)));
    }
    return kit::VStack(kit::HAlign::leading, 4, std::move(column)).id(section.id);
}

kit::View ShellLauncherView::labBlock() const
{
    return kit::VStack(
        kit::HAlign::leading, 4,
        {heading(L10n::text("实验")), DazirGlyphWideTile{lab, labSubtitle, labIndex(), motion}});
}

// Dereferences the hint without a check, so it may be called only when one is set, as body() does.
kit::View ShellLauncherView::hintRow() const
{
    const auto rounded = kit::Shape::roundedRectangle(12, kit::CornerStyle::continuous);
    return kit::HStack(
               kit::VAlign::center, 8,
               {DazirGlyph{
                    .symbol = hint->symbol, .hue = hint->hue, .size = 22, .lit = true, .animates = false},
                kit::Text(hint->text)
                    .font(kit::Font::system(12))
                    .foregroundColor(DazirTheme::paper())
                    .fixedSize(false, true)})
        .padding(kit::EdgeInsets{8, 10, 8, 10})
        .frame(kit::FrameBounds{.maxWidth = launcherMaxWidth, .alignment = kit::Alignment::leading()})
        .background(rounded.fill(hint->hue.deepColor().opacity(0.16)))
        .accessibilityIdentifier("toolsLauncherHint");
}

kit::View ShellLauncherView::developerFooter() const
{
    const bool open = developerOpen.get();
    kit::View label =
        kit::HStack(kit::VAlign::center, 6,
                    {kit::SymbolImage("hammer").font(kit::Font::system(10, kit::FontWeight::semibold)),
                     kit::Text(L10n::text("开发与调试")),
                     kit::SymbolImage(open ? "chevron.up" : "chevron.down")
                         .font(kit::Font::system(9, kit::FontWeight::semibold))})
            .font(kit::Font::system(11, kit::FontWeight::medium))
            .foregroundColor(DazirTheme::muted())
            .padding(kit::EdgeInsets{5, 10, 5, 10})
            .background(kit::Shape::capsule(kit::CornerStyle::continuous).fill(kit::Color::white(0.045)))
            .contentShape(kit::Shape::capsule(kit::CornerStyle::continuous));
    // The action can run after this view value is gone, so it holds a copy of the binding rather
    // than this. It reads the fold again at the click instead of relying on the value from build
    // time.
    const kit::Binding<bool> fold = developerOpen;
    std::vector<kit::View> column{kit::Button(label, [fold] { fold.set(!fold.get()); })
                                      .buttonStyle(kit::PlainButtonStyle())
                                      .accessibilityIdentifier("developerToolsFooter")
                                      .padding(kit::EdgeInsets{4, 0, 0, 0})};
    // While folded, the rows are left out of the column entirely, not merely hidden.
    if (open) {
        for (const auto& entry : developerRows) {
            column.push_back(developerRow(entry));
        }
    }
    return kit::VStack(kit::HAlign::leading, 2, std::move(column));
}

kit::View ShellLauncherView::body() const
{
    std::vector<kit::View> blocks;
    for (std::size_t s = 0; s < sections.size(); ++s) {
        blocks.push_back(sectionBlock(s));
    }
    blocks.push_back(labBlock());
    if (hint) {
        blocks.push_back(hintRow());
    }
    // Without developer rows the footer's button goes too, so there is no fold that opens onto
    // nothing.
    if (!developerRows.empty()) {
        blocks.push_back(developerFooter());
    }
    kit::View column =
        kit::VStack(kit::HAlign::leading, 12, std::move(blocks))
            .padding(kit::EdgeInsets{16, 14, 16, 14})
            .frame(kit::FrameBounds{.maxWidth = launcherMaxWidth, .alignment = kit::Alignment::leading()});
    // The frame is set before the background and the fade, so both belong to the visible area and
    // not to the scrolled content. The fade therefore stays at the bottom edge while tiles pass
    // beneath it.
    return kit::ScrollView(column)
        .scrollIndicators(kit::ScrollIndicatorVisibility::hidden)
        .frame(width, height, kit::Alignment::top())
        .background(kit::Shape::rectangle(), DazirTheme::ink())
        .overlay(ShellPageFade{}, kit::Alignment::bottom())
        .accessibilityIdentifier("toolsLauncher");
}

} // namespace velmora
