// Shows one window titled "loss-probe" through the real Qt backend, for the test of a window destroyed by
// another client. With "refuse" its close handler keeps the window (as a saved quit does); with "hide" it
// lets the window hide and shows it again a second later (as the tray's planet does). Prints "ready" once
// the window shows, "close asked" when a close reaches it and "shown again" after the later show. Ends
// after 30 seconds.
#include "kit/desktop/Application.hpp"
#include "kit/desktop/qt/QtDesktop.hpp"
#include "kit/ui/Text.hpp"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    const bool refuse = argc > 1 && std::string(argv[1]) == "refuse";
    auto backend = kit::makeQtDesktopBackend(argc, argv);
    kit::Application app(std::move(backend));
    kit::WindowDescriptor d;
    d.identifier = "probe";
    d.title = "loss-probe";
    d.contentSize = kit::Size{320, 200};
    kit::Window* window = &app.makeWindow(d, [] { return kit::Text("probe"); });
    window->setCloseRequestHandler([&app, window, refuse] {
        std::printf("close asked\n");
        std::fflush(stdout);
        if (!refuse) {
            app.schedule(1, false, [window] {
                window->show();
                std::printf("shown again\n");
                std::fflush(stdout);
            });
        }
        return !refuse;
    });
    window->show();
    app.schedule(30, false, [&app] { app.quit(0); });
    std::printf("ready\n");
    std::fflush(stdout);
    return app.run();
}
