#pragma once

#include "kit/ui/Binding.hpp"
#include "kit/ui/View.hpp"
#include "velmora/tools/ShellLauncherHint.hpp"
#include "velmora/tools/ShellLauncherSection.hpp"
#include "velmora/ui/GlyphTileItem.hpp"

#include <optional>
#include <string>
#include <vector>

namespace velmora {

/// The tools panel's first page: titled sections of square tiles four to a row, the wide lab tile under its
/// heading, an optional hint row and, when developer rows are given, the folding footer "开发与调试". It
/// keeps no state: the footer's fold belongs to the panel.
struct ShellLauncherView {
    std::vector<ShellLauncherSection> sections;
    GlyphTileItem lab;
    std::string labSubtitle;
    std::vector<GlyphTileItem> developerRows;
    kit::Binding<bool> developerOpen;
    bool motion = true;
    std::optional<ShellLauncherHint> hint;
    double height = 0;
    double width = 0;

    static constexpr int tilesPerRow = 4;

    /// The running index of item `item` of section `section`: it orders the tiles' staggered entrance
    /// across the page.
    int tileIndex(std::size_t section, std::size_t item) const;
    /// The wide lab tile follows every section tile.
    int labIndex() const;

    kit::View body() const;
    operator kit::View() const { return body(); }

  private:
    kit::View sectionBlock(std::size_t section) const;
    kit::View labBlock() const;
    kit::View hintRow() const;
    kit::View developerFooter() const;
};

} // namespace velmora
