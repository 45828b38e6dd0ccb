// A lazy stack builds only the rows in view and keeps each row's identity by
// its index while it scrolls.
#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/LazyStack.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/ScrollViewReader.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/ViewHost.hpp"
#include "kit_ui/FakeTextEngine.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace kit;

namespace {

// Ten thousand rows of 20 points in a 200-point-high scroll view; each row
// counts its own clicks.
struct LongList {
    // Indices the row builder was called for since the last clear. A row built twice counts once.
    // It is declared before the host, whose closure writes to it through `this`, so a LongList
    // must stay at the address where it was made.
    std::set<std::size_t> built;
    ViewHost host{[this] { return body(); }, std::make_shared<FakeTextEngine>()};

    LongList()
    {
        host.setSize({300, 400});
        host.update();
    }
    View body()
    {
        return ScrollView(LazyVStack(10000,
                                     [this](std::size_t i) {
                                         built.insert(i);
                                         // The count is part of the button's label, so a test can
                                         // tell a row's state from the text it is found by: "row 6
                                         // · 1" is row 6 after one click.
                                         return Component("Row", [i](ViewContext& ctx) {
                                             auto clicks = ctx.state<int>("clicks", 0);
                                             return Button("row " + std::to_string(i) + " · " +
                                                               std::to_string(clicks.get()),
                                                           [clicks] { clicks.set(clicks.get() + 1); })
                                                 .frame(200, 20);
                                         });
                                     },
                                     {.estimatedLength = 20}))
            .frame(200, 200)
            .accessibilityIdentifier("list");
    }
    // Invalidating makes the next update run body again even though nothing changed. The result is
    // therefore what one build needs at the current scroll offset, without rows left over from
    // earlier positions.
    std::size_t builtThisTime()
    {
        built.clear();
        host.invalidate();
        host.update();
        return built.size();
    }
    void wheel(double dy)
    {
        // The wheel is aimed at the list's centre because the host delivers it to what lies under
        // the point. The update afterwards brings the built rows and their frames in line with the
        // new offset.
        host.scrolled(host.find(ViewQuery::byIdentifier("list"))->frame.center(), 0, dy);
        host.update();
    }
    std::optional<ViewInfo> row(const std::string& text) { return host.find(ViewQuery::byText(text)); }
};

} // namespace

TEST(LazyStack, BuildsOnlyTheRowsInViewAndTheirMargin)
{
    LongList list;
    // A 200-point view shows 10 rows of 20. The bound allows four more at each end and two for
    // rows cut by the edges, 20 in all out of 10000.
    EXPECT_LE(list.builtThisTime(), 10u + 2 * 4 + 2);
    EXPECT_TRUE(list.row("row 0 · 0"));
    EXPECT_FALSE(list.row("row 40 · 0"));

    list.wheel(20 * 5000); // far down the list
    EXPECT_TRUE(list.row("row 5000 · 0"));
    EXPECT_FALSE(list.row("row 0 · 0"));
    EXPECT_LE(list.builtThisTime(), 10u + 2 * 4 + 2);
    // With row 5000 at the top, rows 5000 to 5009 show. The set was cleared by the call just
    // above, so its lowest and highest index bound what this one build asked for.
    EXPECT_TRUE(*list.built.begin() >= 4990 && *list.built.rbegin() <= 5020);

    list.wheel(1e9); // to the end, not past it
    EXPECT_TRUE(list.row("row 9999 · 0"));
    const Rect last = list.row("row 9999 · 0")->frame,
               view = list.host.find(ViewQuery::byIdentifier("list"))->frame;
    // The last row's centre lies half a row, 10 points, above the bottom edge. A scroll that ran
    // past the end would leave it higher.
    EXPECT_NEAR(last.center().y, view.maxY() - 10, 1);
}

TEST(LazyStack, ARowKeepsItsStateWhileOtherRowsComeAndGo)
{
    LongList list;
    const Point p = list.row("row 6 · 0")->frame.center();
    // A press and a release at the same point make the click, and the update rebuilds the row with
    // its new count.
    list.host.pointerPressed(p);
    list.host.pointerReleased(p);
    list.host.update();
    ASSERT_TRUE(list.row("row 6 · 1"));
    list.wheel(20 * 3); // rows 0…2 leave, others arrive: row 6 moves up in the built rows
    EXPECT_TRUE(list.row("row 6 · 1"));
    // The row's state has to follow its index, not its place among the built rows. Three rows of
    // 20 scroll by, so row 6 also sits exactly 60 points higher.
    EXPECT_DOUBLE_EQ(list.row("row 6 · 1")->frame.center().y, p.y - 60);
}

namespace {

// Rows of their own heights (24 to 72 points, 2 apart) in a list 200 high,
// with an estimate (20) far from what they turn out to be, under a reader
// whose proxy the tests keep.
struct UnevenList {
    std::size_t count;
    std::vector<double> heights;
    // Empty until body first runs, then replaced on each build. The constructor's update fills it
    // before a test can use it.
    std::optional<ScrollViewProxy> proxy;
    ViewHost host{[this] { return body(); }, std::make_shared<FakeTextEngine>()};

    explicit UnevenList(std::size_t n = 10000) : count(n)
    {
        for (std::size_t i = 0; i < n; ++i)
            heights.push_back(24 + 12 * double((i * 7) % 5));
        host.setSize({300, 400});
        host.update();
    }
    View body()
    {
        return ScrollViewReader([this](ScrollViewProxy p) {
            proxy = p;
            return ScrollView(LazyVStack(count,
                                         [this](std::size_t i) {
                                             // The row carries two names: "row N" is the
                                             // identifier the tests look up, and "rN" is the id a
                                             // reader scrolls to.
                                             return ZStack({Shape::rectangle().fill(Color::white(0.1)),
                                                            Text("row " + std::to_string(i))})
                                                 .frame(180, heights[i])
                                                 .accessibilityIdentifier("row " + std::to_string(i))
                                                 .id("r" + std::to_string(i));
                                         },
                                         {.spacing = 2, .estimatedLength = 20}))
                .frame(200, 200)
                .accessibilityIdentifier("list");
        });
    }
    Rect list() { return host.find(ViewQuery::byIdentifier("list"))->frame; }
    void wheel(double dy)
    {
        host.scrolled(list().center(), 0, dy);
        host.update();
    }
    // The rows built now, by index, with their frames.
    std::map<std::size_t, Rect> rows()
    {
        // Updating first applies a pending invalidation or scroll, so the frames are current.
        // Identifiers without the "row " prefix, such as the list's own, are passed over; the rest
        // after those four characters is the index.
        host.update();
        std::map<std::size_t, Rect> out;
        for (const ViewInfo& v : host.inspect())
            if (v.identifier.rfind("row ", 0) == 0)
                out[std::stoul(v.identifier.substr(4))] = v.frame;
        return out;
    }
    std::map<std::size_t, Rect> rowsInView()
    {
        auto all = rows();
        const Rect l = list();
        // Drops rows that are built but lie outside the list, which leaves those at least partly
        // visible, lowest index first.
        std::erase_if(all, [&](const auto& kv) { return !kv.second.intersects(l); });
        return all;
    }
};

} // namespace

TEST(LazyStack, RowsTakeTheirOwnHeightsAndFollowEachOtherWithTheSpacing)
{
    UnevenList list;
    const auto shown = list.rowsInView();
    ASSERT_GE(shown.size(), 4u);
    // No row is lower than 24 points, so 200 / 24 = 8 bounds the whole rows in sight. With two for
    // the edges and four at each end the limit is 18.
    EXPECT_LE(list.rows().size(), 200 / 24 + 2 + 2 * 4u) << "only what shows and the overscan";
    EXPECT_NEAR(shown.begin()->second.y, list.list().y, 0.01);
    // The loop stops before the last row because each step also looks at the next one. Row 0 is 24
    // high, so row 1 starts at 26; that one is 48 high, so row 2 starts at 76.
    for (auto it = shown.begin(); std::next(it) != shown.end(); ++it) {
        EXPECT_DOUBLE_EQ(it->second.height, list.heights[it->first]);
        EXPECT_NEAR(std::next(it)->second.y, it->second.maxY() + 2, 1e-9) << "row " << it->first;
    }
}

TEST(LazyStack, ScrollingIntoRowsNeverMeasuredMovesWhatShowsOnlyByTheWheel)
{
    UnevenList list;
    list.wheel(48 * 5000);                // deep into rows no one measured
    // Going up is the hard direction: a row estimated at 20 may measure 72, and unless the offset
    // takes up those 52 points everything below it jumps. No step exceeds 150 in a view of 200, so
    // some row stays in sight to compare.
    std::vector<double> steps(12, -60.0); // up through rows no one built
    steps.insert(steps.end(), {-120.0, 70.0, 50.0, 150.0, -150.0, -50.0});
    steps.insert(steps.end(), 12, 60.0); // and down past where it started
    for (const double step : steps) {
        const auto before = list.rowsInView();
        ASSERT_FALSE(before.empty());
        list.wheel(step);
        const auto after = list.rowsInView();
        int compared = 0;
        for (const auto& [index, frame] : before) {
            if (!after.count(index))
                continue;
            // A step of -60 has to move each remaining row down by exactly 60, whatever heights
            // were measured on the way.
            EXPECT_NEAR(after.at(index).y, frame.y - step, 1e-6) << "row " << index << " after " << step;
            ++compared;
        }
        // Rows that left the view are skipped above, so without this check a step that kept none
        // of them would pass unnoticed.
        EXPECT_GT(compared, 0) << "a row stays in view over a step of " << step;
        EXPECT_LE(list.rows().size(), 200 / 24 + 2 + 2 * 4u);
    }
}

TEST(LazyStack, ARowMeasuredAgainAboveWhatShowsDoesNotMoveIt)
{
    UnevenList list;
    list.wheel(600);
    const auto before = list.rowsInView();
    // The index is unsigned, so the first visible row must be at least 2 here or the subtraction
    // wraps around.
    const std::size_t above = before.begin()->first - 2; // built in the overscan, out of view
    ASSERT_TRUE(list.rows().count(above));
    list.heights[above] += 100;
    // The host does not watch the heights vector, so it has to be told to rebuild. Uncorrected,
    // the taller row would push the visible ones down by 100.
    list.host.invalidate();
    const auto after = list.rowsInView();
    EXPECT_EQ(before.size(), after.size());
    for (const auto& [index, frame] : before)
        EXPECT_NEAR(after.at(index).y, frame.y, 1e-6) << "row " << index;
    // Shows that the new height was really laid out; otherwise the rows would have stayed still
    // simply because nothing changed.
    EXPECT_DOUBLE_EQ(list.rows().at(above).height, list.heights[above]);
}

TEST(LazyStack, TheEndsMeetTheEdgesOnceTheRowsThereAreMeasured)
{
    UnevenList list(60);
    // By the estimate alone, 60 rows take 60 × 20 + 59 × 2 = 1318 points, while their real heights
    // give 60 × 48 + 118 = 2998. A jump clamped to an estimated end can therefore stop short of
    // the true one.
    list.wheel(1e9);
    list.wheel(1e9); // the end as estimated, then as measured
    ASSERT_TRUE(list.rows().count(59));
    EXPECT_NEAR(list.rows().at(59).maxY(), list.list().maxY(), 1e-6);
    list.wheel(-1e9);
    ASSERT_TRUE(list.rows().count(0));
    EXPECT_NEAR(list.rows().at(0).y, list.list().y, 1e-6);
}

TEST(LazyStack, AReaderScrollsToARowNotBuiltAtTheAnchorAskedFor)
{
    UnevenList list;
    ASSERT_FALSE(list.rows().count(7000));
    struct Case {
        std::string id;
        std::optional<UnitPoint> anchor;
        // Distance between the edge of the row and the edge of the list that should meet; zero
        // means the row landed where it was asked to.
        double (*edge)(const Rect& row, const Rect& list);
    };
    // The cases share one list, so their order matters. Row 9999 has nothing below it to scroll
    // in, so despite the top anchor its bottom meets the list's bottom. Row 12 then lies far above
    // what shows, and without an anchor it comes in at the top edge.
    const std::vector<Case> cases{
        {"r7000", UnitPoint::top(), [](const Rect& r, const Rect& l) { return r.y - l.y; }},
        {"r2500", UnitPoint::center(), [](const Rect& r, const Rect& l) { return r.midY() - l.midY(); }},
        {"r9000", UnitPoint::bottom(), [](const Rect& r, const Rect& l) { return r.maxY() - l.maxY(); }},
        {"r9999", UnitPoint::top(), [](const Rect& r, const Rect& l) { return r.maxY() - l.maxY(); }},
        {"r12", std::nullopt, [](const Rect& r, const Rect& l) { return r.y - l.y; }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(list.proxy->scrollTo(c.id, c.anchor)) << c.id;
        const std::size_t index = std::stoul(c.id.substr(1));
        const auto rows = list.rows();
        ASSERT_TRUE(rows.count(index)) << c.id;
        EXPECT_NEAR(c.edge(rows.at(index), list.list()), 0, 1e-6) << c.id;
        EXPECT_LE(rows.size(), 200 / 24 + 2 + 2 * 4u + 1) << c.id;
    }
    // The last row is r9999, so this id belongs to no row, and the proxy reports that instead of
    // scrolling to the nearest.
    EXPECT_FALSE(list.proxy->scrollTo("r10000"));
}
