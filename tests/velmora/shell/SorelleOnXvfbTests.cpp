// The program on a real X server (Xvfb): its main window shows where the kept frame says, or in the
// middle of the screen when no screen shows that frame; it follows being minimised and restored the way a
// window manager does it; a close from the window manager is honoured; and its menu bar is pictured in
// Chinese and in English under the build folder's test-output. Skipped where Xvfb is missing.
#include "velmora/PngWriter.hpp"
#include "helpers/PrivateXServer.hpp"
#include "helpers/SorelleChild.hpp"
#include "helpers/XcbAtom.hpp"
#include "kit/foundation/Defaults.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "velmora/shell/WindowFrameKeeper.hpp"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using sorelle_test::atom;

constexpr const char* suiteName = "org.sorelle.velmora.xvfb-test";

std::string contents(const fs::path& path)
{
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

/// Checks `done` every 20 ms for up to 10 s.
template <class Predicate> bool eventually(Predicate done)
{
    for (int i = 0; i < 500; ++i) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

/// The test's own connection to the X server, looking at the program's windows as a window manager would.
class XSide {
  public:
    explicit XSide(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr))
    {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~XSide() { xcb_disconnect(c_); }
    bool ok() const { return xcb_connection_has_error(c_) == 0; }

    /// The viewable top-level window of process `pid` titled "Sorelle", if any.
    std::optional<xcb_window_t> mainWindow(int pid, bool viewable = true)
    {
        auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr);
        if (tree == nullptr) {
            return std::nullopt;
        }
        std::optional<xcb_window_t> found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            if (cardinal(children[i], "_NET_WM_PID") == static_cast<std::uint32_t>(pid) &&
                text(children[i], "_NET_WM_NAME") == "Sorelle" && isViewable(children[i]) == viewable) {
                found = children[i];
            }
        }
        std::free(tree);
        return found;
    }
    bool isViewable(xcb_window_t window)
    {
        auto* attributes =
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr);
        const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return viewable;
    }
    /// The window's frame in root coordinates.
    kit::Rect frame(xcb_window_t window)
    {
        auto* geometry = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr);
        auto* at =
            xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window, root_, 0, 0), nullptr);
        const kit::Rect rect{at ? double(at->dst_x) : 0, at ? double(at->dst_y) : 0,
                             geometry ? double(geometry->width) : 0, geometry ? double(geometry->height) : 0};
        std::free(geometry);
        std::free(at);
        return rect;
    }
    /// What a window manager does on a minimise: unmap the window and mark it iconic.
    void iconify(xcb_window_t window) { setState(window, 3, false); }
    void restore(xcb_window_t window) { setState(window, 1, true); }
    /// The close button of a window manager: WM_DELETE_WINDOW through WM_PROTOCOLS.
    void askToClose(xcb_window_t window)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom(c_, "WM_PROTOCOLS");
        message.data.data32[0] = atom(c_, "WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(c_);
    }
    /// The whole screen as RGB rows.
    std::vector<std::uint8_t> screenshot(std::uint32_t& width, std::uint32_t& height)
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        width = screen->width_in_pixels;
        height = screen->height_in_pixels;
        std::vector<std::uint8_t> rgb;
        auto* image = xcb_get_image_reply(
            c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, 0, 0, width, height, ~0u), nullptr);
        if (image == nullptr || xcb_get_image_data_length(image) < int(width * height * 4)) {
            std::free(image);
            return rgb;
        }
        const std::uint8_t* bgrx = xcb_get_image_data(image);
        rgb.reserve(std::size_t{width} * height * 3);
        for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
            rgb.push_back(bgrx[i * 4 + 2]);
            rgb.push_back(bgrx[i * 4 + 1]);
            rgb.push_back(bgrx[i * 4]);
        }
        std::free(image);
        return rgb;
    }

  private:
    std::uint32_t cardinal(xcb_window_t window, const char* name)
    {
        auto* reply = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window, atom(c_, name), XCB_ATOM_CARDINAL, 0, 1), nullptr);
        std::uint32_t value = 0;
        if (reply != nullptr && xcb_get_property_value_length(reply) == 4) {
            value = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        }
        std::free(reply);
        return value;
    }
    std::string text(xcb_window_t window, const char* name)
    {
        auto* reply = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window, atom(c_, name), XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
        std::string value;
        if (reply != nullptr) {
            value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                         xcb_get_property_value_length(reply));
        }
        std::free(reply);
        return value;
    }
    void setState(xcb_window_t window, std::uint32_t state, bool mapped)
    {
        const xcb_atom_t wmState = atom(c_, "WM_STATE");
        const std::uint32_t value[2] = {state, XCB_NONE};
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, wmState, wmState, 32, 2, value);
        mapped ? xcb_map_window(c_, window) : xcb_unmap_window(c_, window);
        xcb_flush(c_);
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
};

/// The program on the private X server with a home of its own, in `language`; a frame kept beforehand.
struct ProgramOnX {
    testing_support::TemporaryFolder home;
    std::optional<sorelle_test::SorelleChild> child;

    ProgramOnX(const std::string& display, const std::string& language, std::optional<kit::Rect> keptFrame)
    {
        if (keptFrame) {
            kit::Defaults suite(suiteName,
                                kit::Environment({{"HOME", home.path().string()},
                                                  {"XDG_CONFIG_HOME", (home / "config").string()}}));
            velmora::WindowFrameKeeper::keep(suite, *keptFrame);
        }
        child.emplace(SORELLE_PROGRAM, home.path(), home / "log.txt",
                      std::vector<std::string>{"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display,
                                               std::string("VELMORA_DEFAULTS_SUITE=") + suiteName,
                                               "LANGUAGE=" + language, "LC_ALL=" + language + ".UTF-8",
                                               "LANG=" + language + ".UTF-8",
                                               sorelle_test::PrivateXServer::clientSanitizerOptions()});
    }
    std::string log() const { return contents(home / "log.txt"); }
};

struct SorelleOnXvfb : testing::Test {
    sorelle_test::PrivateXServer server;
    std::optional<XSide> x;

    void SetUp() override
    {
        if (server.display().empty()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        x.emplace(server.display());
        ASSERT_TRUE(x->ok());
    }
};

TEST_F(SorelleOnXvfb, AKeptFrameNoScreenShowsIsCentredAndMinimiseAndCloseAreFollowed)
{
    ProgramOnX program(server.display(), "zh_CN", kit::Rect{5000, 5000, 800, 600});
    std::optional<xcb_window_t> window;
    ASSERT_TRUE(eventually([&] { return (window = x->mainWindow(program.child->pid())).has_value(); }))
        << program.log();
    // The screen is 1280 × 800: the frame comes back to its middle, at its own size.
    EXPECT_TRUE(eventually([&] {
        return x->frame(*window) == kit::Rect{240, 100, 800, 600};
    })) << x->frame(*window).x
        << "," << x->frame(*window).y << " " << x->frame(*window).width << "×" << x->frame(*window).height;

    // What the program says from here on, once it said `text`.
    const auto saysAfter = [&program](std::size_t from, const char* text) {
        return eventually([&] { return program.log().find(text, from) != std::string::npos; });
    };
    std::size_t from = program.log().size();
    x->iconify(*window);
    EXPECT_TRUE(saysAfter(from, "main window hidden")) << program.log();
    from = program.log().size();
    x->restore(*window);
    EXPECT_TRUE(saysAfter(from, "main window visible")) << program.log();

    // Closing from the window manager: the window goes; a program that quits on it saves and ends well.
    x->askToClose(*window);
    EXPECT_TRUE(eventually([&] { return !x->isViewable(*window); })) << program.log();
    const int status = program.child->waitForEnd(std::chrono::seconds(10));
    if (status != -1) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program.log();
    } else {
        EXPECT_TRUE(saysAfter(from, "main window hidden")) << "runs on, hidden";
    }
}

TEST_F(SorelleOnXvfb, TheMenuBarIsPicturedInChineseAndEnglish)
{
    const fs::path folder = fs::path(SORELLE_TEST_OUTPUT) / "main-window";
    fs::create_directories(folder);
    std::vector<std::vector<std::uint8_t>> menuStrips;
    for (const std::string language : {"zh_CN", "en_US"}) {
        ProgramOnX program(server.display(), language, kit::Rect{100, 60, 1080, 680});
        std::optional<xcb_window_t> window;
        ASSERT_TRUE(eventually([&] { return (window = x->mainWindow(program.child->pid())).has_value(); }))
            << program.log();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // the first frames and the menu bar
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        const auto pixels = x->screenshot(width, height);
        ASSERT_EQ(pixels.size(), std::size_t{width} * height * 3);
        std::ofstream(folder / ("sorelle-xvfb-" + language + ".png"), std::ios::binary)
            << png::encode(width, height, pixels, 3);
        // The bar along the window's top edge.
        const kit::Rect frame = x->frame(*window);
        std::vector<std::uint8_t> strip;
        for (std::uint32_t y = std::uint32_t(frame.y); y < std::uint32_t(frame.y) + 20 && y < height; ++y) {
            const auto* row = pixels.data() + (std::size_t{y} * width + std::size_t(frame.x)) * 3;
            strip.insert(strip.end(), row, row + std::size_t(std::min<double>(frame.width, 400)) * 3);
        }
        menuStrips.push_back(strip);
        EXPECT_NE(std::count(strip.begin(), strip.end(), strip.front()), std::ptrdiff_t(strip.size()))
            << "the bar shows titles";
        program.child->terminate(SIGTERM);
    }
    EXPECT_NE(menuStrips[0], menuStrips[1]) << "the titles follow the language";
}

} // namespace
