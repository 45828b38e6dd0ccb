// A window's picture as the Qt backend shows it: the world frame beneath the interface and the views over
// it, at the window's pixel size, taken afresh from the widget rather than from the screen.
#include "kit/desktop/qt/QtUnderlayPresenter.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit_desktop/QtStage.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace kit;

namespace {

bool near(const Color& c, double r, double g, double b)
{
    return std::abs(c.red - r) < 0.02 && std::abs(c.green - g) < 0.02 && std::abs(c.blue - b) < 0.02;
}

TEST(QtWindowSnapshot, ShowsTheWorldFrameBeneathTheViews)
{
    kit_stage::QtStage stage(
        [] {
            return View(ZStack({Shape::rectangle().fill(Color::clear()),
                                Shape::rectangle().fill(Color::white()).frame(40, 30)},
                               Alignment::topLeading()));
        },
        Size{320, 240});
    const auto presenter = makeQtUnderlayPresenter(*stage.window);
    ASSERT_TRUE(presenter);
    // A red world, read back as the render thread hands it over.
    std::vector<std::uint8_t> red(320 * 240 * 4);
    for (std::size_t i = 0; i < red.size(); i += 4) {
        red[i] = 255;
        red[i + 3] = 255;
    }
    presenter->present(red.data(), 320, 240, 320 * 4);
    const auto picture = stage.window->snapshot();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth(), 320);
    EXPECT_EQ(picture->pixelHeight(), 240);
    EXPECT_TRUE(near(picture->pixel(200, 150), 1, 0, 0)) << "the world beneath";
    EXPECT_TRUE(near(picture->pixel(10, 10), 1, 1, 1)) << "the view over it";
    // Hidden, the window still gives the picture it would show.
    stage.window->hide();
    const auto hidden = stage.window->snapshot();
    ASSERT_TRUE(hidden);
    EXPECT_TRUE(near(hidden->pixel(200, 150), 1, 0, 0));
}

} // namespace
