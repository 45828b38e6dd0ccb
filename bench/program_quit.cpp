// The real program on a private X server, asked to quit while the ocean animates, each way a person or the
// session asks: SIGTERM, Ctrl+Q in the main window, and the window manager's close (no tray shows on the
// bare server, so a close is a saved quit). Each figure is from the request's sending to the process's end,
// the median and the longest of the runs; beside them the program's own account of its quit (the final
// save, the loop's end, the windows, then the bridge and the ocean side by side and the whole stop), from its
// log line "quit: ...", and the ocean's own account (the render thread, the GPU worker, the fence) from its
// line "ocean stopped: ...". Skipped where Xvfb or XTEST is missing.
#include "helpers/XvfbProgram.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

namespace {

using sorelle_test::eventually;
using sorelle_test::ProgramOnX;
using sorelle_test::XSide;

constexpr std::chrono::seconds slow{120};
constexpr std::uint8_t control = 37, keyQ = 24;
constexpr int runs = 5;

double uptimeNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The number after `field` in the log's last line that contains `marker`; -1 without one.
double lastValue(const std::string& log, const std::string& marker, const std::string& field)
{
    double found = -1;
    const std::regex pattern(field + "([0-9.]+)");
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (line.find(marker) != std::string::npos && std::regex_search(line, match, pattern)) {
            found = std::stod(match[1].str());
        }
    }
    return found;
}

struct Figures {
    std::vector<double> total;
    std::map<std::string, std::vector<double>> phases;
};

double median(std::vector<double> v)
{
    if (v.empty()) {
        return -1;
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The program's own log, kept in the build folder for a person to read what the figures came from.
void keepLog(const ProgramOnX& program, const std::string& name)
{
    const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "program-quit";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name) << program.log();
}

// One way of asking, on the program's main window.
using Ask = std::function<void(XSide&, xcb_window_t, int pid)>;

void measureQuit(benchmark::State& state, const std::string& way, const Ask& ask)
{
    sorelle_test::PrivateXServer server;
    if (server.display().empty()) {
        state.SkipWithError("Xvfb is not installed");
        return;
    }
    XSide x(server.display());
    if (!x.ok() || !x.hasFakeInput()) {
        state.SkipWithError("the X server fakes no input (XTEST)");
        return;
    }
    Figures figures;
    for (auto _ : state) {
        for (int run = 0; run < runs; ++run) {
            ProgramOnX program(server.display(), "zh_CN", kit::Rect{20, 20, 1360, 860},
                               {"VELMORA_RESPONSIVENESS_LOG=1"});
            std::optional<xcb_window_t> window;
            if (!eventually([&] { return (window = x.mainWindow(program.child->pid())).has_value(); },
                            slow)) {
                keepLog(program, way + ".log");
                state.SkipWithError("the window never showed");
                return;
            }
            x.focus(*window);
            // The ocean draws and animates for a while, as it does when a person quits.
            std::this_thread::sleep_for(std::chrono::seconds(6));
            const double asked = uptimeNow();
            ask(x, *window, program.child->pid());
            const int status = program.child->waitForEnd(slow);
            const double took = uptimeNow() - asked;
            keepLog(program, way + ".log");
            if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                state.SkipWithError("the program did not end well");
                return;
            }
            figures.total.push_back(took);
            const std::string log = program.log();
            for (const char* phase : {"save", "loop", "windows", "bridge", "ocean", "stop"}) {
                figures.phases[phase].push_back(lastValue(log, "quit:", std::string(phase) + " "));
            }
            for (const char* part : {"render thread", "GPU worker", "fence"}) {
                figures.phases[std::string("ocean ") + part].push_back(
                    lastValue(log, "ocean stopped:", std::string(part) + " "));
            }
        }
    }
    state.counters["quit_to_exit_median_s"] = median(figures.total);
    state.counters["quit_to_exit_longest_s"] = *std::max_element(figures.total.begin(), figures.total.end());
    for (const auto& [phase, values] : figures.phases) {
        std::string name = phase;
        std::replace(name.begin(), name.end(), ' ', '_');
        state.counters[name + "_median_ms"] = median(values);
    }
}

void BM_QuitBySigterm(benchmark::State& state)
{
    measureQuit(state, "sigterm", [](XSide&, xcb_window_t, int pid) { ::kill(pid, SIGTERM); });
}
BENCHMARK(BM_QuitBySigterm)->Iterations(1)->Unit(benchmark::kSecond);

void BM_QuitByControlQ(benchmark::State& state)
{
    measureQuit(state, "control-q", [](XSide& x, xcb_window_t, int) { x.chord({control, keyQ}); });
}
BENCHMARK(BM_QuitByControlQ)->Iterations(1)->Unit(benchmark::kSecond);

void BM_QuitByClosingTheWindowWithoutATray(benchmark::State& state)
{
    measureQuit(state, "close", [](XSide& x, xcb_window_t window, int) { x.askToClose(window); });
}
BENCHMARK(BM_QuitByClosingTheWindowWithoutATray)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
