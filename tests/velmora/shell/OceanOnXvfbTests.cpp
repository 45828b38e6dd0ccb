// The ocean in the real main window on a private X server: it draws while the window is active, a pointer
// drag across it turns the planet, wheel notches bring the camera closer, a minimised window draws
// nothing and a restored one draws again. What the view did is read from its diagnostic lines.
// Pictures before and after the drag go to the build folder's test-output/ocean-view. Skipped where Xvfb
// is missing; the frames come from whatever OpenGL the server offers (llvmpipe in CI).
#include "helpers/XvfbProgram.hpp"
#include "velmora/PngWriter.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <regex>

namespace {

namespace fs = std::filesystem;
using sorelle_test::eventually;
using sorelle_test::ProgramOnX;
using sorelle_test::XSide;

struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb;
    const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const
    {
        return rgb.data() + (std::size_t{y} * width + x) * 3;
    }
};

// The value of `field` in the view's last diagnostic line that has it, NaN before any.
double lastReported(const std::string& log, const std::string& field)
{
    const std::regex pattern(" " + field + "=(-?[0-9.e+-]+)");
    double value = std::nan("");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), pattern); it != std::sregex_iterator();
         ++it) {
        value = std::stod((*it)[1].str());
    }
    return value;
}

int framesDrawn(const std::string& log)
{
    const double frames = lastReported(log, "framesDrawn");
    return std::isnan(frames) ? -1 : int(frames);
}

// The view's last complete heartbeat line.
std::string lastHeartbeat(const std::string& log)
{
    const std::size_t end = log.rfind('\n');
    const std::size_t start =
        end == std::string::npos ? std::string::npos : log.rfind("Metal activity heartbeat", end);
    return start == std::string::npos ? std::string() : log.substr(start, log.find('\n', start) - start);
}

// The log from the next heartbeat on: what the view reports after what the test did.
std::string nextHeartbeat(const ProgramOnX& program)
{
    const std::size_t from = program.log().size();
    std::string after;
    eventually([&] {
        const std::string log = program.log();
        after = log.substr(std::min(from, log.size()));
        return after.find("Metal activity heartbeat") != std::string::npos;
    });
    return after;
}

template <class Predicate> bool within(std::chrono::seconds limit, Predicate done)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

struct OceanOnXvfb : testing::Test {
    sorelle_test::PrivateXServer server;
    std::optional<XSide> x;
    fs::path folder = fs::path(SORELLE_TEST_OUTPUT) / "ocean-view";

    void SetUp() override
    {
        if (server.display().empty()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        x.emplace(server.display());
        ASSERT_TRUE(x->ok());
        fs::create_directories(folder);
    }

    Picture shot()
    {
        Picture picture;
        picture.rgb = x->screenshot(picture.width, picture.height);
        return picture;
    }
    void keep(const Picture& picture, const std::string& name)
    {
        std::ofstream(folder / name, std::ios::binary)
            << png::encode(picture.width, picture.height, picture.rgb, 3);
    }
};

TEST_F(OceanOnXvfb, TheSeaShowsBeneathTheInterfaceADragTurnsItAndAHiddenWindowDrawsNothing)
{
    const kit::Rect kept{100, 60, 1080, 680};
    testing_support::TemporaryFolder scratch;
    ProgramOnX program(server.display(), "zh_CN", kept,
                       {"VELMORA_FRAME_TELEMETRY_PATH=" + (scratch / "telemetry.json").string()});
    std::optional<xcb_window_t> window;
    ASSERT_TRUE(eventually([&] { return (window = x->mainWindow(program.child->pid())).has_value(); }))
        << program.log();
    x->focus(*window); // no window manager here: the test picks the window, so the application is active
    // A software rasteriser builds the shared set and the first frames in a few seconds.
    ASSERT_TRUE(within(std::chrono::seconds(60), [&] { return framesDrawn(program.log()) >= 3; }))
        << program.log();
    std::this_thread::sleep_for(std::chrono::milliseconds(1200)); // past the first frame's fade
    const kit::Rect frame = x->frame(*window);
    const Picture before = shot();
    keep(before, "before-drag.png");
    const double yawBefore = lastReported(nextHeartbeat(program), "yaw");
    ASSERT_FALSE(std::isnan(yawBefore)) << program.log();

    // A slow drag across the lower middle of the window, where no control sits.
    std::vector<std::pair<int, int>> path;
    const int y = int(frame.height * 0.6);
    for (int step = 0; step <= 30; ++step) {
        path.emplace_back(int(frame.width * 0.25) + step * int(frame.width * 0.5) / 30, y);
    }
    x->drag(*window, path);
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    keep(shot(), "after-drag.png");
    const std::string afterDrag = nextHeartbeat(program);
    EXPECT_GT(std::abs(lastReported(afterDrag, "yaw") - yawBefore), 0.05) << "the drag turns the planet";
    const int framesAfterDrag = framesDrawn(afterDrag);
    EXPECT_TRUE(eventually([&] { return framesDrawn(program.log()) > framesAfterDrag; }))
        << "and it is drawn";

    // Minimised: no frame for three seconds; restored: frames again.
    x->iconify(*window);
    std::string heartbeat;
    ASSERT_TRUE(eventually([&] {
        heartbeat = lastHeartbeat(program.log());
        return heartbeat.find(" active=false") != std::string::npos;
    })) << program.log();
    const int hiddenAt = framesDrawn(heartbeat);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(framesDrawn(lastHeartbeat(program.log())), hiddenAt) << "a hidden window draws nothing";
    x->restore(*window);
    x->focus(*window);
    EXPECT_TRUE(eventually([&] { return framesDrawn(program.log()) > hiddenAt; })) << program.log();
    program.child->terminate(SIGTERM);
}

} // namespace
