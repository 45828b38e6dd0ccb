// Puts a status item in the tray through the real Qt backend, for the tray
// test on a private bus under Xvfb: a 30 × 22 point image at the screens'
// scale, a tooltip and a menu with a header, a view row, a submenu and keys.
// Prints "ready" once the item is set up and "appearance dark" or
// "appearance light" whenever the desktop's colour scheme is known or changes.
// Ends after the number of seconds given as its argument (default 30).
#include "kit/desktop/Application.hpp"
#include "kit/desktop/qt/QtDesktop.hpp"
#include "kit/ui/Text.hpp"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    auto backend = kit::makeQtDesktopBackend(argc, argv);
    kit::Application app(std::move(backend));
    app.backend().setQuitsWhenLastWindowCloses(false);
    kit::StatusItem& item = app.statusItem();
    auto appearance = item.appearanceChanged.subscribe([&item] {
        std::printf("appearance %s\n", item.isDarkAppearance() ? "dark" : "light");
        std::fflush(stdout);
    });
    const double scale = item.scale();
    auto image = std::make_shared<kit::Image>(int(30 * scale), int(22 * scale), scale);
    for (int i = 0; i < image->pixelWidth() * image->pixelHeight(); ++i)
        image->data()[i] = 0xFF2060C0u;
    item.setImage(image);
    item.setToolTip("Sorelle · 工作 12:34");
    item.setAccessibilityText("Sorelle · 工作 12:34");
    auto menu = std::make_shared<kit::MenuModel>();
    menu->add({.title = "此刻的星球",
               .enabled = false,
               .view = kit::MenuModel::ItemView{[] { return kit::Text("planet"); }, {344, 120}}});
    menu->addHeader("工作中");
    auto all = std::make_shared<kit::MenuModel>();
    all->addAction("暂停这一轮", "", [] {});
    menu->add({.title = "全部操作", .submenu = all});
    menu->add({.title = "开始一轮…", .key = "\r", .hidden = true, .perform = [] {}});
    menu->addSeparator();
    menu->addAction("设置…", ",", [] {});
    menu->addAction("退出Sorelle", "q", [&app] { app.quit(0); });
    item.setMenu(menu);
    const double lifetime = argc > 1 ? std::atof(argv[1]) : 30.0;
    app.schedule(lifetime > 0 ? lifetime : 30.0, false, [&app] { app.quit(0); });
    std::printf("ready\n");
    std::fflush(stdout);
    return app.run();
}
