// Shows one window through the real Qt backend, for the test that reads its
// views over AT-SPI: a menu bar with the menu "文件" holding "导出…"; a button
// "详情" that shows a second button "再来一轮" below it when pressed, which asks
// to be announced as "又多了一轮" as it comes; the line "海上的一句话" with the
// named action "收起这句话", which takes it away ("收起这句话 taken"); a slider
// "音量" from 0 to 100 in steps of 5, at 40; and a short scroll view of rows,
// the full-width switch "发光" at its top and the switch "提示音" at its end,
// far below what it shows, with the button "导出" lying over the scroll view's
// foot. Prints "ready" once the window shows, then a line for each switch
// turned ("发光 on") and each press of "导出" ("导出 pressed"). Ends after the
// number of seconds given as its first argument (default 20). With a folder as
// its second, it keeps the switches there ("switches.txt"), as preferences are
// kept, rewritten on every turn.
#include "kit/desktop/Application.hpp"
#include "kit/desktop/MainMenu.hpp"
#include "kit/desktop/qt/QtDesktop.hpp"
#include "kit/desktop/qt/QtMainMenu.hpp"
#include "kit/ui/Button.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace {

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    auto backend = kit::makeQtDesktopBackend(argc, argv);
    kit::Application app(std::move(backend));
    bool details = false;
    bool line = true;
    double volume = 40;
    std::map<std::string, bool> switches{{"发光", false}, {"提示音", false}};
    const std::string keptIn = argc > 2 ? argv[2] : "";
    kit::Window* window = nullptr;
    kit::WindowDescriptor d;
    d.identifier = "probe";
    d.title = "辅助探针";
    d.contentSize = kit::Size{360, 300};
    const auto switchRow = [&](const std::string& name) {
        kit::Binding<bool> on{[&switches, name] { return switches[name]; },
                              [&switches, &window, &keptIn, name](bool v) {
                                  switches[name] = v;
                                  if (!keptIn.empty()) {
                                      std::ofstream kept(keptIn + "/switches.txt", std::ios::trunc);
                                      for (const auto& [which, on] : switches)
                                          kept << which << (on ? " on\n" : " off\n");
                                  }
                                  say(name + (v ? " on" : " off"));
                                  window->host().invalidate();
                              }};
        return kit::Toggle(name, on).frame(kit::FrameBounds{.maxWidth = 1e9});
    };
    window = &app.makeWindow(d, [&] {
        kit::Binding<double> volumeBinding{[&] { return volume; },
                                           [&](double v) {
                                               volume = v;
                                               window->host().invalidate();
                                           }};
        std::vector<kit::View> rows{switchRow("发光")};
        for (int i = 1; i <= 12; ++i)
            rows.push_back(kit::Text("第 " + std::to_string(i) + " 行"));
        rows.push_back(switchRow("提示音"));
        const kit::View footer = kit::Button("导出", [] { say("导出 pressed"); })
                                     .frame(kit::FrameBounds{.maxWidth = 1e9})
                                     .background(kit::Shape::rectangle(), kit::Color::black());
        const kit::View saying = line ? kit::Text("海上的一句话")
                                            .accessibilityElement(kit::AccessibilityChildren::ignore)
                                            .accessibilityLabel("海上的一句话")
                                            .accessibilityAction("收起这句话",
                                                                 [&] {
                                                                     line = false;
                                                                     say("收起这句话 taken");
                                                                     window->host().invalidate();
                                                                 })
                                      : kit::View(kit::EmptyView());
        return kit::VStack(
            {kit::Button("详情", [&] { details = !details; }), saying,
             kit::Slider(volumeBinding, {0, 100, 5, {}}).frame(200, std::nullopt).accessibilityLabel("音量"),
             details ? kit::Button("再来一轮", [] {}).accessibilityAnnouncement("又多了一轮")
                     : kit::View(kit::EmptyView()),
             kit::ScrollView(kit::VStack(kit::HAlign::leading, 8, rows))
                 .frame(std::nullopt, 110)
                 .overlay(footer, kit::Alignment::bottom())});
    });
    kit::MainMenu menu;
    auto file = kit::MainMenu::makeMenu("文件");
    menu.addItem(*file, {"导出…", "export:", "", nullptr, [] { say("导出 chosen"); }, true});
    menu.addItem(menu.root(), {"文件", "", "", file, nullptr, true});
    window->show();
    const auto bar = kit::showQtMainMenu(menu, window->number());
    const double lifetime = argc > 1 ? std::atof(argv[1]) : 20.0;
    app.schedule(lifetime > 0 ? lifetime : 20.0, false, [&app] { app.quit(0); });
    say("ready");
    return app.run();
}
