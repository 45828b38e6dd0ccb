// Shows one window through the real Qt backend, for the test that types into
// it through a real input method: two text fields, "任务" and "意图", one
// above the other, neither focused at first (Tab gives the keys to the first,
// then to the second). Prints "ready" once the window shows, then a line
// "任务=TEXT" or "意图=TEXT" each time a field's text changes. Ends after the
// number of seconds given as its argument (default 20). Each field is named by
// its label and prompts with a placeholder of its own, as the program's are.
#include "kit/desktop/Application.hpp"
#include "kit/desktop/qt/QtDesktop.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/TextField.hpp"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

int main(int argc, char** argv)
{
    auto backend = kit::makeQtDesktopBackend(argc, argv);
    kit::Application app(std::move(backend));
    std::map<std::string, std::string> texts;
    kit::WindowDescriptor d;
    d.identifier = "probe";
    d.title = "输入探针";
    d.contentSize = kit::Size{320, 160};
    const auto field = [&texts](const std::string& name) {
        kit::Binding<std::string> text{[&texts, name] { return texts[name]; },
                                       [&texts, name](const std::string& v) {
                                           texts[name] = v;
                                           std::printf("%s=%s\n", name.c_str(), v.c_str());
                                           std::fflush(stdout);
                                       }};
        return kit::TextField("例如：" + name + "的第一步", text)
            .frame(240, std::nullopt)
            .accessibilityLabel(name);
    };
    kit::Window& window = app.makeWindow(d, [&] { return kit::VStack({field("任务"), field("意图")}, 16); });
    window.show();
    const double lifetime = argc > 1 ? std::atof(argv[1]) : 20.0;
    app.schedule(lifetime > 0 ? lifetime : 20.0, false, [&app] { app.quit(0); });
    std::printf("ready\n");
    std::fflush(stdout);
    return app.run();
}
