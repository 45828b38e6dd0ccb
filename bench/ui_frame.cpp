// The UI kit's frame costs: laying out a tree of 1,000 views, repainting a full
// 1360 × 860 window at scale 2, and a frame in which nothing changed.
#include "kit/ui/Button.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/ViewHost.hpp"
#include "velmora/ui/DazirButtonStyle.hpp"
#include "velmora/ui/DazirGlyphTile.hpp"
#include "velmora/ui/DazirPanel.hpp"
#include "velmora/ui/DazirSectionTitle.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <stdexcept>

using namespace kit;
using namespace velmora;

namespace {

View ScrollViewLike(View v)
{
    return v.frame(FrameBounds{.maxWidth = 1e9, .alignment = Alignment::topLeading()});
}

// 100 rows of a text, a glyph-like shape, a spacer and padded boxes: 1,000 views
// that lay out (modifiers not counted).
View thousandViews()
{
    std::vector<View> rows;
    for (int r = 0; r < 100; ++r) {
        std::vector<View> cells;
        cells.push_back(Text("第 " + std::to_string(r) + " 行"));
        for (int c = 0; c < 7; ++c)
            cells.push_back(Shape::roundedRectangle(4, CornerStyle::continuous)
                                .fill(Color::white(0.1))
                                .frame(12, 12)
                                .padding(2));
        cells.push_back(Spacer());
        rows.push_back(HStack(cells, 4));
    }
    return ScrollViewLike(VStack(rows, 2));
}

} // namespace

static void BM_LayoutThousandViews(benchmark::State& state)
{
    ViewHost host([] { return thousandViews(); }, Graphics::textEngine());
    host.setSize({800, 3000});
    host.update();
    double w = 800;
    for (auto _ : state) {
        w = w == 800 ? 801 : 800; // a new size: every cached layout is void
        host.setSize({w, 3000});
        host.update();
    }
    state.counters["layouts"] = double(host.statistics().layouts);
}
BENCHMARK(BM_LayoutThousandViews)->Unit(benchmark::kMillisecond);

static void BM_BuildAndLayoutThousandViews(benchmark::State& state)
{
    ViewHost host([] { return thousandViews(); }, Graphics::textEngine());
    host.setSize({800, 3000});
    host.update();
    for (auto _ : state) {
        host.invalidate();
        host.update();
    }
}
BENCHMARK(BM_BuildAndLayoutThousandViews)->Unit(benchmark::kMillisecond);

namespace {

View window()
{
    std::vector<View> tiles;
    const char* symbols[] = {"sun.max", "cloud.bolt.fill", "speaker.wave.2.fill", "camera",
                             "gift",    "leaf.fill",       "moon.fill",           "sparkles"};
    for (int i = 0; i < 8; ++i)
        tiles.push_back(
            View(DazirGlyphTile{GlyphTileItem{std::to_string(i), "功能 " + std::to_string(i), symbols[i],
                                              DazirHue::sea, i % 2 ? std::optional<bool>(true) : std::nullopt,
                                              GlyphMotion::bounce, i == 3, "", nullptr},
                                i, false, 76, 44})
                .id(std::to_string(i)));
    View panel =
        dazirPanel(VStack(HAlign::leading, 16,
                          {View(DazirSectionTitle{"此刻，只做这一件", "25:00"}),
                           Text("把第一章的提纲写完")
                               .font(Font::system(25, FontWeight::light))
                               .foregroundColor(DazirTheme::paper()),
                           HStack(tiles, 4),
                           HStack({Button(Text("完成"), [] {}).buttonStyle(DazirButtonStyle{true}),
                                   Button(Text("暂停"), [] {}).buttonStyle(DazirButtonStyle{false})})}));
    return ZStack({Shape::rectangle().fill(Paint::linear({DazirTheme::ink(), DazirTheme::panel()},
                                                         UnitPoint::top(), UnitPoint::bottom())),
                   panel});
}

} // namespace

static void BM_FullRepaint1360x860Scale2(benchmark::State& state)
{
    ViewHost host([] { return window(); }, Graphics::textEngine());
    host.setSize({1360, 860});
    host.update();
    auto surface = Graphics::makeSurface({1360, 860}, 2);
    for (auto _ : state) {
        Canvas& c = surface->begin(DazirTheme::ink());
        host.draw(c);
        surface->end();
    }
    state.counters["paints"] = double(host.statistics().paints);
}
BENCHMARK(BM_FullRepaint1360x860Scale2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

static void BM_FrameWithoutChange(benchmark::State& state)
{
    ViewHost host([] { return window(); }, Graphics::textEngine());
    host.setSize({1360, 860});
    auto surface = Graphics::makeSurface({1360, 860}, 2);
    host.frame(surface->begin(DazirTheme::ink()));
    surface->end();
    const auto before = host.statistics();
    long painted = 0;
    for (auto _ : state) {
        if (host.needsFrame()) {
            painted += host.frame(surface->begin(DazirTheme::ink()));
            surface->end();
        }
        benchmark::DoNotOptimize(painted);
    }
    const auto after = host.statistics();
    state.counters["layouts"] = double(after.layouts - before.layouts);
    state.counters["paints"] = double(after.paints - before.paints);
}
BENCHMARK(BM_FrameWithoutChange)->Unit(benchmark::kNanosecond);

namespace {

// Seconds of processor time the whole process has spent, Qt's painting
// threads included: the cost of a frame to the machine.
double processSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The window above with a clock the benchmark moves: the hover animation on
// one glyph tile runs to its end between two frames.
struct HoverWindow {
    double now = 0;
    ViewHost host{[] { return window(); }, Graphics::textEngine(), [this] { return now; }};
    std::unique_ptr<RasterSurface> surface = Graphics::makeSurface({1360, 860}, 2);
    Point tile;
    Point away{8, 8};
    // Seconds spent, over all toggles, bringing the tree up to date, finding
    // the damage and drawing it.
    double updating = 0, findingDamage = 0, drawing = 0;

    HoverWindow()
    {
        host.setSize({1360, 860});
        for (const Rect& r : host.damage())
            drawRegion(r);
        const auto info = host.find(ViewQuery::byText("功能 3"));
        if (!info)
            throw std::runtime_error("the bench window has no glyph tile 3");
        tile = info->frame.center();
    }
    void drawRegion(const Rect& r)
    {
        host.drawRegion(surface->beginRegion(r, DazirTheme::ink()), r);
        surface->end();
    }
    // Moves the pointer, lets the animation settle, and repaints what changed.
    double toggleHover(bool inside)
    {
        using Clock = std::chrono::steady_clock;
        const auto t0 = Clock::now();
        host.pointerMoved(inside ? tile : away);
        now += 2;
        host.update();
        const auto t1 = Clock::now();
        double area = 0;
        const auto damage = host.damage();
        const auto t2 = Clock::now();
        for (const Rect& r : damage) {
            drawRegion(r);
            area += r.width * r.height;
        }
        const auto t3 = Clock::now();
        updating += std::chrono::duration<double>(t1 - t0).count();
        findingDamage += std::chrono::duration<double>(t2 - t1).count();
        drawing += std::chrono::duration<double>(t3 - t2).count();
        return area;
    }
};

} // namespace

// A hover change on one glyph tile: rebuild the tile, lay out, record, and
// repaint only the damaged area (compare with BM_FullRepaint1360x860Scale2).
// `shareOfFullRepaint` sets its processor time beside that of full repaints
// of the same window made just before and just after the hover changes, so a
// machine whose load drifts weighs on both alike.
static void BM_HoverRepaintDamageOnly(benchmark::State& state)
{
    HoverWindow w;
    constexpr int fullRepaints = 10;
    const auto repaintFully = [&w] {
        const double start = processSeconds();
        for (int i = 0; i < fullRepaints; ++i)
            w.drawRegion({0, 0, 1360, 860});
        return processSeconds() - start;
    };
    double full = repaintFully();
    bool inside = false;
    double area = 0;
    const double hoverStart = processSeconds();
    for (auto _ : state) {
        inside = !inside;
        area = w.toggleHover(inside);
    }
    const double hover = (processSeconds() - hoverStart) / double(state.iterations());
    full = (full + repaintFully()) / (2 * fullRepaints);
    state.counters["shareOfFullRepaint"] = hover / full;
    state.counters["hoverCpuMs"] = hover * 1000;
    state.counters["fullRepaintCpuMs"] = full * 1000;
    state.counters["damagedShare"] = area / (1360.0 * 860.0);
    const double perToggleMs = 1000 / double(state.iterations());
    state.counters["updateMs"] = w.updating * perToggleMs;
    state.counters["damageMs"] = w.findingDamage * perToggleMs;
    state.counters["drawMs"] = w.drawing * perToggleMs;
}
BENCHMARK(BM_HoverRepaintDamageOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The same hover change drawn as a full repaint, for the ratio in one run.
static void BM_HoverRepaintFull(benchmark::State& state)
{
    HoverWindow w;
    bool inside = false;
    for (auto _ : state) {
        inside = !inside;
        w.host.pointerMoved(inside ? w.tile : w.away);
        w.now += 2;
        w.drawRegion({0, 0, 1360, 860});
    }
}
BENCHMARK(BM_HoverRepaintFull)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
