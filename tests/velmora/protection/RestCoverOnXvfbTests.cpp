// The full-screen rest of the real program on a private X server: with the full-screen rest switched on, a
// rest opens on the cover, and the cover's first screen shows the ocean planet behind the rest overlay,
// not the cover's plain ground; the cover takes the keyboard, so Esc ends the rest without a click. Pictures
// in Chinese and English go to the build folder's test-output/rest-cover. Skipped where Xvfb is missing; the
// frames come from whatever OpenGL the server offers (llvmpipe in CI).
#include "helpers/ChildWithOutput.hpp"
#include "helpers/PictureRegions.hpp"
#include "helpers/XvfbProgram.hpp"
#include "helpers/XvfbTest.hpp"
#include "velmora/PngWriter.hpp"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include "TestPaths.hpp"

namespace {

namespace fs = std::filesystem;
using sorelle_test::contents;
using sorelle_test::eventually;
using sorelle_test::slowFrames;

// What the middle of the screen shows: a grid over its central fifth (40–60 % across, 35–60 % down, where
// the rest overlay leaves the world clear), counted as the cover's own ground, as lit planet (sea: more
// blue than red; land: more green than red; both brighter than the ground) or as neither.
struct Middle {
    int seen = 0;
    int ground = 0;
    int planet = 0;
    double planetShare() const { return seen == 0 ? 0 : double(planet) / seen; }
    double groundShare() const { return seen == 0 ? 0 : double(ground) / seen; }
    std::string describe() const
    {
        std::ostringstream text;
        text << "planet " << planet << "/" << seen << ", plain ground " << ground << "/" << seen;
        return text.str();
    }
};

Middle middleOf(const std::vector<std::uint8_t>& rgb, std::uint32_t width, std::uint32_t height)
{
    Middle middle;
    if (rgb.size() != std::size_t{width} * height * 3) {
        return middle;
    }
    for (int fy = 35; fy <= 60; ++fy) {
        for (int fx = 40; fx <= 60; ++fx) {
            const std::size_t x = std::size_t(width) * std::size_t(fx) / 100;
            const std::size_t y = std::size_t(height) * std::size_t(fy) / 100;
            const std::uint8_t* p = rgb.data() + (y * width + x) * 3;
            const int r = p[0], g = p[1], b = p[2];
            ++middle.seen;
            // The cover's ground (the ink, or the window's own ground before any picture): near black.
            if (r + g + b < 60) {
                ++middle.ground;
            } else if (b > r + 8 || g > r + 8) {
                ++middle.planet;
            }
        }
    }
    return middle;
}

// Light pixels along the screen's top strip, where the main window's menu bar writes its titles and the
// cover shows only its ground or the sky: a freshly mapped cover still shows the main window's pixels
// until it has painted itself.
int menuBarTextPixels(const std::vector<std::uint8_t>& rgb, std::uint32_t width, std::uint32_t height)
{
    const auto at = [&](int x, int y) {
        const std::uint8_t* p = rgb.data() + (std::size_t(y) * width + std::size_t(x)) * 3;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    return picture_test::countWhere(at, int(width), int(height), picture_test::Region{5, 4, 415, 15},
                                    [](const std::array<int, 3>& p) { return p[0] + p[1] + p[2] > 3 * 170; })
        .matching;
}

struct RestCoverOnXvfb : sorelle_test::XvfbTest<testing::TestWithParam<const char*>> {};

// The program with a home of its own in `language`: the developer harness starts a round, switches the
// full-screen rest on and begins a rest, as the menu's "先休息一会儿" does, then holds it; everything else is
// the program as it ships.
struct RestScene {
    testing_support::TemporaryFolder home;
    std::optional<sorelle_test::SorelleChild> program;

    RestScene(const std::string& display, const std::string& language)
    {
        const std::string suite = "org.sorelle.velmora.check.rest-cover";
        kit::Defaults(suite,
                      kit::Defaults::folderFor(kit::Environment(kit::Environment::Variables{
                          {"HOME", home.path().string()}, {"XDG_CONFIG_HOME", (home / "config").string()}})))
            .setString("appLanguage", language);
        fs::create_directories(home / "scenes");
        program.emplace(
            SORELLE_PROGRAM, home.path(), log(),
            std::vector<std::string>{"HOME=" + home.path().string(), "QT_QPA_PLATFORM=xcb",
                                     "DISPLAY=" + display, "VELMORA_DEFAULTS_SUITE=" + suite,
                                     "VELMORA_DATA_PATH=" + (home / "record/session.json").string(),
                                     "VELMORA_ACCEPTANCE_SCENES=working,rest-fullscreen",
                                     "VELMORA_ACCEPTANCE_DIR=" + (home / "scenes").string(),
                                     "VELMORA_ACCEPTANCE_HOLD=1",
                                     sorelle_test::PrivateXServer::clientSanitizerOptions()});
    }
    fs::path log() const { return home / "log.txt"; }
    bool said(const char* text) const { return contents(log()).find(text) != std::string::npos; }
};

// "Sorelle · 休息保护 · 屏幕 1", "Sorelle · Rest protection · Screen 1": the rest's first screen.
bool coverTitle(const std::string& title)
{
    return title.starts_with("Sorelle · ") && title.ends_with(" 1");
}

TEST_P(RestCoverOnXvfb, TheFullScreenRestShowsThePlanetOnItsFirstScreen)
{
    const std::string language = GetParam();
    RestScene scene(server.display(), language);
    const auto said = [&scene](const char* text) { return scene.said(text); };
    const fs::path log = scene.log();
    // With no window manager on the server the test gives the main window the keyboard, as a desktop
    // does at launch, until the scene begins.
    std::optional<xcb_window_t> window;
    ASSERT_TRUE(
        eventually([&] { return (window = x->mainWindow(scene.program->pid())).has_value(); }, slowFrames))
        << contents(log);
    x->keepFocus(
        *window, [&] { return said("ShellAcceptance: before scenes"); }, slowFrames);
    std::optional<xcb_window_t> cover;
    ASSERT_TRUE(eventually(
        [&] { return (cover = x->titled(scene.program->pid(), coverTitle, true)).has_value(); }, slowFrames))
        << "the rest opens on its cover\n"
        << contents(log);

    ASSERT_TRUE(eventually([&] { return said("ShellAcceptance: after rest-fullscreen"); }, slowFrames))
        << contents(log);

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> shot;
    Middle middle;
    int menuText = 0;
    // The cover's first world picture comes once a frame is drawn: seconds on a software rasteriser.
    // Until then the middle is the cover's plain ground.
    const bool planetShows = eventually(
        [&] {
            shot = x->screenshot(width, height);
            middle = middleOf(shot, width, height);
            menuText = menuBarTextPixels(shot, width, height);
            return menuText < 40 && middle.planetShare() > 0.35 && middle.groundShare() < 0.5;
        },
        slowFrames);
    const fs::path folder = fs::path(SORELLE_TEST_OUTPUT) / "rest-cover";
    fs::create_directories(folder);
    std::ofstream(folder / ("rest-cover-" + language + ".png"), std::ios::binary)
        << png::encode(width, height, shot, 3);
    EXPECT_TRUE(planetShows) << "the cover's middle: " << middle.describe() << "; light pixels where the "
                             << "main window's menu bar would be: " << menuText << "\n"
                             << contents(log);
    EXPECT_EQ(x->frame(*cover), (kit::Rect{0, 0, double(width), double(height)}))
        << "the cover fills the screen";
    scene.program->terminate(SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(Languages, RestCoverOnXvfb, testing::Values("zh-Hans", "en"));

struct RestCoverKeysOnXvfb : sorelle_test::XvfbTest<> {};

// Under a window manager that gives the keyboard to the window an activation request names (and to no
// other), the cover takes the keyboard as it shows: a plain Esc, with no click before it, ends the rest,
// and the main window has the keyboard again once the cover has gone.
TEST_F(RestCoverKeysOnXvfb, TheCoverTakesTheKeyboardAndAPlainEscEndsTheRest)
{
    sorelle_test::ChildWithOutput manager(SORELLE_FAKE_WINDOW_MANAGER, {}, {"DISPLAY=" + server.display()});
    ASSERT_EQ(manager.readLine(), "ready");
    RestScene scene(server.display(), "zh-Hans");
    const int pid = scene.program->pid();
    std::optional<xcb_window_t> window;
    ASSERT_TRUE(eventually([&] { return (window = x->mainWindow(pid)).has_value(); }, slowFrames))
        << contents(scene.log());
    // The user picked the main window; the scenes begin with the keyboard there.
    x->keepFocus(
        *window, [&] { return scene.said("ShellAcceptance: before scenes"); }, slowFrames);
    std::optional<xcb_window_t> cover;
    ASSERT_TRUE(
        eventually([&] { return (cover = x->titled(pid, coverTitle, true)).has_value(); }, slowFrames))
        << contents(scene.log());
    EXPECT_TRUE(eventually([&] { return x->focused() == cover; }, slowFrames))
        << "the keyboard stayed with window " << x->focused().value_or(0) << ", not the cover " << *cover;

    // The scene has set the rest up whole before the user reaches for the key (on a loaded machine the
    // cover can have the keyboard while the scene still arranges it).
    ASSERT_TRUE(eventually([&] { return scene.said("ShellAcceptance: after rest-fullscreen"); }, slowFrames))
        << contents(scene.log());
    // On a loaded machine the cover can hold the keyboard a moment before its controls are built; a user who
    // sees nothing happen presses again, so the key is pressed again every two seconds until the cover goes.
    // Before the cover took the keyboard no press ever reached it.
    int polls = 0;
    EXPECT_TRUE(eventually(
        [&] {
            if (!x->titled(pid, coverTitle, true)) {
                return true;
            }
            if (polls++ % 100 == 0) {
                x->chord({9}); // Esc
            }
            return false;
        },
        slowFrames))
        << "Esc did not end the rest\n"
        << contents(scene.log());
    EXPECT_TRUE(eventually([&] { return x->focused() == x->mainWindow(pid); }, slowFrames))
        << "after the rest the keyboard is with window " << x->focused().value_or(0)
        << ", not the main window " << *window;
    scene.program->terminate(SIGTERM);
}

} // namespace
