// Shows one window through the real Qt backend, for the test that reads its
// views over AT-SPI: a button "详情" that shows a second button "再来一轮"
// below it when pressed, and a slider "音量" from 0 to 100 in steps of 5,
// at 40. Prints "ready" once the window shows. Ends after the number of
// seconds given as its argument (default 20).
#include "kit/desktop/Application.hpp"
#include "kit/desktop/qt/QtDesktop.hpp"
#include "kit/ui/Button.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Stack.hpp"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    auto backend = kit::makeQtDesktopBackend(argc, argv);
    kit::Application app(std::move(backend));
    bool details = false;
    double volume = 40;
    kit::Window* window = nullptr;
    kit::WindowDescriptor d;
    d.identifier = "probe";
    d.title = "辅助探针";
    d.contentSize = kit::Size{320, 200};
    window = &app.makeWindow(d, [&] {
        kit::Binding<double> volumeBinding{[&] { return volume; },
                                           [&](double v) {
                                               volume = v;
                                               window->host().invalidate();
                                           }};
        return kit::VStack(
            {kit::Button("详情", [&] { details = !details; }),
             kit::Slider(volumeBinding, {0, 100, 5, {}}).frame(200, std::nullopt).accessibilityLabel("音量"),
             details ? kit::Button("再来一轮", [] {}) : kit::View(kit::EmptyView())});
    });
    window->show();
    const double lifetime = argc > 1 ? std::atof(argv[1]) : 20.0;
    app.schedule(lifetime > 0 ? lifetime : 20.0, false, [&app] { app.quit(0); });
    std::printf("ready\n");
    std::fflush(stdout);
    return app.run();
}
