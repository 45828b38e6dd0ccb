/*
 * Renders symbols to pixels and judges each drawing by which pixels are lit. One name table feeds
 * two tests: the first asks that each name has a drawing with a moderate amount of ink, the second
 * that two names give different pictures unless they are listed as one symbol. Both take their
 * pictures from one helper, so size, colour and scale agree and the counts and masks can be
 * compared. The last test follows a name outside the table through the view tree, the log and the
 * list of unknown names.
 */
#include "kit/foundation/Log.hpp"
#include "support/doubles/LogCapture.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Symbols.hpp"
#include "kit/ui/ViewHost.hpp"

#include "kit_ui/LitPixels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace kit;
using kit_test::litPixels;

namespace {

// Every symbol name the application's views ask for.
const char* const applicationSymbols[] = {"archivebox",
                                          "arrow.counterclockwise",
                                          "arrow.down.right.and.arrow.up.left",
                                          "arrow.left.arrow.right",
                                          "arrow.right",
                                          "arrow.up.right",
                                          "arrow.uturn.backward",
                                          "arrow.uturn.forward",
                                          "arrow.uturn.left",
                                          "bell.slash.fill",
                                          "book",
                                          "book.closed",
                                          "bookmark",
                                          "bubble.left",
                                          "calendar",
                                          "calendar.circle",
                                          "checklist",
                                          "checkmark",
                                          "checkmark.circle",
                                          "checkmark.circle.fill",
                                          "checkmark.seal",
                                          "chevron.right",
                                          "circle",
                                          "circle.dotted",
                                          "cup.and.saucer",
                                          "cup.and.saucer.fill",
                                          "desktopcomputer",
                                          "doc.text",
                                          "drop",
                                          "envelope",
                                          "figure.cooldown",
                                          "figure.walk",
                                          "figure.walk.motion",
                                          "fish",
                                          "flag.checkered",
                                          "folder",
                                          "fork.knife",
                                          "gift.fill",
                                          "globe",
                                          "hourglass",
                                          "house",
                                          "house.fill",
                                          "info",
                                          "info.circle",
                                          "info.circle.fill",
                                          "leaf",
                                          "leaf.arrow.triangle.circlepath",
                                          "lightbulb",
                                          "list.bullet",
                                          "list.number",
                                          "location.north",
                                          "lock",
                                          "minus.circle",
                                          "moon",
                                          "moon.fill",
                                          "moon.zzz",
                                          "moon.zzz.fill",
                                          "pause",
                                          "pause.circle",
                                          "pause.fill",
                                          "pencil.line",
                                          "phone",
                                          "play.circle",
                                          "play.fill",
                                          "plus",
                                          "plus.magnifyingglass",
                                          "power",
                                          "questionmark.circle",
                                          "rectangle.dashed",
                                          "shield.lefthalf.filled",
                                          "sidebar.left",
                                          "sink",
                                          "slider.horizontal.3",
                                          "sparkle",
                                          "sparkles",
                                          "speaker.slash.fill",
                                          "speaker.wave.2.fill",
                                          "square.stack.3d.up.fill",
                                          "star",
                                          "star.fill",
                                          "sun.horizon",
                                          "sunrise.fill",
                                          "sunset",
                                          "text.bubble",
                                          "timer",
                                          "trash",
                                          "tray",
                                          "tray.and.arrow.down.fill",
                                          "tree",
                                          "tshirt",
                                          "viewfinder",
                                          "washer",
                                          "water.waves",
                                          "waveform.path.ecg",
                                          "wind",
                                          "xmark"};

// The tests below depend on these numbers: 20 points square at scale 2 is 40 × 40 = 1600 pixels,
// which is the total behind the ink limit and the reason the masks are sampled every half point.
// Change the size or scale here and both must follow.
std::shared_ptr<Image> renderSymbol(const std::string& name)
{
    return Graphics::renderView(SymbolImage(name).font(Font::system(20)).foregroundColor(Color::white()),
                                {20, 20}, 2);
}

} // namespace

// Goes through the table name by name and prints the name with each failure, since the line number
// alone would not tell which symbol is at fault.
TEST(Symbols, EveryNameTheApplicationUsesHasADrawingWithInk)
{
    for (const char* name : applicationSymbols) {
        // A missing name ends the whole test here, so the names after it go unchecked in that run.
        // The ink checks below only record a failure and go on to the next name.
        ASSERT_TRUE(Symbols::exists(name)) << name;
        // The area is given in points and covers the whole picture, so ink drawn anywhere in it
        // counts.
        const int ink = litPixels(*renderSymbol(name), {0, 0, 20, 20});
        // Some ink, and not a solid square: a drawing, not a smear.
        EXPECT_GT(ink, 10) << name;
        // The upper limit is 1600 × 0.85 = 1360 lit pixels; a fully filled square would light all
        // 1600.
        EXPECT_LT(ink, 1600 * 0.85) << name;
    }
}

// Reduces each drawing to a mask of lit and unlit pixels and compares it with the masks of all
// names before it in the table, so each pair is looked at once.
TEST(Symbols, DistinctNamesDrawDistinctPictures)
{
    // Two names of one symbol: the older and the newer.
    const std::set<std::pair<std::string, std::string>> sameSymbol{
        {"arrow.uturn.left", "arrow.uturn.backward"}};
    // A copy-pasted drawing under two names would show the wrong picture somewhere.
    std::vector<std::pair<std::vector<bool>, std::string>> seen;
    // A name entered twice in the table fails here as well: its two masks are equal and the pair
    // is not listed as one symbol.
    for (const char* name : applicationSymbols) {
        auto img = renderSymbol(name);
        std::vector<bool> mask;
        // Half-point steps visit each of the 40 × 40 pixels once, row by row, so a mask has 1600
        // entries and equal positions mean equal pixels. Only alpha is read, and the cut at 0.3
        // leaves faint edge pixels out of the comparison.
        for (double y = 0; y < 20; y += 0.5)
            for (double x = 0; x < 20; x += 0.5)
                mask.push_back(img->pixelAt(x, y).alpha > 0.3);
        for (const auto& [other, otherName] : seen) {
            // The pair is looked up in both orders because the table's order decides which name
            // comes second. Today "arrow.uturn.left" follows "arrow.uturn.backward", so the first
            // lookup matches; the second keeps the test right if the table is reordered. Listed
            // pairs must match exactly, so redrawing only one of them fails too.
            if (sameSymbol.contains({name, otherName}) || sameSymbol.contains({otherName, name}))
                EXPECT_EQ(mask, other) << name << " is another name of " << otherName;
            else
                EXPECT_NE(mask, other) << name << " draws the same as " << otherName;
        }
        // Stored only after the comparisons, or the drawing would be compared with itself. The
        // mask is moved from and must not be used after this.
        seen.emplace_back(std::move(mask), name);
    }
}

// Draws one unknown name three times, twice in a window and once on its own, and expects a single
// log line for all of them.
TEST(Symbols, AnUnknownNameIsLoggedOnceAndDrawnAsAPlaceholder)
{
    // Set up before the first drawing, because the name is reported only once and a later capture
    // would miss it.
    LogCapture capture;
    ViewHost host(
        [] {
            return HStack({SymbolImage("no.such.symbol").accessibilityIdentifier("a"),
                           SymbolImage("no.such.symbol").accessibilityIdentifier("b")});
        },
        Graphics::textEngine());
    host.setSize({200, 40});
    // The placeholder takes up room in the layout instead of collapsing to nothing.
    EXPECT_GT(host.find(ViewQuery::byIdentifier("a"))->frame.width, 0);
    // Asked after the name was laid out: having a placeholder does not make it an existing symbol.
    EXPECT_FALSE(Symbols::exists("no.such.symbol"));
    // Two images with the same unknown name, one line.
    EXPECT_EQ(capture.matching("no.such.symbol").size(), 1u);
    const auto unknown = Symbols::unknownNamesReported();
    EXPECT_NE(std::find(unknown.begin(), unknown.end(), "no.such.symbol"), unknown.end());
    // This third drawing happens outside the window above, so the count checked after it shows
    // that the report is not repeated for a new tree.
    EXPECT_GT(litPixels(*renderSymbol("no.such.symbol"), {0, 0, 20, 20}), 10);
    EXPECT_EQ(capture.matching("no.such.symbol").size(), 1u);
}
