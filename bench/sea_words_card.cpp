// A sea word typing itself over a main-window-sized interface: one frame per revealed character, as the
// window draws it (the damaged regions only). The counters show how much of the window a typing frame
// repaints and whether it rebuilt anything beyond the card. Then the card held whole, its whole area drawn
// again each frame (its haze drawn afresh), and the card dissolving at 60 frames a second, as the window
// draws its damage, with the heap allocations of a frame.
#include "AllocationCounter.hpp"
#include "kit/foundation/Log.hpp"
#include "support/doubles/LogCapture.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/ViewHost.hpp"
#include "velmora/seawords/SeaWordsCard.hpp"
#include "velmora/seawords/SeaWordsCardSequence.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <benchmark/benchmark.h>

#include <map>

namespace {

// Jobs on a virtual clock: the next one runs when asked.
struct VirtualTimers {
    double now = 0;
    std::multimap<double, std::function<void()>> jobs;
    void after(double delay, std::function<void()> job) { jobs.emplace(now + delay, std::move(job)); }
    bool runNext()
    {
        if (jobs.empty()) {
            return false;
        }
        auto first = jobs.begin();
        now = first->first;
        auto job = std::move(first->second);
        jobs.erase(first);
        job();
        return true;
    }
};

// A long line, so every iteration finds a character left to type.
velmora::SeaWordsShowing longLine()
{
    std::string text;
    for (int i = 0; i < 400; ++i) {
        text += "海";
    }
    tessavin::SeaWordPick pick;
    pick.word.id = "bench";
    pick.word.zh = text;
    pick.text = text;
    return velmora::SeaWordsShowing{kit::UUID::random(), pick, false};
}

// Forty rows of panel text under the card, standing in for the rest of the window.
kit::View windowUnder()
{
    std::vector<kit::View> rows;
    for (int i = 0; i < 40; ++i) {
        rows.push_back(kit::Text("第 " + std::to_string(i) + " 行：此刻，只做这一件")
                           .foregroundColor(velmora::DazirTheme::paper()));
    }
    return kit::VStack(kit::HAlign::leading, 4, std::move(rows)).padding(24);
}

void BM_SeaWordTypingFrame(benchmark::State& state)
{
    kit::LogCapture quiet;
    VirtualTimers timers;
    velmora::SeaWordsCardSequence::Services services;
    services.uptime = [&timers] { return timers.now; };
    services.after = [&timers](double delay, std::function<void()> job) {
        timers.after(delay, std::move(job));
    };
    services.nextTurn = [](std::function<void()> job) { job(); };
    velmora::SeaWordsCardSequence sequence(longLine(), services);
    kit::ViewHost host(
        [&sequence] {
            return kit::ZStack({windowUnder(), kit::View(velmora::SeaWordsCard{&sequence, 560, false, [] {}})
                                                   .padding(kit::EdgeInsets{110, 0, 0, 0})},
                               kit::Alignment::top());
        },
        kit::Graphics::textEngine());
    host.setSize({1360, 860});
    auto repaint = sequence.changed.subscribe([&host] { host.invalidate(); });
    sequence.start();
    auto surface = kit::Graphics::makeSurface({1360, 860}, 2);
    host.frame(surface->begin(velmora::DazirTheme::ink()));
    surface->end();
    double area = 0;
    long frames = 0;
    for (auto _ : state) {
        timers.runNext();
        const auto regions = host.damage();
        // What was drawn before stays: only the damaged regions are drawn again.
        kit::Canvas& canvas = surface->begin(std::nullopt);
        for (const kit::Rect& region : regions) {
            host.drawRegion(canvas, region);
            area += region.width * region.height;
        }
        surface->end();
        ++frames;
    }
    state.counters["repaintedShareOfWindow"] = frames ? area / frames / (1360.0 * 860.0) : 0;
    state.counters["typed"] = double(sequence.look().typed);
}

BENCHMARK(BM_SeaWordTypingFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A short line's card on the main window, on a virtual clock for its jobs and its animations.
struct HeldCard {
    kit::LogCapture quiet;
    VirtualTimers timers;
    double clock = 100;
    std::unique_ptr<velmora::SeaWordsCardSequence> sequence;
    std::unique_ptr<kit::ViewHost> host;
    std::unique_ptr<kit::RasterSurface> surface = kit::Graphics::makeSurface({1360, 860}, 2);
    kit::Subscription repaint;

    HeldCard()
    {
        velmora::SeaWordsCardSequence::Services services;
        services.uptime = [this] { return timers.now; };
        services.after = [this](double delay, std::function<void()> job) {
            timers.after(delay, std::move(job));
        };
        services.nextTurn = [](std::function<void()> job) { job(); };
        tessavin::SeaWordPick pick;
        pick.word.id = "bench";
        pick.word.zh = pick.text = "海没有催你。浪来了，又退回去。";
        pick.source = "《海》";
        sequence = std::make_unique<velmora::SeaWordsCardSequence>(
            velmora::SeaWordsShowing{kit::UUID::random(), pick, false}, services);
        host = std::make_unique<kit::ViewHost>(
            [this] {
                return kit::ZStack(
                    {windowUnder(), kit::View(velmora::SeaWordsCard{sequence.get(), 560, false, [] {}})
                                        .padding(kit::EdgeInsets{110, 0, 0, 0})},
                    kit::Alignment::top());
            },
            kit::Graphics::textEngine(), [this] { return clock; });
        host->setSize({1360, 860});
        repaint = sequence->changed.subscribe([this] { host->invalidate(); });
        sequence->start();
        // Typed out, its caret gone: the line held whole.
        while (sequence->look().typing || sequence->look().caretOn) {
            timers.runNext();
        }
        settle();
    }
    // Past every animation the last change began, the window drawn whole.
    void settle()
    {
        host->invalidate();
        clock += 5;
        host->damage();
        host->draw(surface->begin(velmora::DazirTheme::ink()));
        surface->end();
    }
    // The card and as far around it as its haze reaches.
    kit::Rect cardArea() const
    {
        const auto card = host->find(kit::ViewQuery::byIdentifier("seaWordsLine"));
        return card ? card->frame.insetBy(-60, -60) : kit::Rect{};
    }
};

void BM_SeaWordsCardHeldFrame(benchmark::State& state)
{
    HeldCard card;
    const kit::Rect area = card.cardArea();
    bench_support::measureFrames(state, 3, [&] {
        card.host->drawRegion(card.surface->begin(std::nullopt), area);
        card.surface->end();
    });
    state.counters["areaShareOfWindow"] = area.width * area.height / (1360.0 * 860.0);
}

BENCHMARK(BM_SeaWordsCardHeldFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_SeaWordsCardDissolveFrame(benchmark::State& state)
{
    HeldCard card;
    while (!card.sequence->look().dissolving) {
        card.timers.runNext();
    }
    card.host->invalidate();
    card.host->update();
    const double step = card.sequence->look().dissolve / 96;
    double area = 0;
    long frames = 0;
    const long allocations = bench_support::allocations.load();
    for (auto _ : state) {
        card.clock += step;
        const auto regions = card.host->damage();
        kit::Canvas& canvas = card.surface->begin(std::nullopt);
        for (const kit::Rect& region : regions) {
            card.host->drawRegion(canvas, region);
            area += region.width * region.height;
        }
        card.surface->end();
        ++frames;
    }
    state.counters["repaintedShareOfWindow"] = frames ? area / frames / (1360.0 * 860.0) : 0;
    state.counters["allocations/frame"] =
        frames ? double(bench_support::allocations.load() - allocations) / double(frames) : 0;
}

// Every frame of the 1.6-second dissolve at 60 frames a second, but its last.
BENCHMARK(BM_SeaWordsCardDissolveFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(95)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
