// The smallest window the program takes, 560 x 380, with a sheet up: the sheet is no wider than the window
// leaves it, its close button and footer show at once, and nothing of the window's bottom bar shows
// under its card.
#include "velmora/tools/ToolsHarness.hpp"

#include "TestPaths.hpp"
#include "helpers/ImageRegions.hpp"
#include "kit/ui/Graphics.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace velmora;

namespace {

using CompactHarness = tools_test::ToolsHarness;

const kit::Size smallestWindow{560, 380};

void letSheetsSettle(CompactHarness& h)
{
    h.advance(1.5);
}

std::string pictureOf(CompactHarness& h, const std::string& name)
{
    const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "compact-sheets";
    std::filesystem::create_directories(folder);
    const auto file = (folder / (name + ".png")).string();
    if (const auto image = h.window().render(1)) {
        kit::Graphics::writePNG(*image, file);
    }
    return file;
}

bool liesInside(const kit::Rect& inner, const kit::Rect& outer)
{
    return inner.x >= outer.x - 0.5 && inner.maxX() <= outer.maxX() + 0.5 && inner.y >= outer.y - 0.5 &&
           inner.maxY() <= outer.maxY() + 0.5;
}

std::string frameText(const kit::Rect& r)
{
    return "(" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ", " +
           std::to_string(int(r.width)) + " x " + std::to_string(int(r.height)) + ")";
}

} // namespace

// Opened from the tools panel's footprints tile as a person opens it in a small window: the sheet's close
// button and its footer's button lie inside the sheet's card at first sight, with no scrolling, and the
// footer's button closes it.
TEST(CompactSheets, TheFootprintsSheetShowsItsCloseButtonAndFooterAtFirstSight)
{
    for (const char* lang : {"zh_CN.UTF-8", "en_US.UTF-8"}) {
        CompactHarness h(lang);
        h.resize(smallestWindow);
        h.openTools();
        h.clickText(L10n::text("足迹"));
        letSheetsSettle(h);
        ASSERT_TRUE(h.model().showFootprints.get()) << lang << ": the tile opens the footprints sheet";
        const auto sheet = h.find("fitsShellWindow");
        ASSERT_TRUE(sheet) << lang;
        const std::string picture = pictureOf(h, std::string(lang).substr(0, 2) + "-footprints");
        EXPECT_TRUE(liesInside(sheet->frame, {0, 0, smallestWindow.width, smallestWindow.height}))
            << lang << ": the sheet " << frameText(sheet->frame) << " in " << picture;
        kit::ViewQuery closeQuery = kit::ViewQuery::byText(L10n::text("关闭"));
        closeQuery.role = kit::Role::button;
        const auto close = h.host().find(closeQuery);
        const auto back = h.findText(L10n::text("回到海边"));
        ASSERT_TRUE(close && back) << lang;
        EXPECT_TRUE(liesInside(close->frame, sheet->frame))
            << lang << ": the close button " << frameText(close->frame) << " outside the sheet "
            << frameText(sheet->frame) << " in " << picture;
        EXPECT_TRUE(liesInside(back->frame, sheet->frame))
            << lang << ": the footer's button " << frameText(back->frame) << " outside the sheet "
            << frameText(sheet->frame) << " in " << picture;
        h.click(*back);
        letSheetsSettle(h);
        EXPECT_FALSE(h.model().showFootprints.get()) << lang << ": the footer's button closes the sheet";
    }
}

// Each sheet the status line's panel and the tools panel open, and the window's strip below its card: dark,
// with no part of the bottom bar's caption showing there.
TEST(CompactSheets, NothingOfTheBottomBarShowsUnderASheet)
{
    struct Opening {
        const char* name;
        std::function<void(CompactHarness&)> open;
    };
    const Opening openings[] = {
        {"footprints",
         [](CompactHarness& h) {
             h.openTools();
             h.clickText(L10n::text("足迹"));
         }},
        {"settings",
         [](CompactHarness& h) {
             h.host().pointerMoved({smallestWindow.width / 2, 30});
             kit::ViewQuery settings = kit::ViewQuery::byText(L10n::text("设置"));
             settings.role = kit::Role::button;
             if (const auto button = h.host().find(settings)) {
                 h.click(*button);
             }
         }},
        {"intent",
         [](CompactHarness& h) {
             // The bar's own start, which the pointer's moving brings.
             h.host().pointerMoved({smallestWindow.width / 2, smallestWindow.height - 20});
             if (const auto start = h.find("ambientStart")) {
                 h.click(*start);
             }
         }},
    };
    for (const char* lang : {"zh_CN.UTF-8", "en_US.UTF-8"}) {
        for (const Opening& opening : openings) {
            CompactHarness h(lang);
            h.resize(smallestWindow);
            opening.open(h);
            letSheetsSettle(h);
            const std::string what = std::string(lang) + " " + opening.name;
            const auto sheet = h.find("fitsShellWindow");
            const auto settings = h.find("settingsScroll");
            ASSERT_TRUE(sheet || settings) << what << ": no sheet came up";
            const std::string picture = pictureOf(h, std::string(lang).substr(0, 2) + "-" + opening.name);
            const auto image = h.window().render(1);
            ASSERT_TRUE(image);
            // The strip between the sheet's card, which ends 28 points above the window's bottom edge, and
            // that edge, across the bar's line.
            const kit::Rect strip{16, smallestWindow.height - 25, smallestWindow.width - 32, 25};
            EXPECT_GE(picture_test::share(*image, strip, picture_test::Colour::dark), 0.995)
                << what << ": below the sheet, in " << frameText(strip) << ", "
                << picture_test::describe(*image, strip) << " (" << picture << ")";
        }
    }
}
