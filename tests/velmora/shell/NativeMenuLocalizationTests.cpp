/*
 * Checks that a menu bar's titles follow the language in force, and that the standard edit actions
 * map to their keys. A bench builds the standard menus in Chinese and gives the localization a
 * queue that runs only when a test drains it. A test switches the language, asks for a refresh or
 * opens and closes menus, drains the queue, and then reads the titles. Draining by hand is what
 * makes it possible to see work that is queued, folded together or held back while a menu is open.
 */
#include "velmora/KitHarness.hpp"
#include "velmora/shell/NativeMenuLocalization.hpp"
#include "velmora/shell/StandardMenus.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

using namespace velmora;
using Menu = kit::MainMenu::Menu;

namespace {

// A menu bar built as the desktop would, a main queue turned by hand, and the language in force.
struct MenuBench {
    std::unique_ptr<kit_harness::Language> language =
        std::make_unique<kit_harness::Language>("zh_CN.UTF-8", L10n::catalog());
    kit::MainMenu bar;
    // Jobs wait here until drain(), so a test can count them before they run.
    std::deque<std::function<void()>> queue;
    bool fullScreen = false;
    std::vector<std::string> performed;
    // Declared last, so it is destroyed before the bar it points to and the queue it posts to.
    std::unique_ptr<NativeMenuLocalization> localization;

    // The menus are built first, so that install() later finds them complete. The callbacks hold
    // this bench's address, so it must stay where it was built.
    MenuBench()
    {
        StandardMenus::build(bar, [this](const std::string& action) { performed.push_back(action); });
        localization = std::make_unique<NativeMenuLocalization>(NativeMenuLocalization::Environment{
            &bar, [this](std::function<void()> job) { queue.push_back(std::move(job)); },
            [this] { return fullScreen; }});
    }
    void speak(const char* lang)
    {
        language = std::make_unique<kit_harness::Language>(lang, L10n::catalog());
    }
    // Each job is moved out and popped before it runs, because it may queue more; those run in the
    // same drain.
    void drain()
    {
        while (!queue.empty()) {
            auto job = std::move(queue.front());
            queue.pop_front();
            job();
        }
    }
    // Positions count from zero, so title(1, 3) is the fourth item of the second menu. A wrong
    // index throws, but the item at the top level must have a submenu.
    Menu& top(std::size_t i) { return *bar.root().items.at(i)->submenu; }
    std::string title(std::size_t menu, std::size_t item) { return top(menu).items.at(item)->title; }
};

} // namespace

TEST(NativeMenuLocalization, RelabelsTheStandardMenusBothWays)
{
    MenuBench b;
    // The menus were built in Chinese, so the first pass already has titles to translate.
    b.speak("en_US.UTF-8");
    b.localization->install();
    b.drain();
    EXPECT_EQ(b.bar.root().items[1]->title, "Edit");
    EXPECT_EQ(b.title(1, 3), "Copy");
    EXPECT_EQ(b.title(0, 0), "About Sorelle");
    EXPECT_EQ(b.title(0, 5), "Quit Sorelle");
    EXPECT_EQ(b.top(3).title, "Window");
    EXPECT_EQ(b.title(4, 0), "Sorelle Help");
    // A title already in English is recognised through the table and turned back.
    b.speak("zh_CN.UTF-8");
    // Changing the language alone relabels nothing here; a refresh has to be asked for and its job
    // run.
    b.localization->scheduleRefresh();
    b.drain();
    EXPECT_EQ(b.bar.root().items[1]->title, "编辑");
    EXPECT_EQ(b.title(1, 3), "拷贝");
    EXPECT_EQ(b.bar.root().items[2]->title, "显示");
}

TEST(NativeMenuLocalization, LeavesUnknownMenusAndTheServicesItemsAlone)
{
    MenuBench b;
    // The application's own command menu, and a Services submenu the desktop fills.
    auto own = kit::MainMenu::makeMenu("世界");
    // This title merely begins with the standard "拷贝" and shares its "copy:" action. It must still
    // stay as it is, so neither a partial match nor the action may decide.
    b.bar.addItem(*own, {"拷贝当前视角", "copy:", "", nullptr, {}});
    b.bar.addItem(b.bar.root(), {"世界", "", "", own, {}});
    b.bar.servicesMenu = kit::MainMenu::makeMenu("Services");
    b.bar.addItem(*b.bar.servicesMenu, {"Look Up", "copy:", "", nullptr, {}});
    b.bar.addItem(b.top(0), {"Services", "", "", b.bar.servicesMenu, {}});
    b.speak("en_US.UTF-8");
    b.localization->install();
    b.drain();
    EXPECT_EQ(own->title, "世界");
    EXPECT_EQ(own->items[0]->title, "拷贝当前视角");
    EXPECT_EQ(b.bar.servicesMenu->title, "Services");
    b.speak("zh_CN.UTF-8");
    b.localization->scheduleRefresh();
    b.drain();
    EXPECT_EQ(b.bar.servicesMenu->title, "服务") << "its title is ours";
    EXPECT_EQ(b.bar.servicesMenu->items[0]->title, "Look Up") << "its items are the desktop's";
}

TEST(NativeMenuLocalization, FullScreenItemSaysWhichWayItGoes)
{
    MenuBench b;
    b.localization->install();
    b.drain();
    EXPECT_EQ(b.title(2, 0), "进入全屏幕");
    b.fullScreen = true;
    // Called directly, refresh() works at once, so no drain is needed.
    b.localization->refresh();
    EXPECT_EQ(b.title(2, 0), "退出全屏幕");
}

TEST(NativeMenuLocalization, AChangeWhileAMenuIsOpenWaitsForItToClose)
{
    MenuBench b;
    b.localization->install();
    b.drain();
    b.speak("en_US.UTF-8");
    Menu& edit = b.top(1);
    // Opening the first menu relabels its top-level menu at once.
    b.bar.beginTracking(edit);
    EXPECT_EQ(b.bar.root().items[1]->title, "Edit");
    // A second menu opens while the first is still being tracked, so both must close before titles
    // may change.
    b.bar.beginTracking(b.top(3));
    b.speak("zh_CN.UTF-8");
    b.localization->scheduleRefresh();
    // The queued job does run here; it has to leave the titles alone and remember that a refresh
    // is due.
    b.drain();
    EXPECT_EQ(b.bar.root().items[1]->title, "Edit") << "nothing changes under the open menu";
    b.bar.endTracking(edit);
    b.drain();
    EXPECT_EQ(b.bar.root().items[1]->title, "Edit") << "another menu is still open";
    // Closing the last menu brings the postponed pass by itself: the test asks for no new refresh,
    // it only drains.
    b.bar.endTracking(b.top(3));
    b.drain();
    EXPECT_EQ(b.bar.root().items[1]->title, "编辑");
}

TEST(NativeMenuLocalization, InstallsOnceAndFoldsManyAdditionsIntoOnePass)
{
    MenuBench b;
    b.localization->install();
    b.localization->install();
    // The second install() adds no job of its own.
    EXPECT_EQ(b.queue.size(), 1u);
    b.drain();
    EXPECT_EQ(b.localization->passes(), 1);
    for (int i = 0; i < 20; ++i) {
        b.bar.addItem(b.top(1), {"Item", "", "", nullptr, {}});
    }
    // Twenty additions leave one waiting job, and the count of passes goes from 1 to 2, not to 21.
    EXPECT_EQ(b.queue.size(), 1u);
    b.drain();
    EXPECT_EQ(b.localization->passes(), 2);
}

TEST(StandardMenus, EditItemsHandTheirKeysToTheFocusedView)
{
    MenuBench b;
    // Performing Copy hands its action string to the callback given to build(), which the bench
    // records.
    b.top(1).items[3]->perform();
    EXPECT_EQ(b.performed, std::vector<std::string>{"copy:"});
    const auto copy = StandardMenus::editKey("copy:");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->text, "c");
    EXPECT_TRUE(copy->modifiers.command);
    EXPECT_TRUE(StandardMenus::editKey("redo:")->modifiers.shift);
    // Quitting is no editing action, so the lookup returns nothing for it.
    EXPECT_FALSE(StandardMenus::editKey("terminate:"));
}
