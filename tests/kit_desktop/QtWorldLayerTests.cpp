// A window with a world: the GPU layer's frame lies beneath the software-drawn
// interface in the window's one surface, and the interface still takes real
// clicks. Needs on-screen OpenGL 4.5: skipped on the headless platform, run
// again under xvfb-run with the xcb platform (OnScreenGl.UnderXvfb).
#include "kit_desktop/OnScreenGl.hpp"
#include "kit/desktop/MainMenu.hpp"
#include "kit/desktop/qt/QtGpuContext.hpp"
#include "kit/desktop/qt/QtMainMenu.hpp"
#include "kit/desktop/qt/QtWindowWidget.hpp"
#include "kit/gpu/CommandQueue.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuError.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"
#include "kit/ui/Button.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit_desktop/QtStage.hpp"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include "TestPaths.hpp"

using namespace kit;
using kit_stage::QtStage;

namespace {

// The world's known colour: a sea green no interface pixel uses.
constexpr float worldRGB[3] = {0.1f, 0.6f, 0.3f};

std::shared_ptr<Texture> clearedFrame(Device& device, std::uint32_t width, std::uint32_t height)
{
    TextureDescriptor d;
    d.pixelFormat = PixelFormat::rgba8Unorm;
    d.width = width;
    d.height = height;
    d.usage = TextureDescriptor::shaderRead | TextureDescriptor::renderTarget;
    auto frame = device.makeTexture(d);
    RenderPassDescriptor pass;
    pass.colorAttachments[0].texture = frame;
    pass.colorAttachments[0].loadAction = RenderPassDescriptor::LoadAction::clear;
    pass.colorAttachments[0].clearColor = {worldRGB[0], worldRGB[1], worldRGB[2], 1};
    auto queue = device.makeCommandQueue();
    auto buffer = queue->makeCommandBuffer();
    auto encoder = buffer->makeRenderCommandEncoder(pass);
    encoder.endEncoding();
    buffer->commit();
    buffer->waitUntilCompleted();
    return frame;
}

// What the screen shows of the window; the widget's own rendering where the
// platform keeps no screen to read (offscreen).
QImage screenshot(QWidget& widget)
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    widget.repaint();
    QImage shot;
    if (QGuiApplication::platformName() == "xcb" && widget.screen())
        shot = widget.screen()->grabWindow(widget.winId()).toImage();
    if (shot.isNull() || shot.width() == 0)
        shot = widget.grab().toImage();
    return shot.convertToFormat(QImage::Format_RGBA8888);
}

bool colorsNear(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The window's picture once `shows` holds of it. The server may still hand back what the window showed
// before its last paint (a loaded machine brings the new picture a turn later), so a picture that does not
// show it yet is taken again; the last one is returned when a guard against a window that never shows it
// runs out.
QImage screenshotShowing(QWidget& widget, const std::function<bool(const QImage&)>& shows)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    QImage shot = screenshot(widget);
    while (!shows(shot) && std::chrono::steady_clock::now() < giveUp) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        shot = screenshot(widget);
    }
    return shot;
}

TEST(QtWorldLayer, TheWorldShowsBehindAPanelWhoseButtonARealClickPresses)
{
    int presses = 0;
    QtStage stage(
        [&] {
            return VStack({Text("海面"),
                           Button(Text("Press"), [&] { ++presses; }).accessibilityIdentifier("press")},
                          12)
                .padding(24)
                .background(Shape::roundedRectangle(12), Paint(Color::rgb(0.95, 0.93, 0.88)))
                .accessibilityIdentifier("panel");
        },
        {320, 200});
    QWidget* widget = qt::widgetShowing(*stage.window);
    ASSERT_NE(widget, nullptr);
    std::shared_ptr<WindowGpuContext> context;
    try {
        context = makeQtGpuContext(*stage.window);
    } catch (const GpuError& error) {
        END_WITHOUT_ONSCREEN_GL(error.what());
    }
    const QImage interfaceOnly = screenshot(*widget);
    auto device = Device::makeOpenGL(context);
    auto frame = clearedFrame(*device, context->drawableWidth(), context->drawableHeight());
    context->present(*frame);
    stage.click("press");
    const QColor world = QColor::fromRgbF(worldRGB[0], worldRGB[1], worldRGB[2]);
    const double ratio = double(interfaceOnly.width()) / widget->width();
    const auto pixel = [&](const QImage& image, Point p) {
        return image.pixelColor(int(p.x * ratio), int(p.y * ratio));
    };
    const QImage shot = screenshotShowing(*widget, [&](const QImage& image) {
        return colorsNear(pixel(image, {4, 4}), world, 2);
    });
    const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "kit-gallery";
    std::filesystem::create_directories(folder);
    shot.save(QString::fromStdString((folder / "world-behind-panel.png").string()));

    EXPECT_EQ(presses, 1) << "the click reached the button through the world's window";
    EXPECT_TRUE(colorsNear(pixel(shot, {4, 4}), world, 2)) << "the world fills the window outside the panel";
    const Rect panel = stage.byId("panel").frame;
    const Point inside{panel.x + 6, panel.center().y};
    EXPECT_FALSE(colorsNear(pixel(shot, inside), world, 40)) << "no GL surface covers the panel";
    EXPECT_TRUE(colorsNear(pixel(shot, inside), pixel(interfaceOnly, inside), 2))
        << "the interface keeps the software renderer's pixels";
    EXPECT_TRUE(
        colorsNear(pixel(shot, stage.centre("press")), pixel(interfaceOnly, stage.centre("press")), 48))
        << "the button is drawn over the world";
}

// Where the window keeps a strip for its menu bar (no global menu), the world covers the content below the
// strip, pixel for pixel, and the bar stays the bar's.
TEST(QtWorldLayer, TheWorldFillsTheContentBelowAnInWindowMenuBar)
{
    QtStage stage([] { return View(VStack({})); }, {320, 200});
    QWidget* widget = qt::widgetShowing(*stage.window);
    ASSERT_NE(widget, nullptr);
    MainMenu menu;
    MainMenu::Item file;
    file.title = "File";
    file.submenu = MainMenu::makeMenu("File");
    menu.addItem(menu.root(), file);
    const auto bar = showQtMainMenu(menu, stage.window->number());
    if (bar->isGlobal())
        GTEST_SKIP() << "this desktop shows the bar as its global menu";
    std::shared_ptr<WindowGpuContext> context;
    try {
        context = makeQtGpuContext(*stage.window);
    } catch (const GpuError& error) {
        END_WITHOUT_ONSCREEN_GL(error.what());
    }
    const int inset = qt::contentTopInset(*widget);
    ASSERT_GT(inset, 0);
    const double scale = widget->devicePixelRatioF();
    EXPECT_EQ(context->drawableWidth(), std::uint32_t(std::lround(320 * scale)));
    EXPECT_EQ(context->drawableHeight(), std::uint32_t(std::lround(200 * scale)))
        << "the world is drawn at the content's size, not the window's";

    auto device = Device::makeOpenGL(context);
    context->present(*clearedFrame(*device, context->drawableWidth(), context->drawableHeight()));
    const QColor world = QColor::fromRgbF(worldRGB[0], worldRGB[1], worldRGB[2]);
    const double ratio = scale;
    const auto at = [&](const QImage& image, int x, int y) {
        return image.pixelColor(int(x * ratio), int(y * ratio));
    };
    const QImage shot = screenshotShowing(
        *widget, [&](const QImage& image) { return colorsNear(at(image, 4, inset), world, 2); });
    const auto pixel = [&](int x, int y) { return at(shot, x, y); };
    EXPECT_FALSE(colorsNear(pixel(4, inset - 1), world, 20)) << "the bar keeps its strip";
    EXPECT_TRUE(colorsNear(pixel(4, inset), world, 2)) << "the world starts right below the bar";
    EXPECT_TRUE(colorsNear(pixel(316, inset + 199), world, 2)) << "and reaches the window's bottom corner";
}

} // namespace
