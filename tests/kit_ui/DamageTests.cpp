// Repainting only what changed: what a change damages, and that a window
// repainted piece by piece looks like one painted whole.
#include "kit/ui/Component.hpp"
#include "kit/ui/DamageRecorder.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/ViewHost.hpp"
#include "kit_ui/RepaintedWindow.hpp"
#include "support/ImageDifference.hpp"

#include <gtest/gtest.h>

using namespace kit;
using testing_support::largestDifference;

namespace {

// Goes both to the window and to the Graphics::render calls it is compared with. The two must
// agree, or pixels that show the ground would differ with no damage being wrong.
const Color ground = Color::rgb(0.1, 0.12, 0.16);

// The hover state belongs to the cell's own component, so lighting one cell leaves its neighbours
// as they were. Hovering alters only the fill's opacity, never the 80 × 40 frame, so frames read
// before a hover still hold after it.
View hoverCell(int i)
{
    return Component("Cell",
                     [i](ViewContext& ctx) {
                         // The handler captures the state handle by value because it runs long
                         // after this builder has returned.
                         auto hovering = ctx.state<bool>("hovering", false);
                         return Text("格 " + std::to_string(i))
                             .frame(80, 40)
                             .background(Shape::roundedRectangle(6, CornerStyle::continuous)
                                             .fill(Color::white(hovering.get() ? 0.35 : 0.05)))
                             .onHover([hovering](bool inside) { hovering.set(inside); })
                             .accessibilityIdentifier("cell" + std::to_string(i));
                     })
        .id("cell" + std::to_string(i));
}

// A gradient ground and a shadowed panel of four cells that light up under the pointer.
View panelOfCells()
{
    std::vector<View> cells;
    for (int i = 0; i < 4; ++i)
        cells.push_back(hoverCell(i));
    // Four 80-point cells, three gaps of 12 and 20 of padding each side make a panel 396 × 80
    // points, which just fits the default 400-point window.
    return ZStack(
        {Shape::rectangle().fill(
             Paint::linear({Color::rgb(0.2, 0.1, 0.3), ground}, UnitPoint::top(), UnitPoint::bottom())),
         HStack(cells, 12)
             .padding(20)
             .background(
                 Shape::roundedRectangle(16, CornerStyle::continuous).fill(Color::rgb(0.25, 0.27, 0.3, 0.9)))
             .shadow(Color::black(0.5), 6, 0, 4)});
}

// Overlapping rectangles are counted twice, so the sum can exceed the area really repainted. That
// suits its use here, where it is held below a limit.
double area(const std::vector<Rect>& rects)
{
    double a = 0;
    for (const Rect& r : rects)
        a += r.width * r.height;
    return a;
}

// One rectangle must hold the whole of `r`: {0, 0, 10, 10} and {10, 0, 10, 10} together do not
// cover {5, 0, 10, 10}. This makes a passing check stricter than a test of their union.
bool covers(const std::vector<Rect>& rects, const Rect& r)
{
    for (const Rect& d : rects)
        if (d.intersected(r) == r)
            return true;
    return false;
}

// An empty list touches nothing, so a false answer alone does not show that anything was
// repainted.
bool touches(const std::vector<Rect>& rects, const Rect& r)
{
    for (const Rect& d : rects)
        if (d.intersects(r))
            return true;
    return false;
}

// The places written out as numbers in the tests below assume this default size of 400 × 200.
struct DamagedWindow : kit_test::RepaintedWindow {
    explicit DamagedWindow(std::function<View()> root, Size size = {400, 200})
        : RepaintedWindow(std::move(root), size, ground)
    {
    }
};

} // namespace

TEST(Damage, AHoverRepaintsOnlyTheHoveredCellAndLooksLikeAFullRepaint)
{
    DamagedWindow w(panelOfCells);
    const Rect window{0, 0, 400, 200};
    EXPECT_EQ(w.repaint(), std::vector<Rect>{window}); // the first frame paints everything
    EXPECT_TRUE(w.repaint().empty());                  // an unchanged frame paints nothing

    // Neighbours share 12-point gaps and could be reached by margins or shadow, so cell3, two
    // places along, is the one that must stay untouched.
    const Rect cell1 = w.frameOf("cell1"), cell3 = w.frameOf("cell3");
    w.host.pointerMoved(cell1.center());
    const auto hovered = w.repaint();
    ASSERT_FALSE(hovered.empty());
    EXPECT_TRUE(covers(hovered, cell1));
    EXPECT_FALSE(touches(hovered, cell3));
    // The limit is 16000 square points: ample for the cell's 80 × 40 = 3200 and a margin around
    // it, but too little for the panel's 396 × 80 = 31680.
    EXPECT_LT(area(hovered), 0.2 * 400 * 200);
    // The same host is drawn whole, at scale 2, as the reference. The tolerance of 0.02 is about 5
    // levels in 255.
    const auto whole = Graphics::render(w.host, 2, ground);
    EXPECT_LT(largestDifference(w.surface->image(), *whole), 0.02);

    w.host.pointerExited();
    const auto left = w.repaint();
    EXPECT_TRUE(covers(left, cell1));
    EXPECT_FALSE(touches(left, cell3));
    EXPECT_LT(largestDifference(w.surface->image(), *Graphics::render(w.host, 2, ground)), 0.02);
}

TEST(Damage, AMovedViewDamagesItsOldAndNewPlaceAndARemovedOneItsOldPlace)
{
    // The root reads these by reference, so they are declared before the window that keeps the
    // closure.
    bool moved = false, shown = true;
    DamagedWindow w([&] {
        return ZStack(
            {Shape::rectangle().fill(ground),
             shown ? Shape::rectangle().fill(Color::white()).frame(40, 40).offset(moved ? 150 : -150, 0)
                   : View(EmptyView())});
    });
    w.repaint();
    // A 40-point square centred in 400 × 200 sits at (180, 80), and the offset moves it to x = 30
    // or x = 330. `between` spans 120 to 280, clear of both places.
    const Rect before{200 - 150 - 20, 80, 40, 40}, after{200 + 150 - 20, 80, 40, 40},
        between{120, 80, 160, 40};
    moved = true;
    // The flags are plain variables, not view state, so the host has to be told that its root
    // would now build something else.
    w.host.invalidate();
    const auto move = w.repaint();
    EXPECT_TRUE(covers(move, before));
    EXPECT_TRUE(covers(move, after));
    // Fails if the two places are joined into one bounding rectangle, which would repaint
    // everything the square jumped over.
    EXPECT_FALSE(touches(move, between));

    // The square vanishes from where the move left it, so only `after` is due; `before` was
    // already repainted by the move.
    shown = false;
    w.host.invalidate();
    const auto removal = w.repaint();
    EXPECT_TRUE(covers(removal, after));
    EXPECT_FALSE(touches(removal, before));
    EXPECT_LT(largestDifference(w.surface->image(), *Graphics::render(w.host, 2, ground)), 0.02);
}

TEST(Damage, OverlappingAreasMergeAndManyBecomeOne)
{
    // The first two overlap between 5 and 10 and become their union, 0 to 15 on both axes; the
    // third stands clear and stays separate.
    const auto merged = coalesceDamage({{0, 0, 10, 10}, {5, 5, 10, 10}, {50, 50, 5, 5}});
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0], (Rect{0, 0, 15, 15}));
    std::vector<Rect> many;
    // Each is 5 wide at steps of 20, so none overlap and only the limit of 8 can join them. The
    // last ends at 19 × 20 + 5 = 385, the width of the single result.
    for (int i = 0; i < 20; ++i)
        many.push_back({double(i) * 20, 0, 5, 5});
    EXPECT_EQ(coalesceDamage(many, 8), (std::vector<Rect>{Rect{0, 0, 385, 5}}));
}

TEST(Damage, ACellWhoseCoverageChangesUnderAShadowCastsItsShadowAfresh)
{
    // No panel under the cells: a lit cell covers more, and so casts more shadow around it.
    DamagedWindow w([] {
        std::vector<View> cells;
        for (int i = 0; i < 4; ++i)
            cells.push_back(hoverCell(i));
        // The shadow is cast by the cells themselves, so the fill's step from 0.05 to 0.35 opacity
        // changes the shadow too, not just the cell.
        return ZStack({Shape::rectangle().fill(ground),
                       HStack(cells, 12).padding(20).shadow(Color::black(0.9), 6, 0, 4)});
    });
    w.repaint();
    // Lit comes first, since leaving dims a cell only if the pointer was over it.
    for (const bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "lit" : "dimmed");
        if (inside)
            w.host.pointerMoved(w.frameOf("cell1").center());
        else
            w.host.pointerExited();
        const auto damage = w.repaint();
        // 104 points lie between cell1's right edge and cell3, far more than a shadow of radius 6
        // needs.
        EXPECT_FALSE(touches(damage, w.frameOf("cell3")));
        EXPECT_LT(largestDifference(w.surface->image(), *Graphics::render(w.host, 2, ground)), 0.02);
    }
}

TEST(Damage, AHoverInsideAClippedPanelLooksLikeAFullRepaint)
{
    // A translucent gradient panel clipped to a rounded shape, shadowed, with a
    // cell by its corner (repainted through the clip's mask) and one in its
    // middle (without it).
    DamagedWindow w(
        [] {
            // The panel is 408 × 158 points. cell0 starts 24 points from its top and left edges,
            // within the 40-point corner, while the spacers centre cell1 along the width.
            return ZStack({Shape::rectangle().fill(Paint::linear({Color::rgb(0.2, 0.1, 0.3), ground},
                                                                 UnitPoint::top(), UnitPoint::bottom())),
                           VStack(HAlign::leading, 30,
                                  {hoverCell(0), HStack({Spacer(), hoverCell(1), Spacer()}).frame(360, 40)})
                               .padding(24)
                               .background(Shape::rectangle().fill(Paint::linear(
                                   {Color::rgb(0.25, 0.27, 0.3, 0.92), Color::rgb(0.1, 0.1, 0.12, 0.9)},
                                   UnitPoint::topLeading(), UnitPoint::bottomTrailing())))
                               .clipShape(Shape::roundedRectangle(40, CornerStyle::continuous))
                               .shadow(Color::black(0.4), 12, 0, 6)});
        },
        {640, 360});
    w.repaint();
    for (const char* cell : {"cell0", "cell1"}) {
        SCOPED_TRACE(cell);
        w.host.pointerMoved(w.frameOf(cell).center());
        const auto hovered = w.repaint();
        // A quarter of the window is 57600 square points, less than the panel's 408 × 158 = 64464,
        // so repainting the whole panel would fail.
        EXPECT_LT(area(hovered), 0.25 * 640 * 360);
        EXPECT_LT(largestDifference(w.surface->image(), *Graphics::render(w.host, 2, ground)), 0.02);
        // Checks that the dimmed look comes back, and gives the next cell an unlit start.
        w.host.pointerExited();
        w.repaint();
        EXPECT_LT(largestDifference(w.surface->image(), *Graphics::render(w.host, 2, ground)), 0.02);
    }
}

TEST(Damage, AHoverBesideOrWellInsideAStrokedBorderLooksLikeAFullRepaint)
{
    // A border stroked over a panel: cells against it (a repaint that crosses
    // the stroke along its corner curve, along a straight side) and one well
    // inside, whose repaint leaves the stroke out. Centred and inside
    // strokes, in translucent colours.
    for (const bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "stroked inside the edge" : "stroked on the edge");
        DamagedWindow w(
            [inside] {
                const Shape edge = Shape::roundedRectangle(20, CornerStyle::continuous);
                StrokeStyle line;
                line.lineWidth = 4;
                // With a 4-point line, the inside stroke takes the panel's outer 4 points and
                // overlaps cells padded by 2; the centred one reaches 2 points in, just to the
                // cells' edge.
                const View border = inside ? edge.strokeBorder(Color::white(0.6), line)
                                           : edge.stroke(Color::rgb(0.9, 0.5, 0.2, 0.7), line);
                // The spacer row widens the panel to 324 points and adds height below. So cell0
                // lies in the corner, cell1 along the straight left side from 82 points down, and
                // cell2 keeps 62 points clear of the right edge.
                const View rows = VStack(
                    HAlign::leading, 40,
                    {hoverCell(0), HStack({hoverCell(1), hoverCell(2)}, 100), Spacer().frame(320, 40)});
                return ZStack({Shape::rectangle().fill(ground),
                               rows.padding(2)
                                   .background(edge.fill(Color::rgb(0.25, 0.27, 0.3, 0.9)))
                                   .overlay(border)});
            },
            {400, 260});
        w.repaint();
        // Each cell is lit and dimmed in turn on the same surface, so a trace left by an earlier
        // repaint would show in later comparisons.
        for (const char* cell : {"cell0", "cell1", "cell2"}) {
            SCOPED_TRACE(cell);
            w.host.pointerMoved(w.frameOf(cell).center());
            w.repaint();
            EXPECT_LT(largestDifference(w.surface->image(), *Graphics::render(w.host, 2, ground)), 0.02);
            w.host.pointerExited();
            w.repaint();
            EXPECT_LT(largestDifference(w.surface->image(), *Graphics::render(w.host, 2, ground)), 0.02);
        }
    }
}

namespace {

// Differs from the faint one only in opacity, so cases that swap the two test visibility, not
// geometry.
const Shadow panelShadow{Color::black(0.5), 10, 0, 4};
// So faint that a fill of 0.9 hides what a change moves of it.
const Shadow faintShadow{Color::black(0.1), 10, 0, 4};

// Two hover cells on a panel casting `shadow`, whose background (if any) is
// `fill`, `padding` in from its edge, clipped to a rounded shape when `clipped`.
std::function<View()> cellsOnPanel(std::optional<Paint> fill, double padding, bool clipped,
                                   Shadow shadow = panelShadow)
{
    // Copies every argument, as the closure outlives this call. The shadow is applied last, so it
    // follows the clipped panel, or the bare cells when there is no fill.
    return [=] {
        View panel = HStack({hoverCell(0), hoverCell(1)}, 12).padding(padding);
        if (fill)
            panel = panel.background(Shape::roundedRectangle(16, CornerStyle::continuous).fill(*fill));
        if (clipped)
            panel = panel.clipShape(Shape::roundedRectangle(16, CornerStyle::continuous));
        return ZStack({Shape::rectangle().fill(Paint::linear({Color::rgb(0.2, 0.1, 0.3), ground},
                                                             UnitPoint::top(), UnitPoint::bottom())),
                       panel.shadow(shadow.color, shadow.radius, shadow.x, shadow.y)});
    };
}

} // namespace

TEST(Damage, AChangeOverAFillOpaqueEnoughLeavesTheShadowAloneElseRedrawsIt)
{
    // Over an opaque fill the coverage is 1 whether the cell is lit or not, so the shadow has
    // nothing to follow.
    const Paint opaque = Color::rgb(0.25, 0.27, 0.3);
    const Paint opaqueGradient = Paint::linear({Color::rgb(0.25, 0.27, 0.3), Color::rgb(0.1, 0.1, 0.12)},
                                               UnitPoint::topLeading(), UnitPoint::bottomTrailing());
    // Over 0.9, a cell's fill going from 0.05 to 0.35 lifts coverage from 0.905 to 0.935. That
    // 0.03 moves a 0.5 shadow's opacity by 0.015, but a 0.1 shadow's by only 0.003, under one
    // level in 255.
    const Paint translucent = Color::rgb(0.25, 0.27, 0.3, 0.9);
    const Paint translucentGradient =
        Paint::linear({Color::rgb(0.25, 0.27, 0.3, 0.94), Color::rgb(0.1, 0.1, 0.12, 0.9)},
                      UnitPoint::topLeading(), UnitPoint::bottomTrailing());
    const struct {
        const char* name;
        std::function<View()> root;
        Shadow shadow;
        // True when a hover must leave the shadow alone, which needs both enough opacity beneath
        // the cell and enough distance from the fill's edge.
        bool shadowSteady;
    } cases[] = {
        {"opaque fill", cellsOnPanel(opaque, 24, false), panelShadow, true},
        {"opaque gradient inside a clipping shape", cellsOnPanel(opaqueGradient, 24, true), panelShadow,
         true},
        {"translucent fill", cellsOnPanel(translucent, 24, false), panelShadow, false},
        {"no fill", cellsOnPanel(std::nullopt, 24, false), panelShadow, false},
        {"cell reaching the fill's edge", cellsOnPanel(opaque, 0, false), panelShadow, false},
        {"translucent fill, faint shadow", cellsOnPanel(translucent, 40, false, faintShadow), faintShadow,
         true},
        {"translucent gradient inside a clipping shape, faint shadow",
         cellsOnPanel(translucentGradient, 40, true, faintShadow), faintShadow, true},
        {"translucent fill, faint shadow, cell within its reach of the fill's edge",
         cellsOnPanel(translucent, 24, false, faintShadow), faintShadow, false},
        {"half-transparent fill, faint shadow",
         cellsOnPanel(Paint(Color::rgb(0.25, 0.27, 0.3, 0.5)), 40, false, faintShadow), faintShadow, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double reach = shadowReach(c.shadow);
        DamagedWindow w(c.root);
        w.repaint();
        const Rect cell = w.frameOf("cell0");
        w.host.pointerMoved(cell.center());
        const auto hovered = w.repaint();
        ASSERT_FALSE(hovered.empty());
        if (c.shadowSteady) {
            // The cell's own drawings, their antialiasing and whole points only.
            for (const Rect& r : hovered)
                EXPECT_EQ(r.intersected(cell.insetBy(-4, -4)), r);
        } else {
            // The changed shadow spreads around the cell by its reach, less a point of slack, and
            // is cut to the window since nothing beyond it is painted.
            EXPECT_TRUE(
                covers(hovered, cell.insetBy(-(reach - 1), -(reach - 1)).intersected({0, 0, 400, 200})));
        }
        EXPECT_LT(largestDifference(w.surface->image(), *Graphics::render(w.host, 2, ground)), 0.02);
        w.host.pointerExited();
        w.repaint();
        EXPECT_LT(largestDifference(w.surface->image(), *Graphics::render(w.host, 2, ground)), 0.02);
    }
}

TEST(Damage, ANearlyOpaqueFillThatChangesRedrawsTheShadowAroundIt)
{
    // The fill that hides a faint shadow's change is itself what changes: its
    // coverage, and so the shadow outside the panel, moves.
    double alpha = 0.9;
    DamagedWindow w([&alpha] {
        return ZStack({Shape::rectangle().fill(ground),
                       Spacer()
                           .frame(200, 100)
                           .background(Shape::rectangle().fill(Color::rgb(0.25, 0.27, 0.3, alpha)))
                           .shadow(faintShadow.color, faintShadow.radius, faintShadow.x, faintShadow.y)});
    });
    w.repaint();
    // Coverage rises by 0.1, so the shadow's opacity moves by at most 0.1 × 0.1 = 0.01. The image
    // tolerance of 0.02 would not notice that, so the damage check carries this test.
    alpha = 1;
    w.host.invalidate();
    const auto damage = w.repaint();
    const double reach = shadowReach(faintShadow);
    EXPECT_TRUE(covers(damage, Rect{100, 50, 200, 100}.insetBy(-(reach - 1), -(reach - 1))));
    EXPECT_LT(largestDifference(w.surface->image(), *Graphics::render(w.host, 2, ground)), 0.02);
}

TEST(Damage, APathCoversOnlyWhatLiesInsideItClearOfEveryEdge)
{
    const Path rounded = Path::roundedRect({0, 0, 100, 60}, 16, true);
    // The inner square becomes a hole under the even-odd rule, which the ring cases therefore
    // pass.
    Path ring = Path::rect({0, 0, 100, 100});
    ring.addRect({40, 40, 20, 20});
    // Merely touching an edge counts as not covered. The cases outside the shape and in the hole
    // cross no edge either, so clearance alone is not enough: the rectangle must also lie in the
    // filled part.
    const struct {
        const char* name;
        const Path& path;
        Rect r;
        FillRule rule;
        bool covered;
    } cases[] = {
        {"middle of a rounded rectangle", rounded, {30, 10, 40, 40}, FillRule::nonZero, true},
        {"its corner", rounded, {1, 1, 10, 10}, FillRule::nonZero, false},
        {"touching its edge", rounded, {30, 0, 40, 20}, FillRule::nonZero, false},
        {"outside it", rounded, {120, 10, 10, 10}, FillRule::nonZero, false},
        {"a ring's band", ring, {5, 5, 30, 30}, FillRule::evenOdd, true},
        {"across a ring's hole", ring, {30, 30, 40, 40}, FillRule::evenOdd, false},
        {"inside a ring's hole", ring, {45, 45, 10, 10}, FillRule::evenOdd, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pathCovers(c.path, c.r, c.rule), c.covered);
    }
}
