// The collection among the main window's other sheets, in the program as assembled for the user: the window
// shows one sheet of its own at a time, and the collection's 3D preview stands over the collection.
#include "ProgramHarness.hpp"

#include "velmora/tools/ToolsHarness.hpp"

#include "tessavin/collection/CollectionModel.hpp"
#include "kit/desktop/MainMenu.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "kit/ui/Graphics.hpp"
#include "velmora/collection/CollectionController.hpp"
#include "velmora/collection/CollectionCopy.hpp"
#include "velmora/collection/CollectionModelFrames.hpp"
#include "velmora/collection/CollectionPreviewCache.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/menubar/StatusBarController.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>
#include "TestPaths.hpp"

using namespace velmora;

namespace {

// Chooses a row of the tray's menu, as a user does.
void chooseFromTray(tools_test::ToolsHarness& h, const std::string& title)
{
    h.backend->statusItemPeer()->click();
    h.update();
    ASSERT_TRUE(h.program->tray().menuIsOpen());
    const auto* row = h.program->tray().menu()->find(title);
    ASSERT_TRUE(row) << title;
    row->perform();
    h.app->statusItem().closeMenu();
    h.update();
}

// Two settled lives to press, shown as a fixed sample so the record's refresh leaves them alone.
void showTwoLives(CollectionController& collection)
{
    tessavin::CollectionModel model;
    for (const int n : {3, 17}) {
        tessavin::CollectionEntry entry;
        entry.kind = tessavin::CollectionEntry::Kind::life;
        entry.id = "life." + std::to_string(n);
        entry.assetNumber = n;
        model.lives.push_back(entry);
    }
    collection.showsSample = true;
    collection.collection.set(std::move(model));
}

// Two lives in the collection, opened from the tray, and the preview of the second opened by a click.
void openALifesPreview(tools_test::ToolsHarness& h)
{
    h.resize({1360, 860});
    showTwoLives(h.program->collection());
    chooseFromTray(h, "心海藏品");
    const auto card = h.find("collectionPreview-life.17");
    ASSERT_TRUE(card);
    h.click(*card);
}

// Many lives and visitors above every milestone of the journey, shown as a fixed sample. The lives' cards are
// built only as they come near the sight, so a scroll down to the journey crosses cards measured on the way.
void showALongCollection(CollectionController& collection)
{
    tessavin::CollectionModel model;
    for (int n = 1; n <= 40; ++n) {
        tessavin::CollectionEntry entry;
        entry.kind =
            n <= 6 ? tessavin::CollectionEntry::Kind::life : tessavin::CollectionEntry::Kind::visitor;
        entry.id = (n <= 6 ? "life." : "visitor.") + std::to_string(n);
        entry.assetNumber = n;
        (n <= 6 ? model.lives : model.visitors).push_back(entry);
    }
    for (const auto m : tessavin::allJourneyMilestones()) {
        tessavin::CollectionEntry entry;
        entry.kind = tessavin::CollectionEntry::Kind::journey;
        entry.id = "journey." + std::string(tessavin::toString(m));
        entry.milestone = m;
        entry.day = tessavin::CollectionDay("2025-01-05");
        model.journey.push_back(entry);
    }
    collection.showsSample = true;
    collection.collection.set(std::move(model));
}

// Whether a point of the picture is lit like text on the sheet's dark ground.
bool lit(const kit::Image& image, double x, double y)
{
    const kit::Color c = image.pixelAt(x, y);
    return c.red + c.green + c.blue > 1.2;
}

} // namespace

// A click on a section's button glides the collection there over 0.35 s, easing in and out, past the cards
// built and measured on the way, and the section's title rests at the top of the scroll view; with less
// motion asked for, the same click jumps there.
TEST(CollectionSheetsProgram, TheSectionBarGlidesToASectionAndItsTitleRestsAtTheTop)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "less motion" : "motion");
        tools_test::ToolsHarness h;
        h.resize({1360, 860});
        h.model().reducedMotion = reduced;
        showALongCollection(h.program->collection());
        chooseFromTray(h, "心海藏品");
        ASSERT_TRUE(h.find("collectionSheet"));
        // The journey's title inside the scroll view (the bar's button has the same words, above it).
        const auto title = [&h]() -> std::optional<kit::ViewInfo> {
            const double bar = h.find("collectionSection-journey")->frame.maxY();
            for (const auto& view :
                 h.host().findAll(kit::ViewQuery::byText(velmora::L10n::text("旅程纪念")))) {
                if (view.frame.y >= bar) {
                    return view;
                }
            }
            return std::nullopt;
        };
        const auto belowTop = [&h, &title] { return title()->frame.y - h.find("collectionScroll")->frame.y; };
        ASSERT_TRUE(title());
        const double start = belowTop();
        ASSERT_GT(start, 1000) << "the journey starts far below the sight";

        h.click(*h.find("collectionSection-journey"));
        std::vector<double> path{belowTop()};
        for (int step = 0; step < 16; ++step) {
            h.advance(0.05);
            path.push_back(belowTop());
        }
        std::string seen;
        for (const double at : path) {
            seen += std::to_string(std::lround(at)) + " ";
        }
        const double rest = path.back();
        EXPECT_NEAR(rest, 0, 1) << "the title rests at the top; the way: " << seen;
        std::size_t between = 0;
        for (std::size_t i = 1; i < path.size(); ++i) {
            EXPECT_LE(path[i], path[i - 1] + 1) << "never back up; the way: " << seen;
            between += path[i] > rest + 20 && path[i] < start - 20 ? 1 : 0;
        }
        if (reduced) {
            EXPECT_EQ(between, 0u) << "a jump; the way: " << seen;
            EXPECT_NEAR(path.front(), rest, 1) << "there at once; the way: " << seen;
            continue;
        }
        EXPECT_GE(between, 4u) << "a glide through the sections between; the way: " << seen;
        EXPECT_GT(path.front(), start * 0.9) << "it starts where it stood; the way: " << seen;

        // The picture shows the title's words at the scroll view's top and the bar above it.
        const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "collection";
        std::filesystem::create_directories(folder);
        const auto image = h.window().render(2);
        ASSERT_TRUE(image);
        ASSERT_TRUE(kit::Graphics::writePNG(*image, (folder / "section-bar-glided-to-journey.png").string()));
        const kit::Rect words = title()->frame;
        const kit::Rect scroll = h.find("collectionScroll")->frame;
        int wordsLit = 0, gapLit = 0;
        for (double y = words.y; y < words.maxY(); y += 0.5) {
            for (double x = words.x; x < words.maxX(); x += 0.5) {
                wordsLit += lit(*image, x, y) ? 1 : 0;
            }
        }
        // Just below the title's line: the section's muted note, then the medals; no bright words.
        for (double x = words.x; x < words.maxX(); x += 0.5) {
            gapLit += lit(*image, x, words.maxY() + 1) ? 1 : 0;
        }
        EXPECT_LT(words.y - scroll.y, 2) << "the title's line is the first in sight";
        EXPECT_GT(wordsLit, 40) << "the title's words are drawn at the top";
        EXPECT_LT(gapLit, wordsLit / 4);
    }
}

// Settings asked from the tray while the collection shows wait for it to close, then come; the collection
// that the footprints link asks for while the settings show waits for them the same way. Nothing asked for is
// lost, and the keys go to the sheet in front.
TEST(CollectionSheetsProgram, ASheetAskedWhileTheCollectionShowsWaitsForItAndTheOtherWayRound)
{
    tools_test::ToolsHarness h;
    h.resize({1360, 860});
    const auto shows = [&h](const char* id) { return h.find(id).has_value(); };

    chooseFromTray(h, "心海藏品");
    ASSERT_TRUE(shows("collectionSheet"));
    chooseFromTray(h, "设置…");
    EXPECT_TRUE(h.model().showSettings.get()) << "asked for";
    EXPECT_TRUE(shows("collectionSheet"));
    EXPECT_FALSE(shows("settingsSheet")) << "not over the collection, nor under it";
    h.escape();
    EXPECT_FALSE(h.program->collection().isOpen.get()) << "Esc went to the collection in front";
    EXPECT_TRUE(shows("settingsSheet")) << "the settings come once the collection has gone";

    h.click(*h.find("settingsDone"));
    ASSERT_FALSE(shows("settingsSheet"));

    // The footprints sheet's link opens the collection a moment after that sheet has gone; settings asked
    // in that moment are in front when the collection's turn comes, and the collection waits for them.
    h.model().showFootprints = true;
    h.click(*h.find("openCollection"));
    chooseFromTray(h, "设置…");
    ASSERT_TRUE(shows("settingsSheet"));
    h.advance(0.4);
    EXPECT_TRUE(h.program->collection().isOpen.get()) << "asked for";
    EXPECT_FALSE(shows("collectionSheet")) << "the settings stay in front";
    EXPECT_TRUE(shows("settingsSheet"));
    h.click(*h.find("settingsDone"));
    EXPECT_FALSE(h.model().showSettings.get());
    EXPECT_TRUE(shows("collectionSheet")) << "then the collection comes";
}

// Pressing a life opens its preview over the collection; Esc closes the preview alone, the next Esc the
// collection.
TEST(CollectionSheetsProgram, ThePreviewStandsOverTheCollectionAndEscClosesOneAtATime)
{
    tools_test::ToolsHarness h;
    ASSERT_NO_FATAL_FAILURE(openALifesPreview(h));
    const auto preview = h.find("collectionPreviewDetail");
    ASSERT_TRUE(preview) << "the preview opened";
    // The collection below takes no clicks while the preview shows.
    const auto done = h.find("collectionDone");
    ASSERT_TRUE(done);
    if (!preview->frame.contains(done->frame.center())) {
        h.click(*done);
        EXPECT_TRUE(h.program->collection().isOpen.get()) << "a click below the preview does nothing";
    }
    h.escape();
    EXPECT_FALSE(h.find("collectionPreviewDetail")) << "Esc closed the preview";
    EXPECT_TRUE(h.find("collectionSheet")) << "and left the collection";
    EXPECT_TRUE(h.program->collection().isOpen.get());
    h.escape();
    EXPECT_FALSE(h.program->collection().isOpen.get());
    EXPECT_FALSE(h.find("collectionSheet"));
}

// The collection opened from the tray while the EEG panel or the camera's help card stands in the window
// puts that panel or card away: when the collection closes the world is there, not the panel opened before.
TEST(CollectionSheetsProgram, OpeningTheCollectionPutsTheEEGPanelAndTheCameraHelpAway)
{
    const struct {
        const char* name;
        const char* shown;
        std::function<void(tools_test::ToolsHarness&)> open;
    } corners[] = {
        {"the EEG panel", "eegPanel", [](tools_test::ToolsHarness& h) { h.click(h.need("eegModeButton")); }},
        {"the camera's help", "cameraHelp",
         [](tools_test::ToolsHarness& h) {
             // The camera tile pins the camera's controls beside the status line; their help opens the card.
             h.openTools();
             h.clickText(L10n::text("视角"));
             h.escape();
             h.host().pointerMoved({680, 430});
             h.click(h.need("dazirCameraHelp"));
         }},
    };
    for (const auto& corner : corners) {
        SCOPED_TRACE(corner.name);
        tools_test::ToolsHarness h;
        h.resize({1360, 860});
        h.advance(2);
        corner.open(h);
        ASSERT_TRUE(h.find(corner.shown)) << "opened";
        chooseFromTray(h, L10n::text("心海藏品"));
        ASSERT_TRUE(h.find("collectionSheet"));
        h.click(*h.find("collectionDone"));
        ASSERT_FALSE(h.program->collection().isOpen.get());
        h.advance(1);
        EXPECT_FALSE(h.find(corner.shown)) << "back after the collection closed";
    }
}

// In the smallest window the preview's notes (the hint and the card's line) show whole below the model:
// the stage gives up height for them, and the sheet reaches down as far as the window lets a sheet.
TEST(CollectionSheetsProgram, ThePreviewsNotesShowWholeInTheSmallestWindow)
{
    for (const char* lang : {"zh_CN.UTF-8", "en_US.UTF-8"}) {
        SCOPED_TRACE(lang);
        tools_test::ToolsHarness h(lang);
        h.resize({560, 380});
        showTwoLives(h.program->collection());
        chooseFromTray(h, L10n::text("心海藏品"));
        auto card = h.find("collectionPreview-life.17");
        ASSERT_TRUE(card);
        h.host().scrollIntoView(card->key);
        h.update();
        h.click(*h.find("collectionPreview-life.17"));
        h.advance(1.5);
        const auto sheet = h.find("collectionModelDetail");
        const auto notes = h.find("collectionPreviewNotes");
        ASSERT_TRUE(sheet && notes);
        // The card's own line lies under the sheet: the one in the notes is the one below their top.
        std::optional<kit::ViewInfo> line;
        for (const auto& shown : h.host().findAll(kit::ViewQuery::byText(CollectionCopy::speciesLine(17)))) {
            if (shown.frame.y >= notes->frame.y - 0.5) {
                line = shown;
            }
        }
        ASSERT_TRUE(line) << "no card line in the notes";
        const auto where = [](const kit::Rect& r) {
            return "(" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ", " +
                   std::to_string(int(r.width)) + " x " + std::to_string(int(r.height)) + ")";
        };
        EXPECT_LE(line->frame.maxY(), notes->frame.maxY() + 0.5)
            << "the line \"" << line->text << "\" at " << where(line->frame) << " runs past its box at "
            << where(notes->frame);
        EXPECT_LE(notes->frame.maxY(), sheet->frame.maxY() + 0.5)
            << "the notes at " << where(notes->frame) << " run past the sheet at " << where(sheet->frame);
        EXPECT_GE(sheet->frame.maxY(), 380 - 28 - 0.5)
            << "the sheet at " << where(sheet->frame) << " stops short of the room the window gives it";
    }
}

namespace {

// The menu bar's item with the action `action`, anywhere in the bar.
const kit::MainMenu::Item* menuItem(const kit::MainMenu::Menu& menu, const std::string& action)
{
    for (const auto& item : menu.items) {
        if (item->action == action) {
            return item.get();
        }
        if (const auto* inside = item->submenu ? menuItem(*item->submenu, action) : nullptr) {
            return inside;
        }
    }
    return nullptr;
}

} // namespace

// The lab shows over the world, beneath the collection. "实验室" stays enabled while the collection shows,
// as it is everywhere, and does what it shows: its key and its item take the collection away and open the
// lab in front of the user.
TEST(CollectionSheetsProgram, TheLabCommandOpensTheLabInFrontOfTheCollection)
{
    tools_test::ToolsHarness h;
    h.resize({1360, 860});
    const auto* lab = menuItem(h.program->mainMenu().root(), "velmora.lab");
    ASSERT_TRUE(lab);
    const auto ctrlL = [&h] {
        h.window().peerKeyChanged(true);
        h.window().keyDown(kit::KeyEvent(kit::Key::character, "l", kit::Modifiers{.command = true}));
        h.update();
    };
    const std::vector<std::pair<const char*, std::function<void()>>> ways{{"Ctrl+L", ctrlL},
                                                                          {"the menu item", [&h, lab] {
                                                                               lab->perform();
                                                                               h.update();
                                                                           }}};
    for (const auto& [way, choose] : ways) {
        SCOPED_TRACE(way);
        h.model().showLab = false;
        chooseFromTray(h, "心海藏品");
        ASSERT_TRUE(h.find("collectionSheet"));
        EXPECT_TRUE(lab->enabled) << "the item shows what it does";
        choose();
        EXPECT_TRUE(h.model().showLab.get());
        EXPECT_FALSE(h.program->collection().isOpen.get()) << "the collection made way";
        EXPECT_FALSE(h.find("collectionSheet"));
        EXPECT_TRUE(h.find("labPanel")) << "the lab is in front";
    }
    // With the world in sight the key shuts the lab again, as before.
    ctrlL();
    EXPECT_FALSE(h.model().showLab.get());
}

// A preview in motion draws its pictures only while the main window can be seen: minimised, the window's
// preview draws not one picture however long it stays down, and restored it moves again.
TEST(CollectionSheetsProgram, APreviewInMotionDrawsNothingWhileTheWindowIsMinimised)
{
    tools_test::ToolsHarness h;
    ASSERT_NO_FATAL_FAILURE(openALifesPreview(h));
    ASSERT_TRUE(h.find("collectionPreviewDetail"));
    const auto& frames = h.program->previewFrames();
    // The model loads and its motion is baked off the main thread; then the motion plays by itself.
    const auto playing = [&h] {
        const auto button = h.find("collectionPreviewMotion");
        return button && button->enabled && button->help == velmora::L10n::text("暂停");
    };
    const auto drawnPast = [&h, &frames](std::uint64_t count) {
        while (frames.framesDrawn() <= count) {
            h.advance(1.0 / 30);
            std::this_thread::yield();
        }
    };
    while (!playing()) {
        h.advance(1.0 / 30);
        std::this_thread::yield();
    }
    drawnPast(frames.framesDrawn() + 3);

    // A minimised window is not drawn, nor its views built again: only the timers and the main queue go on.
    const auto hiddenFor = [&h](double seconds) {
        for (double gone = 0; gone < seconds; gone += 1.0 / 30) {
            h.clock->advance(1.0 / 30);
            h.backend->advance(1.0 / 30);
            kit::MainQueue::shared().drain();
        }
    };
    h.window().peerMinimizedChanged(true);
    kit::MainQueue::shared().drain();
    ASSERT_FALSE(h.model().isWindowVisible.get());
    // A picture already on its way may still arrive; none is asked for after it.
    while (!frames.idle()) {
        kit::MainQueue::shared().drain();
        std::this_thread::yield();
    }
    const std::uint64_t minimised = frames.framesDrawn();
    hiddenFor(5);
    while (!frames.idle()) {
        kit::MainQueue::shared().drain();
        std::this_thread::yield();
    }
    EXPECT_EQ(frames.framesDrawn() - minimised, 0u) << "pictures drawn in 5 s of a minimised window";

    h.window().peerMinimizedChanged(false);
    h.update();
    ASSERT_TRUE(h.model().isWindowVisible.get());
    drawnPast(minimised + 2);
    EXPECT_TRUE(playing()) << "restored, the motion goes on";
}

namespace {

// The lives' previews the process keeps, once the ones asked for have been loaded.
std::size_t keptOnceLoaded(tools_test::ToolsHarness& h)
{
    const auto cache = velmora::CollectionPreviewCache::shared();
    cache->queue().flush().wait();
    h.update();
    return cache->cache.count();
}

} // namespace

// The previews the collection loaded (meshes, stills, motion) are kept only while it shows: closed, they go,
// and a load still on its way when it closed is not kept either. Opened again, the cards load them anew.
TEST(CollectionSheetsProgram, TheCollectionsPreviewsGoWhenItCloses)
{
    tools_test::ToolsHarness h;
    ASSERT_NO_FATAL_FAILURE(openALifesPreview(h));
    ASSERT_TRUE(h.find("collectionPreviewDetail"));
    ASSERT_GT(keptOnceLoaded(h), 0u) << "no preview was loaded";

    h.escape();
    h.escape();
    ASSERT_FALSE(h.program->collection().isOpen.get());
    EXPECT_EQ(keptOnceLoaded(h), 0u) << "previews kept after the collection closed";
    EXPECT_EQ(velmora::CollectionPreviewCache::shared()->cache.totalCost(), 0);

    chooseFromTray(h, "心海藏品");
    ASSERT_TRUE(h.find("collectionPreview-life.17"));
    EXPECT_GT(keptOnceLoaded(h), 0u) << "the cards did not load their previews again";
}
