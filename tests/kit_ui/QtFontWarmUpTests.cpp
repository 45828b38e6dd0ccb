// The fonts' first use, made on a thread of its own while the program starts.
#include "kit/ui/qt/QtFontWarmUp.hpp"
#include "kit/ui/qt/QtTextEngine.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

namespace {

// An owner that goes at once (the program quitting as it starts) waits for the warm-up, which ran on a
// thread of its own: nothing of it is left running under the application's teardown.
TEST(QtFontWarmUp, RunsBesideItsOwnerAndIsOverWhenItsOwnerGoes)
{
    kit::qt::ensureGuiApplication();
    std::atomic<bool> done{false};
    std::thread::id ranOn;
    {
        const kit::qt::QtFontWarmUp warmUp([&] {
            ranOn = std::this_thread::get_id();
            done = true;
        });
    }
    EXPECT_TRUE(done) << "the warm-up still ran when its owner had gone";
    EXPECT_NE(ranOn, std::this_thread::get_id()) << "the warm-up held up the thread that started it";
}

// The font files the process has mapped: a face opened on a thread maps its file while it lives.
int mappedFontFiles()
{
    std::ifstream maps("/proc/self/maps");
    int count = 0;
    for (std::string line; std::getline(maps, line);) {
        count += line.find("/fonts/") != std::string::npos ? 1 : 0;
    }
    return count;
}

// The faces are kept per thread: a thread that used them here lays out the interface's texts (Chinese
// and Latin, in each design, regular weight) without opening another, so its first layout is not held
// up by one.
TEST(QtFontWarmUp, AThreadThatUsedTheFacesOpensNoneWhenItLaysOutText)
{
    kit::qt::ensureGuiApplication();
    kit::qt::QtFontWarmUp warmUp;
    int before = 0;
    int after = 0;
    // A thread of its own: the faces this test process opened elsewhere do not count for it.
    std::thread([&] {
        warmUp.useHere();
        before = mappedFontFiles();
        kit::qt::QtTextEngine engine;
        for (const kit::FontDesign design :
             {kit::FontDesign::standard, kit::FontDesign::serif, kit::FontDesign::monospaced}) {
            for (const kit::FontWeight weight : {kit::FontWeight::regular}) {
                for (const std::string text : {"今天的海 · 25:00", "Today's sea — 25:00"}) {
                    kit::TextStyle style;
                    style.font = kit::Font::system(13, weight, design);
                    engine.layout(text, style, 320.0, std::nullopt);
                }
            }
        }
        after = mappedFontFiles();
    }).join();
    EXPECT_GT(before, 0) << "no face was opened by the warm-up";
    EXPECT_EQ(after, before) << "laying out text mapped " << after - before << " more font files";
}

} // namespace
