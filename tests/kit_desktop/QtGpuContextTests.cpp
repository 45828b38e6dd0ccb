/*
 * Checks that a GPU context made for a desktop window can present textures to it. The first test
 * opens a real Qt window, builds an OpenGL device on its context, presents a filled 2D frame three
 * times and then expects a cube texture to be rejected. The second expects a window made by a
 * headless backend to be refused.
 */
#include "kit_desktop/OnScreenGl.hpp"
#include "kit/desktop/Application.hpp"
#include "support/doubles/HeadlessBackend.hpp"
#include "kit/desktop/qt/QtDesktop.hpp"
#include "kit/desktop/qt/QtGpuContext.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuError.hpp"
#include "kit/ui/Stack.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace kit;

namespace {

// Needs a display with OpenGL 4.5 (an X server, or the offscreen platform with one); skipped otherwise, as on
// a build machine without any.
TEST(QtGpuContext, ShowsFramesInAWindowOfTheQtBackend)
{
    // Static storage keeps the arguments alive past the application, and argv ends in a null
    // pointer as main's does.
    static int argc = 1;
    static char name[] = "kit_desktop_tests";
    static char* argv[] = {name, nullptr};
    Application app(makeQtDesktopBackend(argc, argv));
    WindowDescriptor descriptor;
    descriptor.identifier = "world";
    descriptor.contentSize = {96, 64};
    Window& window = app.makeWindow(descriptor, [] { return EmptyView(); });
    window.show();

    std::shared_ptr<WindowGpuContext> context;
    try {
        context = makeQtGpuContext(window);
    } catch (const GpuError& error) {
        END_WITHOUT_ONSCREEN_GL(error.what());
    }
    auto device = Device::makeOpenGL(context);
    EXPECT_TRUE(device->isContextThread());
    EXPECT_GE(context->drawableWidth(), 96u);
    EXPECT_GE(context->drawableHeight(), 64u);
    // Cross-multiplied to compare the ratios without division: at a scale of 2 the drawable is 192
    // by 128, and 192 * 64 = 128 * 96 = 12288.
    EXPECT_EQ(context->drawableWidth() * 64, context->drawableHeight() * 96)
        << "the drawable keeps the window's shape";

    TextureDescriptor d;
    d.pixelFormat = PixelFormat::rgba8Unorm;
    d.width = 96;
    d.height = 64;
    d.usage = TextureDescriptor::shaderRead | TextureDescriptor::renderTarget;
    auto frame = device->makeTexture(d);
    ASSERT_NE(frame, nullptr);
    std::vector<std::uint8_t> teal(96 * 64 * 4);
    // Red stays at the vector's zero; each step of 4 bytes is one RGBA pixel.
    for (std::size_t i = 0; i < teal.size(); i += 4) {
        teal[i + 1] = teal[i + 2] = 180;
        teal[i + 3] = 255;
    }
    frame->replaceRegion({0, 0, 0, 96, 64, 1}, 0, 0, teal.data(), 96 * 4, teal.size());
    for (int i = 0; i < 3; ++i) {
        EXPECT_NO_THROW(context->present(*frame));
    }
    TextureDescriptor cube = d;
    cube.type = TextureDescriptor::Type::typeCube;
    // Cube faces must be square, so the copied height of 64 is raised to the width.
    cube.height = 96;
    auto cubeTexture = device->makeTexture(cube);
    ASSERT_NE(cubeTexture, nullptr);
    EXPECT_THROW(context->present(*cubeTexture), GpuError);
}

TEST(QtGpuContext, RefusesAWindowTheQtBackendDoesNotShow)
{
    Application app(std::make_unique<HeadlessBackend>(std::vector<Rect>{{0, 0, 800, 600}}));
    Window& window = app.makeWindow({}, [] { return EmptyView(); });
    EXPECT_THROW(makeQtGpuContext(window), GpuError);
}

} // namespace
