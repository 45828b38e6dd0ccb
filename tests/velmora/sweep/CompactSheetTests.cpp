// The smallest window the program takes, 560 x 380, with a sheet up: the sheet is no wider than the window
// leaves it, its close button and footer show at once, and nothing of the window's bottom bar shows
// under its card. The sensor lab, a sheet much wider than a small window, narrows the same way.
#include "velmora/tools/ToolsHarness.hpp"

#include "TestPaths.hpp"
#include "helpers/ImageRegions.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/LayoutFact.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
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

namespace {

// The lab as a person opens it: the tools panel's lab tile, then the lab's own way into the sheet (the
// practice button while no headband is in use), scrolled into sight with the wheel where the panel is
// low.
void openSensorLab(CompactHarness& h)
{
    h.openTools();
    letSheetsSettle(h);
    // The tile, a button, not the heading of the panel's section, which in English reads the same.
    kit::ViewQuery tile = kit::ViewQuery::byText(L10n::text("实验室"));
    tile.role = kit::Role::button;
    const auto found = h.host().find(tile);
    ASSERT_TRUE(found) << "no lab tile in the tools panel";
    h.click(h.inSight(*found, [&h, tile] { return h.host().find(tile); }));
    letSheetsSettle(h);
    const std::string title = L10n::text("无设备呼吸 / 计时训练");
    const double bottom = h.window().contentSize().height - 60;
    for (int step = 0; step < 40; ++step) {
        const auto button = h.findText(title);
        const auto panel = h.find("labPanel");
        if (!button || !panel || button->frame.maxY() <= std::min(bottom, panel->frame.maxY())) {
            break;
        }
        h.host().scrolled(panel->frame.center(), 0, 40);
        h.update();
    }
    if (const auto button = h.findText(title)) {
        h.click(*button);
    }
    letSheetsSettle(h);
}

} // namespace

// Opened by clicks in a small window and at the first one: the lab's header, close button and page picker
// lie inside the sheet's card at first sight, nothing of it needs scrolling sideways, its card is the
// sheet's dark ground, and the close button closes it. At the first window the sheet keeps its full size.
TEST(CompactSheets, TheSensorLabShowsItsCloseButtonAndPagePickerInsideItsCard)
{
    struct Size {
        const char* name;
        kit::Size size;
    };
    const Size sizes[] = {{"560x380", smallestWindow}, {"800x600", {800, 600}}, {"1360x860", {1360, 860}}};
    for (const char* lang : {"zh_CN.UTF-8", "en_US.UTF-8"}) {
        for (const Size& size : sizes) {
            CompactHarness h(lang);
            h.resize(size.size);
            openSensorLab(h);
            const std::string what = std::string(lang) + " " + size.name;
            const std::string picture =
                pictureOf(h, "lab-" + std::string(lang).substr(0, 2) + "-" + size.name);
            ASSERT_TRUE(h.model().showConsole())
                << what << ": the lab's practice button opens the sensor lab (" << picture << ")";
            const auto card = h.find("fitsShellWindow");
            const auto lab = h.find("museLabSheet");
            const auto close = h.find("closeMuseLab");
            const auto pages = h.find("museLabPages");
            const auto title = h.findText(L10n::text("先看见，再理解。"));
            ASSERT_TRUE(card && lab && close && pages && title) << what;
            EXPECT_TRUE(liesInside(card->frame, {0, 0, size.size.width, size.size.height}))
                << what << ": the sheet " << frameText(card->frame) << " in " << picture;
            for (const auto& [name, view] : {std::pair{"close button", *close},
                                             std::pair{"page picker", *pages}, std::pair{"title", *title}}) {
                EXPECT_TRUE(liesInside(view.frame, card->frame))
                    << what << ": the " << name << " " << frameText(view.frame) << " outside the sheet "
                    << frameText(card->frame) << " in " << picture;
            }
            if (size.size.width >= 1360) {
                EXPECT_NEAR(lab->frame.width, 960, 0.5) << what << ": the sheet keeps its full width";
                EXPECT_NEAR(lab->frame.height, 704, 0.5) << what << ": the sheet keeps its full height";
            }
            // What the window does not show as written, the sheet's included: nothing.
            EXPECT_EQ(kit::describeFaults(h.host().layoutFacts()), "") << what << " (" << picture << ")";
            const auto image = h.window().render(1);
            ASSERT_TRUE(image);
            // The card's bottom padding is its dark ground; the close button's cross and the title's strokes
            // are drawn on it.
            const kit::Rect foot{card->frame.x + 8, card->frame.maxY() - 20, card->frame.width - 16, 14};
            EXPECT_GE(picture_test::share(*image, foot, picture_test::Colour::dark), 0.98)
                << what << ": the card's foot " << frameText(foot) << " is "
                << picture_test::describe(*image, foot) << " (" << picture << ")";
            EXPECT_GT(picture_test::marked(*image, close->frame), 0.05)
                << what << ": no cross drawn in the close button " << frameText(close->frame) << " ("
                << picture << ")";
            EXPECT_GT(picture_test::marked(*image, title->frame), 0.05)
                << what << ": no title drawn at " << frameText(title->frame) << " (" << picture << ")";
            h.click(*close);
            letSheetsSettle(h);
            EXPECT_FALSE(h.model().showConsole()) << what << ": the close button closes the lab";
        }
    }
}

// In the smallest window the tools panel and the EEG panel reach down over the bottom bar's row, opened
// while the pointer's moving shows the bar's start: nothing of the row shows beside the panel (no status
// line cut at its edge) or below it (no sliver of the start button).
TEST(CompactSheets, APanelOverTheBottomBarLeavesNoCutLineBesideOrBelowIt)
{
    struct Opening {
        const char* name;
        const char* panel;
        std::function<void(CompactHarness&)> open;
    };
    const Opening openings[] = {
        {"tools", "toolsPanel", [](CompactHarness& h) { h.openTools(); }},
        {"eeg", "eegPanel",
         [](CompactHarness& h) {
             if (const auto button = h.find("eegModeButton")) {
                 h.click(*button);
             }
         }},
    };
    for (const char* lang : {"zh_CN.UTF-8", "en_US.UTF-8"}) {
        for (const Opening& opening : openings) {
            CompactHarness h(lang);
            h.resize(smallestWindow);
            h.host().pointerMoved({smallestWindow.width / 2, smallestWindow.height - 20});
            h.update();
            ASSERT_TRUE(h.find("ambientStart")) << lang << ": the pointer's moving shows the bar's start";
            opening.open(h);
            letSheetsSettle(h);
            const std::string what = std::string(lang) + " " + opening.name;
            const auto panel = h.find(opening.panel);
            ASSERT_TRUE(panel) << what << ": no panel came up";
            const std::string picture =
                pictureOf(h, std::string(lang).substr(0, 2) + "-" + opening.name + "-panel");
            const auto image = h.window().render(1);
            ASSERT_TRUE(image);
            const kit::Rect beside{16, smallestWindow.height - 50, panel->frame.x - 20, 40};
            const kit::Rect below{panel->frame.x, panel->frame.maxY() + 2, panel->frame.width,
                                  smallestWindow.height - panel->frame.maxY() - 4};
            for (const auto& [where, strip] : {std::pair{"beside", beside}, std::pair{"below", below}}) {
                EXPECT_GE(picture_test::share(*image, strip, picture_test::Colour::dark), 0.995)
                    << what << ": " << where << " the panel, in " << frameText(strip) << ", "
                    << picture_test::describe(*image, strip) << " (" << picture << ")";
            }
        }
    }
}
