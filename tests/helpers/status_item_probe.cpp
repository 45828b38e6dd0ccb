// Puts a status item in the tray through the real Qt backend, for the tray
// test on a private bus under Xvfb: a square image drawn at each tray size
// (16 to 64 pixels), a tooltip and a menu with a header, a view row, a row of tiles, a
// submenu and keys. Prints "ready" once the item is set up and "appearance
// dark" or "appearance light" whenever the desktop's colour scheme is known or
// changes. A main window titled "Sorelle" shows beside the item; "main minimised 1" or "0" tells each
// change of its iconified state, and "回到海洋" brings it to the front. While the popup is open it lists,
// whenever they change, the rows and tiles a pointer can choose: "row X Y TITLE" in screen points for each,
// then "rows end" with the popup window's number. A choice prints "chose TITLE". Ends after the number of
// seconds given as its argument (default 30).
#include "kit/desktop/Application.hpp"
#include "kit/desktop/Window.hpp"
#include "kit/desktop/qt/QtDesktop.hpp"
#include "kit/ui/Button.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The popup's enabled buttons, at their centres on the screen.
std::string choosableRows(kit::Application& app, kit::StatusItem& item)
{
    const auto number = item.popupWindowNumber();
    kit::Window* window = number ? app.registry().byNumber(*number) : nullptr;
    if (window == nullptr)
        return {};
    window->host().update();
    std::string listing;
    for (const kit::ViewInfo& row : window->host().findAll(kit::ViewQuery::byRole(kit::Role::button))) {
        if (!row.enabled)
            continue;
        const kit::Point at = row.frame.center();
        listing += "row " + std::to_string(int(window->frame().x + at.x)) + " " +
                   std::to_string(int(window->frame().y + at.y)) + " " + row.label + "\n";
    }
    // The window's number tells a popup opened again apart from the one before.
    return listing + "rows end " + std::to_string(*number);
}

} // namespace

int main(int argc, char** argv)
{
    auto backend = kit::makeQtDesktopBackend(argc, argv);
    kit::Application app(std::move(backend));
    app.backend().setQuitsWhenLastWindowCloses(false);
    kit::StatusItem& item = app.statusItem();
    auto appearance = item.appearanceChanged.subscribe(
        [&item] { say(std::string("appearance ") + (item.isDarkAppearance() ? "dark" : "light")); });
    // The same square picture at each size a tray gives, as the program draws its planet mark.
    std::vector<std::shared_ptr<const kit::Image>> images;
    for (const int pixels : {16, 22, 24, 32, 48, 64}) {
        auto image = std::make_shared<kit::Image>(pixels, pixels, 1);
        for (int i = 0; i < pixels * pixels; ++i)
            image->data()[i] = 0xFF2060C0u;
        images.push_back(std::move(image));
    }
    item.setImages(std::move(images));
    item.setToolTip("Sorelle · 工作 12:34");
    item.setAccessibilityText("Sorelle · 工作 12:34");
    auto chose = [](std::string title) { return [title] { say("chose " + title); }; };
    // Tiles close the popup themselves and act after it is gone, as the program's own do.
    auto tile = [&item](std::string title) {
        return kit::Button(kit::Text(title).frame(80, 40), [&item, title] {
            item.closeMenu();
            say("chose " + title);
        });
    };
    auto menu = std::make_shared<kit::MenuModel>();
    menu->add({.title = "此刻的星球",
               .enabled = false,
               .view = kit::MenuModel::ItemView{[] { return kit::Text("planet"); }, {344, 120}}});
    menu->add({.title = "此刻的操作",
               .view = kit::MenuModel::ItemView{[tile] {
                                                    return kit::HStack({tile("开始"), tile("继续")});
                                                },
                                                {344, 48}}});
    menu->addHeader("工作中");
    auto all = std::make_shared<kit::MenuModel>();
    all->addAction("暂停这一轮", "", chose("暂停这一轮"));
    menu->add({.title = "全部操作", .submenu = all});
    menu->add({.title = "开始一轮…", .key = "\r", .hidden = true, .perform = chose("开始一轮…")});
    kit::WindowDescriptor main;
    main.title = "Sorelle";
    main.identifier = "main";
    main.contentSize = {320, 200};
    kit::Window& mainWindow = app.makeWindow(main, [] { return kit::Text("ocean"); });
    mainWindow.show();
    bool minimised = false;
    auto windows = app.windowsChanged.subscribe([&] {
        if (mainWindow.isMinimized() != minimised) {
            minimised = mainWindow.isMinimized();
            say(std::string("main minimised ") + (minimised ? "1" : "0"));
        }
    });
    menu->addAction("回到海洋", "", [&mainWindow] {
        mainWindow.orderFront();
        say("chose 回到海洋");
    });
    menu->addSeparator();
    menu->addAction("设置…", ",", chose("设置…"));
    menu->addAction("退出Sorelle", "q", [&app] {
        say("chose 退出Sorelle");
        app.quit(0);
    });
    item.setMenu(menu);
    // The listing is compared on the loop's turns, so a submenu opened in place lists its rows too.
    std::string listed;
    app.schedule(0.05, true, [&] {
        std::string now = choosableRows(app, item);
        if (now != listed && !now.empty())
            say(now);
        listed = std::move(now);
    });
    const double lifetime = argc > 1 ? std::atof(argv[1]) : 30.0;
    app.schedule(lifetime > 0 ? lifetime : 30.0, false, [&app] { app.quit(0); });
    say("ready");
    return app.run();
}
