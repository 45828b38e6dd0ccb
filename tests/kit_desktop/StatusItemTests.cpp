// The status item headless: what the tray shows, the popup a left click
// opens (rows, keys, Esc, a click outside), and the native menu's rebuilds.
#include "kit/desktop/Application.hpp"
#include "support/doubles/HeadlessBackend.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"

#include <gtest/gtest.h>

using namespace kit;

namespace {

// An application on the headless backend with its status item wired up as a client would do it.
// `log` records which menu action ran, while `opened` and `closed` count the item's two events.
// The subscriptions capture `this` and are declared last, so they are destroyed before the
// application and the counters they touch.
struct Tray {
    HeadlessBackend* backend = nullptr;
    std::unique_ptr<Application> app;
    std::vector<std::string> log;
    int opened = 0;
    int closed = 0;
    std::vector<Subscription> subscriptions;

    Tray()
    {
        auto b = std::make_unique<HeadlessBackend>();
        // The application takes ownership of the backend, so the plain pointer is taken before the
        // move and is valid as long as `app` lives.
        backend = b.get();
        app = std::make_unique<Application>(std::move(b));
        // The menu is built anew at each opening, from inside the event itself; the click tests
        // set none beforehand, so a popup with rows shows that the handler ran before it was
        // filled.
        subscriptions.push_back(item().menuWillOpen.subscribe([this] {
            ++opened;
            item().setMenu(makeMenu());
        }));
        subscriptions.push_back(item().menuDidClose.subscribe([this] { ++closed; }));
    }
    StatusItem& item() { return app->statusItem(); }
    HeadlessStatusItemPeer& peer() { return *backend->statusItemPeer(); }
    // Looked up by number on each call, since a click or a key may have closed the window in
    // between; null when no popup is open.
    Window* popup()
    {
        auto n = item().popupWindowNumber();
        return n ? app->registry().byNumber(*n) : nullptr;
    }
    // One row of each kind: a custom view, a header, a submenu, a hidden row, a separator, plain
    // actions, a checked row and a disabled one. The order matters: the native menu test changes
    // the header by its index 1.
    std::shared_ptr<MenuModel> makeMenu()
    {
        auto menu = std::make_shared<MenuModel>();
        menu->add({.title = "tiles",
                   .enabled = false,
                   .view = MenuModel::ItemView{[] { return Text("TILE ROW"); }, {344, 78}}});
        menu->addHeader("Working");
        auto all = std::make_shared<MenuModel>();
        all->addAction("Start a round…", "\r", [this] { log.push_back("start"); });
        all->addAction("Pause", "", [this] { log.push_back("pause"); });
        menu->add({.title = "All actions", .submenu = all});
        // Has the same title and key as the submenu's first action but logs another word, so a
        // test can tell which of the two a key press reached.
        menu->add({.title = "Start a round…", .key = "\r", .hidden = true, .perform = [this] {
                       log.push_back("hidden start");
                   }});
        menu->addSeparator();
        menu->addAction("Settings…", ",", [this] { log.push_back("settings"); });
        menu->add({.title = "Sound", .on = true, .perform = [this] { log.push_back("sound"); }});
        menu->add({.title = "Gift", .enabled = false, .perform = [this] { log.push_back("gift"); }});
        menu->addAction("Quit", "q", [this] { log.push_back("quit"); });
        return menu;
    }
    // A failed ASSERT leaves just this helper, not the calling test, which then goes on with its
    // own checks. The press and release both land on the row's centre, and the backend is then
    // moved on by 0.01 before the caller looks at the outcome.
    void clickRow(const std::string& title)
    {
        Window* w = popup();
        ASSERT_TRUE(w);
        auto row = w->host().find(ViewQuery::byText(title));
        ASSERT_TRUE(row) << title;
        w->host().pointerPressed(row->frame.center());
        w->host().pointerReleased(row->frame.center());
        backend->advance(0.01);
    }
    // Returns whether the popup used the key; false as well when no popup is open.
    bool key(KeyEvent e)
    {
        Window* w = popup();
        bool used = w && w->keyDown(e);
        backend->advance(0.01);
        return used;
    }
};

// The `command` modifier is the one the menu shows as "Ctrl+", so these events match the rows' key
// equivalents.
KeyEvent ctrl(Key k, std::string text = {})
{
    Modifiers m;
    m.command = true;
    return KeyEvent(k, std::move(text), m);
}

} // namespace

TEST(StatusItem, TheTrayShowsImageTooltipAndCountsOnlyRealImageChanges)
{
    Tray t;
    auto image = std::make_shared<Image>(60, 44, 2);
    t.item().setImage(image);
    t.item().setImage(image);
    t.item().setToolTip("Sorelle · Work 12:34");
    // The same image object was set twice, and the second call must not reach the tray.
    EXPECT_EQ(t.peer().imageUpdates(), 1);
    EXPECT_EQ(t.item().toolTip(), "Sorelle · Work 12:34");
    EXPECT_DOUBLE_EQ(t.item().scale(), 2);
    int changes = 0;
    auto s = t.item().appearanceChanged.subscribe([&] { ++changes; });
    t.peer().setDarkAppearance(true);
    t.peer().setDarkAppearance(true);
    t.peer().setScale(3);
    EXPECT_TRUE(t.item().isDarkAppearance());
    EXPECT_DOUBLE_EQ(t.item().scale(), 3);
    // Two changes from three calls: dark is set twice but changes once, and the scale goes from 2
    // to 3.
    EXPECT_EQ(changes, 2);
}

TEST(StatusItem, ALeftClickOpensThePopupNearThePointerFilledOnOpening)
{
    Tray t;
    t.peer().click({1500, 20});
    ASSERT_TRUE(t.item().isMenuOpen());
    EXPECT_EQ(t.opened, 1);
    Window* w = t.popup();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    // The tile row alone is 344 wide, so a popup starting at the pointer's x of 1500 would end at
    // 1844 or beyond; it has to be moved left to stay within 1600.
    EXPECT_LE(w->frame().x + w->frame().width, 1600);
    EXPECT_NEAR(w->frame().y, 24, 1);
    EXPECT_TRUE(w->host().find(ViewQuery::byText("TILE ROW")));
    EXPECT_TRUE(w->host().find(ViewQuery::byText("Ctrl+,")));
    EXPECT_FALSE(w->host().find(ViewQuery::byText("Pause"))) << "submenus open in place on a click";
    t.clickRow("All actions");
    // Choosing a row with a submenu leaves the popup open, unlike choosing an action; the
    // submenu's rows then appear in the same window.
    ASSERT_TRUE(t.popup());
    EXPECT_TRUE(t.popup()->host().find(ViewQuery::byText("Pause")));
    t.clickRow("Pause");
    EXPECT_FALSE(t.item().isMenuOpen());
    EXPECT_EQ(t.closed, 1);
    EXPECT_EQ(t.log, std::vector<std::string>{"pause"});
    EXPECT_FALSE(t.app->registry().byIdentifier("status-menu"));
}

TEST(StatusItem, KeysChooseRowsHiddenOnesToo_EscCloses_DisabledRowsDoNothing)
{
    Tray t;
    t.peer().click();
    // Nothing on screen shows the hidden row, yet its key works, and it wins over the closed
    // submenu's action with the same key.
    EXPECT_TRUE(t.key(ctrl(Key::enter)));
    EXPECT_EQ(t.log, std::vector<std::string>{"hidden start"});
    EXPECT_FALSE(t.item().isMenuOpen());
    t.peer().click();
    t.clickRow("Gift");
    EXPECT_TRUE(t.item().isMenuOpen()) << "a disabled row neither runs nor closes";
    // Choosing by key closes the popup, which the next tray click depends on: on an open popup
    // that click would close it instead.
    EXPECT_TRUE(t.key(ctrl(Key::character, ",")));
    t.peer().click();
    EXPECT_TRUE(t.key(ctrl(Key::character, "q")));
    t.peer().click();
    EXPECT_TRUE(t.key(KeyEvent(Key::escape)));
    EXPECT_FALSE(t.item().isMenuOpen());
    EXPECT_EQ(t.log, (std::vector<std::string>{"hidden start", "settings", "quit"}));
    // Four openings: before Ctrl+Enter, before the disabled row (the same popup then takes
    // Ctrl+,), before Ctrl+Q and before Esc.
    EXPECT_EQ(t.opened, 4);
    EXPECT_EQ(t.closed, 4);
}

TEST(StatusItem, AClickOutsideClosesAndASecondTrayClickToggles)
{
    Tray t;
    t.peer().click();
    // A click elsewhere reaches the popup as the loss of key status, so the window is first made
    // key and then loses it.
    t.popup()->peerKeyChanged(true);
    t.popup()->peerKeyChanged(false);
    t.backend->advance(0.01);
    EXPECT_FALSE(t.item().isMenuOpen());
    t.peer().click();
    t.peer().click();
    EXPECT_FALSE(t.item().isMenuOpen());
    // One close from the lost key status, one from the second tray click; neither runs an action.
    EXPECT_EQ(t.closed, 2);
    EXPECT_TRUE(t.log.empty());
}

TEST(StatusItem, TheNativeMenuRebuildsOnlyWhenWhatItShowsChanges)
{
    Tray t;
    // Two separate menu objects with equal contents: one build in total means that the contents
    // are compared, not the pointers.
    t.item().setMenu(t.makeMenu());
    t.item().setMenu(t.makeMenu());
    EXPECT_EQ(t.peer().nativeMenuBuilds(), 1);
    EXPECT_NE(t.peer().nativeMenu().find("# Working"), std::string::npos);
    EXPECT_NE(t.peer().nativeMenu().find("Settings… <Ctrl+,>"), std::string::npos);
    auto changed = t.makeMenu();
    // Index 1 is the "Working" header, so a changed title alone is enough for a rebuild.
    changed->items()[1].title = "Resting";
    t.item().setMenu(changed);
    EXPECT_EQ(t.peer().nativeMenuBuilds(), 2);
}
