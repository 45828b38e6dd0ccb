// The ocean in the real main window on a private X server: it draws while the window is active, a pointer
// drag across it turns the planet, wheel notches bring the camera closer by the camera's steps, a
// minimised window attempts no frame and a restored one draws again. Input comes from the server's own
// pointer (XTEST); what the view did is read from its diagnostic lines.
// Pictures before and after the drag go to the build folder's test-output/ocean-view. Skipped where Xvfb
// is missing; the frames come from whatever OpenGL the server offers (llvmpipe in CI).
#include "helpers/XvfbProgram.hpp"
#include "tessavin/world/VelmoraInstance.hpp"
#include "velmora/PngWriter.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <regex>
#include "TestPaths.hpp"

namespace {

namespace fs = std::filesystem;
using sorelle_test::eventually;
using sorelle_test::ProgramOnX;
using sorelle_test::slowFrames;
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

// Where one line of the wheel takes the camera's zoom target from `target`, far from the clearance cap:
// 0.028 of a line, scaled by a gain that shrinks as the target nears 1.
double raisedByOneNotch(double target)
{
    return target + (0.24 + 0.56 * std::pow(1 - target, 0.7)) * 0.028;
}

// The system's uptime, the clock the program stamps its frame record with.
double uptimeNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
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
    eventually(
        [&] {
            const std::string log = program.log();
            after = log.substr(std::min(from, log.size()));
            return after.find("Metal activity heartbeat") != std::string::npos;
        },
        slowFrames);
    return after;
}

// The share of pixels across the middle of the window (30–70 % of its width, 50–80 % of its height, every
// 2 %) that look like lit sea: more blue than red, not near black.
double seaShare(const Picture& picture, const kit::Rect& frame)
{
    int sea = 0;
    int seen = 0;
    for (int fy = 50; fy <= 80; fy += 2) {
        for (int fx = 30; fx <= 70; fx += 2) {
            const int px = int(frame.x + frame.width * fx / 100.0);
            const int py = int(frame.y + frame.height * fy / 100.0);
            if (px < 0 || py < 0 || std::uint32_t(px) >= picture.width ||
                std::uint32_t(py) >= picture.height) {
                continue;
            }
            const std::uint8_t* rgb =
                picture.rgb.data() + (std::size_t(py) * picture.width + std::size_t(px)) * 3;
            ++seen;
            sea += rgb[2] > rgb[0] && int(rgb[0]) + rgb[1] + rgb[2] > 60;
        }
    }
    return seen == 0 ? 0 : double(sea) / seen;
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
        if (!x->hasFakeInput()) {
            GTEST_SKIP() << "the X server fakes no input devices (XTEST)";
        }
        fs::create_directories(folder);
    }

    Picture shot()
    {
        Picture picture;
        picture.rgb = x->screenshot(picture.width, picture.height);
        return picture;
    }
    // The program at a kept frame with its frame record (which also turns on the view's reports that count
    // the frames drawn), its window given the keyboard (no window manager here: the test picks the window,
    // so the application is active), once it has drawn `frames` frames.
    struct Started {
        testing_support::TemporaryFolder scratch;
        std::optional<ProgramOnX> program;
        xcb_window_t window = 0;
    };
    void start(Started& started, int frames)
    {
        started.program.emplace(server.display(), "zh_CN", kit::Rect{100, 60, 1080, 680},
                                std::vector<std::string>{"VELMORA_FRAME_TELEMETRY_PATH=" +
                                                         (started.scratch / "telemetry.json").string()});
        ProgramOnX& program = *started.program;
        std::optional<xcb_window_t> window;
        ASSERT_TRUE(eventually([&] { return (window = x->mainWindow(program.child->pid())).has_value(); }))
            << program.log();
        started.window = *window;
        x->focus(*window);
        // A software rasteriser builds the shared set and the first frames in a few seconds.
        ASSERT_TRUE(eventually([&] { return framesDrawn(program.log()) >= frames; }, slowFrames))
            << program.log();
    }
    void keep(const Picture& picture, const std::string& name)
    {
        std::ofstream(folder / name, std::ios::binary)
            << png::encode(picture.width, picture.height, picture.rgb, 3);
    }
};

TEST_F(OceanOnXvfb, TheSeaShowsBeneathTheInterfaceADragTurnsItTheWheelZoomsAndAHiddenWindowDrawsNothing)
{
    Started started;
    ASSERT_NO_FATAL_FAILURE(start(started, 3));
    ProgramOnX& program = *started.program;
    const testing_support::TemporaryFolder& scratch = started.scratch;
    const std::optional<xcb_window_t> window = started.window;
    // Frames are committed before they are drawn and shown: wait for the picture, past its fade-in.
    const kit::Rect frame = x->frame(*window);
    Picture before;
    EXPECT_TRUE(eventually(
        [&] {
            before = shot();
            return seaShare(before, frame) > 0.5;
        },
        slowFrames))
        << "the sea shows behind the interface\n"
        << program.log();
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
    EXPECT_TRUE(eventually([&] { return framesDrawn(program.log()) > framesAfterDrag; }, slowFrames))
        << "and it is drawn";

    // Three notches of the wheel up over the same empty sea: the zoom target rises by three steps at once.
    const double targetBefore = lastReported(nextHeartbeat(program), "targetZoom");
    ASSERT_FALSE(std::isnan(targetBefore)) << program.log();
    const std::size_t beforeWheel = program.log().size();
    x->wheel(*window, path[15], true, 3);
    ASSERT_TRUE(eventually(
        [&] {
            const std::string log = program.log();
            const double target = lastReported(log.substr(std::min(beforeWheel, log.size())), "targetZoom");
            return !std::isnan(target) && target != targetBefore;
        },
        slowFrames))
        << "the wheel moves the zoom target\n"
        << program.log();
    const double targetAfter = lastReported(nextHeartbeat(program), "targetZoom");
    EXPECT_NEAR(targetAfter, raisedByOneNotch(raisedByOneNotch(raisedByOneNotch(targetBefore))), 1e-3)
        << "from " << targetBefore;

    // Minimised: no frame for three seconds; restored: frames again.
    x->iconify(*window);
    std::string heartbeat;
    ASSERT_TRUE(eventually(
        [&] {
            heartbeat = lastHeartbeat(program.log());
            return heartbeat.find(" active=false") != std::string::npos;
        },
        slowFrames))
        << program.log();
    const int hiddenAt = framesDrawn(heartbeat);
    const double hiddenFrom = uptimeNow();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double hiddenUntil = uptimeNow();
    EXPECT_EQ(framesDrawn(lastHeartbeat(program.log())), hiddenAt) << "a hidden window draws nothing";
    x->restore(*window);
    x->focus(*window);
    EXPECT_TRUE(eventually([&] { return framesDrawn(program.log()) > hiddenAt; }, slowFrames))
        << program.log();
    ASSERT_NE(program.child->terminate(SIGTERM), -1) << "it ends\n" << program.log();

    // The program writes its frame record as it ends: not one frame was even attempted while hidden.
    const nlohmann::json telemetry =
        nlohmann::json::parse(sorelle_test::contents(scratch / "telemetry.json"), nullptr, false);
    ASSERT_TRUE(telemetry.is_object() && telemetry.contains("frames") && telemetry.at("frames").is_array())
        << telemetry.dump();
    int whileHidden = 0;
    int afterRestore = 0;
    for (const nlohmann::json& attempt : telemetry.at("frames")) {
        const double startedAt = attempt.value("startedAt", 0.0);
        whileHidden += startedAt > hiddenFrom && startedAt < hiddenUntil;
        afterRestore += startedAt >= hiddenUntil;
    }
    EXPECT_EQ(whileHidden, 0);
    EXPECT_GT(afterRestore, 0) << "the record and this test read the same clock";
}

// A termination signal while the ocean animates (each frame takes seconds of a software rasteriser's
// time): the record is saved at once and the process ends normally. The quit does not wait out the pass
// under way past its bound: the ocean's stop is logged, whether the pass ended or was left to end with the
// process.
TEST_F(OceanOnXvfb, ATerminationSignalWhileFramesAreDrawnSavesTheRecordAndEnds)
{
    Started started;
    ASSERT_NO_FATAL_FAILURE(start(started, 2));
    ProgramOnX& program = *started.program;

    const int status = program.child->terminate(SIGTERM);
    ASSERT_NE(status, -1) << "it ends\n" << program.log();
    EXPECT_TRUE(WIFEXITED(status)) << program.log();
    EXPECT_EQ(WEXITSTATUS(status), 0) << program.log();
    const auto identifier = tessavin::VelmoraInstance::runningIdentifier(
        tessavin::VelmoraInstance::builtAsReleased(), kit::Environment::process());
    const fs::path record =
        program.home / "data" / tessavin::VelmoraInstance::directoryName(identifier) / "session.json";
    EXPECT_NE(sorelle_test::contents(record).find("\"phase\""), std::string::npos) << "the record is saved";
    EXPECT_NE(program.log().find("ocean stopped: render thread"), std::string::npos) << program.log();
}

} // namespace
