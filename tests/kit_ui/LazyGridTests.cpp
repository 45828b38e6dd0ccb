// A lazy grid fills its rows in order and builds only the rows in sight of
// the scroll view around it, even below other content in that scroll view.
#include "kit/ui/LazyGrid.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/ViewHost.hpp"
#include "kit_ui/FakeTextEngine.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace kit;

namespace {

// A 300-point heading, then `count` cells of 50 × 20 (or 50 × 40 for every
// fifth) in rows of `columns`, 10 apart across and 4 down, in a scroll view
// 200 high.
struct CardGrid {
    std::size_t count;
    std::size_t columns;
    std::set<std::size_t> built;
    ViewHost host{[this] { return body(); }, std::make_shared<FakeTextEngine>()};

    CardGrid(std::size_t n, std::size_t c) : count(n), columns(c)
    {
        host.setSize({400, 400});
        host.update();
    }
    static double height(std::size_t i) { return i % 5 == 0 ? 40 : 20; }
    View body()
    {
        const View grid = LazyVGrid(count,
                                    [this](std::size_t i) {
                                        built.insert(i);
                                        return Shape::rectangle()
                                            .fill(Color::white(0.2))
                                            .frame(50, height(i))
                                            .accessibilityIdentifier("cell " + std::to_string(i));
                                    },
                                    {.columns = columns,
                                     .columnWidth = 60,
                                     .columnSpacing = 10,
                                     .rowSpacing = 4,
                                     .estimatedRowHeight = 24});
        return ScrollView(VStack(HAlign::leading, 0,
                                 {Shape::rectangle().fill(Color::white(0.1)).frame(300, 300), grid}))
            .frame(300, 200)
            .accessibilityIdentifier("scroll");
    }
    Rect sight() { return host.find(ViewQuery::byIdentifier("scroll"))->frame; }
    void wheel(double dy)
    {
        host.scrolled(sight().center(), 0, dy);
        host.update();
    }
    std::map<std::size_t, Rect> cells()
    {
        host.update();
        std::map<std::size_t, Rect> out;
        for (const ViewInfo& v : host.inspect())
            if (v.identifier.rfind("cell ", 0) == 0)
                out[std::stoul(v.identifier.substr(5))] = v.frame;
        return out;
    }
    std::size_t builtThisTime()
    {
        built.clear();
        host.invalidate();
        host.update();
        return built.size();
    }
};

} // namespace

TEST(LazyGrid, ALongGridBelowOtherContentBuildsOnlyTheRowsInSight)
{
    CardGrid grid(30000, 4);
    // The heading fills the sight: at most the overscan's row is built.
    EXPECT_LE(grid.builtThisTime(), 4u * 2);
    EXPECT_FALSE(grid.cells().contains(29999));

    grid.wheel(300 + 24 * 3000.0); // deep into the grid
    const auto shown = grid.cells();
    ASSERT_FALSE(shown.empty());
    // Rows of 20 to 40 points in 200: at most ten rows in sight, with one more at each end.
    EXPECT_LE(grid.builtThisTime(), 4u * (10 + 2 + 2));
    EXPECT_GT(shown.begin()->first, 4u * 1000) << "the rows above were let go";
    const Rect sight = grid.sight();
    bool anyInSight = false;
    for (const auto& [index, frame] : shown)
        anyInSight = anyInSight || frame.intersects(sight);
    EXPECT_TRUE(anyInSight);
}

TEST(LazyGrid, CellsFillRowsInOrderAndEachRowTakesItsTallestCell)
{
    struct Case {
        std::size_t count, columns;
    };
    for (const Case c : {Case{7, 3}, Case{4, 4}, Case{5, 1}, Case{3, 0}}) {
        SCOPED_TRACE(std::to_string(c.count) + " in rows of " + std::to_string(c.columns));
        CardGrid grid(c.count, c.columns);
        grid.wheel(300); // the heading out of sight: the whole grid shows
        const auto cells = grid.cells();
        ASSERT_EQ(cells.size(), c.count);
        const std::size_t perRow = std::max<std::size_t>(1, c.columns);
        const double left = cells.at(0).x, top = cells.at(0).y;
        double rowTop = top;
        for (std::size_t i = 0; i < c.count; ++i) {
            const std::size_t column = i % perRow;
            if (i > 0 && column == 0) {
                double tallest = 0;
                for (std::size_t k = i - perRow; k < i; ++k)
                    tallest = std::max(tallest, CardGrid::height(k));
                rowTop += tallest + 4;
            }
            EXPECT_NEAR(cells.at(i).x, left + 70.0 * double(column), 1e-9) << "cell " << i;
            EXPECT_NEAR(cells.at(i).y, rowTop, 1e-9) << "cell " << i << ": rows align their tops";
        }
    }
}
