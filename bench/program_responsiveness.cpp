// The real program on a private X server while the ocean animates at a 1360 × 860 window, read from the
// outside through its responsiveness log: the first world picture after the window shows, the main
// loop's lateness (a 5 ms timer; from the start on, while it animates, and after the window is resized),
// a shortcut's key to the painted change (the interface hidden and shown again), resident memory after
// 30 s of ocean, and SIGTERM to the process's end with the save. Then, in
// a second run without the probe, the main thread's wake-ups and the process's CPU while the window is
// minimised, once the start's own work has settled. And in a third run, with the desktop's accessibility
// bus, how long each question of an assistive tool (pyatspi) takes to be answered while the ocean
// animates. Skipped where Xvfb or XTEST (or, for the third, the accessibility bus or pyatspi) is missing.
// The kit's headers come before the bus helper's Qt header, whose keyword macros would rewrite them.
#include "helpers/XvfbProgram.hpp"

#include "helpers/AssistiveSession.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace {

using sorelle_test::eventually;
using sorelle_test::ProgramOnX;
using sorelle_test::XSide;

constexpr std::chrono::seconds slow{120};
constexpr std::uint8_t control = 37, shift = 50, keyH = 43;

double uptimeNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Every value of `field` in the log's lines that contain `marker`, in order.
std::vector<double> values(const std::string& log, const std::string& marker, const std::string& field)
{
    std::vector<double> found;
    const std::regex pattern(field + "([0-9.]+)");
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (line.find(marker) != std::string::npos && std::regex_search(line, match, pattern)) {
            found.push_back(std::stod(match[1].str()));
        }
    }
    return found;
}

// A line of /proc/<pid>/<file> starting with `key`, its first number.
double procField(int pid, const std::string& file, const std::string& key)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key, 0) == 0) {
            return std::stod(line.substr(key.size()));
        }
    }
    return -1;
}

// The figures of a /proc stat file after the process's name, the state (the file's third field) first. The
// name, in parentheses, may hold spaces, so they are counted from its closing one; it goes to `name` where
// asked. Empty where the file cannot be read.
std::vector<std::string> statFields(const std::filesystem::path& file, std::string* name = nullptr)
{
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const auto open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 2 > text.size()) {
        return {};
    }
    if (name != nullptr) {
        *name = text.substr(open + 1, close - open - 1);
    }
    std::istringstream fields(text.substr(close + 2));
    return {std::istream_iterator<std::string>(fields), {}};
}

// User and system CPU seconds in a stat file's figures (as `statFields` gives them).
double cpuSeconds(const std::vector<std::string>& fields)
{
    return (std::stod(fields.at(11)) + std::stod(fields.at(12))) / double(sysconf(_SC_CLK_TCK));
}

// User and system CPU seconds of the whole process, or of one of its threads when `task` is given.
double processCpu(int pid, std::optional<int> task = std::nullopt)
{
    return cpuSeconds(statFields("/proc/" + std::to_string(pid) +
                                 (task ? "/task/" + std::to_string(*task) : "") + "/stat"));
}

// CPU seconds of each thread by its name, summed over threads of one name.
std::map<std::string, double> threadCpu(int pid)
{
    std::map<std::string, double> spent;
    const auto tasks = std::filesystem::path("/proc") / std::to_string(pid) / "task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::string name;
        const std::vector<std::string> fields = statFields(task.path() / "stat", &name);
        if (fields.size() > 12) {
            spent[name] += cpuSeconds(fields);
        }
    }
    return spent;
}

// The threads that spent more than 0.1 s between two readings, as "name=seconds".
std::string busiestThreads(const std::map<std::string, double>& before,
                           const std::map<std::string, double>& after)
{
    std::string out;
    for (const auto& [name, seconds] : after) {
        const auto earlier = before.find(name);
        const double spent = seconds - (earlier == before.end() ? 0.0 : earlier->second);
        if (spent > 0.1) {
            char text[96];
            std::snprintf(text, sizeof text, "%s%s=%.2f", out.empty() ? "" : " ", name.c_str(), spent);
            out += text;
        }
    }
    return out;
}

double median(std::vector<double> v)
{
    if (v.empty()) {
        return -1;
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Pages the process has faulted in without reading them from a file so far, -1 where it cannot be read.
double minorFaults(int pid)
{
    const std::vector<std::string> fields = statFields("/proc/" + std::to_string(pid) + "/stat");
    return fields.size() > 7 ? std::stod(fields[7]) : -1;
}

// Asks the server to give a top-level window a new size, on a connection of its own.
void resize(const std::string& display, xcb_window_t window, std::uint32_t width, std::uint32_t height)
{
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    const std::uint32_t size[] = {width, height};
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_flush(c);
    xcb_disconnect(c);
}

// The view's heartbeat counters (frames drawn, attempts dropped, driver ticks held back while the renderer's
// frames were all in flight) per second between the first and the last heartbeat of `log`.
std::map<std::string, double> framesPerSecond(const std::string& log)
{
    std::map<std::string, double> rates;
    const std::vector<double> clock = values(log, "heartbeat", " clock=");
    for (const char* field : {"framesDrawn", "framesDropped", "framesHeld"}) {
        const std::vector<double> counts = values(log, "heartbeat", std::string(" ") + field + "=");
        if (clock.size() >= 2 && counts.size() == clock.size() && clock.back() > clock.front()) {
            rates[field] = (counts.back() - counts.front()) / (clock.back() - clock.front());
        } else {
            rates[field] = -1;
        }
    }
    return rates;
}

// The least and the most frames drawn a second between one heartbeat and the next in `log`, so a slow
// run tells a steady slow rate (every second alike) from stalls (a few seconds with next to nothing).
std::pair<double, double> drawnRateSpread(const std::string& log)
{
    const std::vector<double> clock = values(log, "heartbeat", " clock=");
    const std::vector<double> drawn = values(log, "heartbeat", " framesDrawn=");
    double least = -1, most = -1;
    for (std::size_t i = 1; i < clock.size() && i < drawn.size(); ++i) {
        if (clock[i] <= clock[i - 1]) {
            continue;
        }
        const double rate = (drawn[i] - drawn[i - 1]) / (clock[i] - clock[i - 1]);
        least = least < 0 ? rate : std::min(least, rate);
        most = std::max(most, rate);
    }
    return {least, most};
}

// The longest of the reports' "longest late" figures, -1 with none.
double longestLate(const std::string& log)
{
    const std::vector<double> longest = values(log, "main loop over", "longest late ");
    return longest.empty() ? -1 : *std::max_element(longest.begin(), longest.end());
}

// The program's own log, kept in the build folder for a person to read what the figures came from.
void keepLog(const ProgramOnX& program, const std::string& name)
{
    const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "program-responsiveness";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name) << program.log();
}

// The program's main window once it shows, given the keyboard as the window a person picks.
std::optional<xcb_window_t> shownWindow(XSide& x, const ProgramOnX& program)
{
    std::optional<xcb_window_t> window;
    if (eventually([&] { return (window = x.mainWindow(program.child->pid())).has_value(); }, slow)) {
        x.focus(*window);
    }
    return window;
}

struct Server {
    sorelle_test::PrivateXServer server;
    std::optional<XSide> x;
    std::string skipped;
    Server()
    {
        if (server.display().empty()) {
            skipped = "Xvfb is not installed";
            return;
        }
        x.emplace(server.display());
        if (!x->ok() || !x->hasFakeInput()) {
            skipped = "the X server fakes no input (XTEST)";
        }
    }
    // Whether the benchmark cannot run here; says why to `state` when so.
    bool skips(benchmark::State& state) const
    {
        if (!skipped.empty()) {
            state.SkipWithError(skipped.c_str());
        }
        return !skipped.empty();
    }
};

// The program as every run here starts it: in Chinese, in one frame, its frame telemetry in `scratch`, and
// `variables` besides.
ProgramOnX startProgram(const Server& on, const testing_support::TemporaryFolder& scratch,
                        std::vector<std::string> variables = {})
{
    variables.push_back("VELMORA_FRAME_TELEMETRY_PATH=" + (scratch / "telemetry.json").string());
    return ProgramOnX(on.server.display(), "zh_CN", kit::Rect{20, 20, 1360, 860}, std::move(variables));
}

void BM_ProgramAnswersWhileTheOceanAnimates(benchmark::State& state)
{
    Server on;
    if (on.skips(state)) {
        return;
    }
    XSide& x = *on.x;
    for (auto _ : state) {
        testing_support::TemporaryFolder scratch;
        ProgramOnX program = startProgram(on, scratch, {"VELMORA_RESPONSIVENESS_LOG=1"});
        const std::optional<xcb_window_t> window = shownWindow(x, program);
        if (!window) {
            state.SkipWithError("the window never showed");
            return;
        }
        const double shownAt = uptimeNow();
        std::vector<double> first;
        eventually([&] { return !(first = values(program.log(), "first world picture", "at=")).empty(); },
                   slow);
        state.counters["first_picture_s"] = first.empty() ? -1 : first.front() - shownAt;

        // A shortcut toggles the interface; its latency is from the key's sending to the end of the
        // first paint that began after it arrived. Ten toggles, the interface shown again at the end.
        std::vector<double> keyToPaint;
        for (int toggle = 0; toggle < 10; ++toggle) {
            const std::size_t before = program.log().size();
            const double sent = uptimeNow();
            x.chord({control, shift, keyH});
            std::vector<double> painted;
            eventually(
                [&] {
                    const std::string log = program.log();
                    painted = values(log.substr(std::min(before, log.size())), "painted at=", "at=");
                    return !painted.empty();
                },
                std::chrono::seconds(30));
            if (!painted.empty()) {
                keyToPaint.push_back(painted.front() - sent);
            }
        }
        state.counters["key_to_paint_median_ms"] = median(keyToPaint) * 1000;
        state.counters["key_to_paint_longest_ms"] =
            keyToPaint.empty() ? -1 : *std::max_element(keyToPaint.begin(), keyToPaint.end()) * 1000;
        state.counters["key_to_paint_count"] = double(keyToPaint.size());

        // Three of the probe's ten-second reports of the main loop while the ocean animates. The first
        // report after this point also covers time before it, perhaps the start's own work (counted in
        // the figure from the start below), so it is left out.
        const std::size_t mark = program.log().size();
        const double faultsAtMark = minorFaults(program.child->pid());
        const double markedAt = uptimeNow();
        std::vector<double> longest, p99;
        eventually(
            [&] {
                const std::string log = program.log().substr(mark);
                longest = values(log, "main loop over", "longest late ");
                p99 = values(log, "main loop over", "p99 ");
                return longest.size() >= 4;
            },
            std::chrono::seconds(70));
        if (!longest.empty()) {
            longest.erase(longest.begin());
            p99.erase(p99.begin());
        }
        state.counters["main_loop_longest_ms"] =
            longest.empty() ? -1 : *std::max_element(longest.begin(), longest.end());
        state.counters["main_loop_p99_ms"] = p99.empty() ? -1 : *std::max_element(p99.begin(), p99.end());
        // Frames that reached the GPU over the same reports, apart from attempts that drew nothing and
        // driver ticks that asked nothing because two frames were still being drawn.
        const auto rates = framesPerSecond(program.log().substr(mark));
        state.counters["drawn_fps"] = rates.at("framesDrawn");
        state.counters["dropped_per_s"] = rates.at("framesDropped");
        state.counters["held_ticks_per_s"] = rates.at("framesHeld");
        // Pages the process faulted in a second meanwhile: a frame whose freed memory went back to the
        // system faults it all in again, and the frame rate halves while that goes on.
        state.counters["page_faults_per_s"] =
            (minorFaults(program.child->pid()) - faultsAtMark) / (uptimeNow() - markedAt);
        const auto [leastRate, mostRate] = drawnRateSpread(program.log().substr(mark));
        state.counters["drawn_fps_least_second"] = leastRate;
        state.counters["drawn_fps_most_second"] = mostRate;
        // The fraction of the window's pixels the view drew at meanwhile: a rate is only comparable
        // with another at the same scale.
        const std::vector<double> scales = values(program.log().substr(mark), "heartbeat", " drawnScale=");
        state.counters["drawn_scale_least"] =
            scales.empty() ? -1 : *std::min_element(scales.begin(), scales.end());
        state.counters["drawn_scale_most"] =
            scales.empty() ? -1 : *std::max_element(scales.begin(), scales.end());
        state.counters["resident_mb"] = procField(program.child->pid(), "status", "VmRSS:") / 1024.0;
        // Every report since the program started: the start's own work counts too.
        state.counters["main_loop_longest_from_start_ms"] = longestLate(program.log());

        // A smaller window: the world's targets are made again at the new size. Two reports after it.
        const std::size_t resized = program.log().size();
        resize(on.server.display(), *window, 1100, 700);
        std::vector<double> afterResize;
        eventually(
            [&] {
                afterResize = values(program.log().substr(resized), "main loop over", "longest late ");
                return afterResize.size() >= 2;
            },
            std::chrono::seconds(40));
        state.counters["main_loop_longest_after_resize_ms"] = longestLate(program.log().substr(resized));

        const double asked = uptimeNow();
        program.child->terminate(SIGTERM);
        state.counters["sigterm_to_exit_s"] = uptimeNow() - asked;
        keepLog(program, "animating.log");
    }
}
BENCHMARK(BM_ProgramAnswersWhileTheOceanAnimates)->Iterations(1)->Unit(benchmark::kSecond);

// The questions a screen reader asks (a window's children, a button's name and actions, the walk of the
// whole tree), each asked of the program itself, in rounds while the ocean animates; the median and the
// longest answer of each kind, and the frames the world drew meanwhile.
void BM_AssistiveToolsAnswerWhileTheOceanAnimates(benchmark::State& state)
{
    Server on;
    if (on.skips(state)) {
        return;
    }
    sorelle_test::AssistiveSession assistive(on.server.display());
    if (!assistive.missing().empty()) {
        state.SkipWithError(assistive.missing().c_str());
        return;
    }
    XSide& x = *on.x;
    for (auto _ : state) {
        testing_support::TemporaryFolder scratch;
        ProgramOnX program = startProgram(on, scratch, assistive.programEnvironment());
        if (!shownWindow(x, program)) {
            state.SkipWithError("the window never showed");
            return;
        }
        const auto framesDrawn = [&] {
            const auto drawn = values(program.log(), "heartbeat", "framesDrawn=");
            return drawn.empty() ? 0.0 : drawn.back();
        };
        eventually([&] { return framesDrawn() >= 1; }, slow);
        const double framesBefore = framesDrawn();
        const double askedAt = uptimeNow();
        const sorelle_test::Ran ran = assistive.script(program.child->pid(), {"answers=此刻 · 无需匆忙"});
        const double asking = uptimeNow() - askedAt;
        // The heartbeat comes once a second: the frames counted are those of whole seconds of asking, and
        // only frames that went to the GPU count.
        state.counters["frames_per_s_while_asked"] = (framesDrawn() - framesBefore) / std::max(asking, 1.0);
        if (!ran.succeeded()) {
            keepLog(program, "assistive.log");
            state.SkipWithError(("the script failed: " + ran.output).c_str());
            return;
        }
        for (const char* kind : {"children", "name", "actions", "tree-call", "walk"}) {
            const std::string marker = std::string("answers ") + kind + " ";
            const auto medians = values(ran.output, marker, "median="),
                       longest = values(ran.output, marker, "longest=");
            state.counters[std::string(kind) + "_median_ms"] = medians.empty() ? -1 : medians.front();
            state.counters[std::string(kind) + "_longest_ms"] = longest.empty() ? -1 : longest.front();
        }
        program.child->terminate(SIGTERM);
        keepLog(program, "assistive.log");
        std::ofstream(std::filesystem::path(SORELLE_TEST_OUTPUT) / "program-responsiveness" /
                      "assistive-answers.txt")
            << ran.output;
    }
}
BENCHMARK(BM_AssistiveToolsAnswerWhileTheOceanAnimates)->Iterations(1)->Unit(benchmark::kSecond);

// Kilobytes of the process's mappings, resident, by kind: anonymous mappings of 60 MB or more (allocator
// arenas), other anonymous ones, the heap, and file mappings; the largest single mapping too.
std::map<std::string, double> residentByKind(int pid)
{
    std::map<std::string, double> kinds{
        {"arenas", 0}, {"anonymous", 0}, {"heap", 0}, {"files", 0}, {"largest", 0}};
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
    std::string kind;
    double size = 0;
    const std::regex header("^[0-9a-f]+-[0-9a-f]+ \\S+ \\S+ \\S+ \\S+\\s*(.*)$");
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        if (std::regex_match(line, match, header)) {
            const std::string name = match[1].str();
            kind = name == "[heap]" ? "heap" : name.empty() ? "anonymous" : name[0] == '/' ? "files" : "";
            size = 0;
        } else if (line.rfind("Size:", 0) == 0) {
            size = std::stod(line.substr(5));
        } else if (line.rfind("Rss:", 0) == 0 && !kind.empty()) {
            const double rss = std::stod(line.substr(4));
            kinds[kind == "anonymous" && size >= 60 * 1024 ? "arenas" : kind] += rss;
            kinds["largest"] = std::max(kinds["largest"], rss);
        }
    }
    return kinds;
}

// Resident memory while the ocean animates at a 1360 × 860 window: after one and after three minutes, the
// least, middle and most of the last minute, and what holds it at the end.
void BM_ResidentAfterThreeMinutesOfOcean(benchmark::State& state)
{
    Server on;
    if (on.skips(state)) {
        return;
    }
    XSide& x = *on.x;
    for (auto _ : state) {
        testing_support::TemporaryFolder scratch;
        ProgramOnX program = startProgram(on, scratch);
        if (!shownWindow(x, program)) {
            state.SkipWithError("the window never showed");
            return;
        }
        const int pid = program.child->pid();
        std::this_thread::sleep_for(std::chrono::seconds(60));
        state.counters["resident_60s_mb"] = procField(pid, "status", "VmRSS:") / 1024.0;
        // The last minute read once a second: a software rasteriser's frame takes and gives back tens of
        // megabytes, so one reading alone says little once the allocator hands memory back between frames.
        std::this_thread::sleep_for(std::chrono::seconds(60));
        std::vector<double> lastMinute;
        for (int second = 0; second < 60; ++second) {
            lastMinute.push_back(procField(pid, "status", "VmRSS:") / 1024.0);
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        state.counters["resident_180s_mb"] = procField(pid, "status", "VmRSS:") / 1024.0;
        state.counters["resident_last_minute_min_mb"] =
            *std::min_element(lastMinute.begin(), lastMinute.end());
        state.counters["resident_last_minute_median_mb"] = median(lastMinute);
        state.counters["resident_last_minute_max_mb"] =
            *std::max_element(lastMinute.begin(), lastMinute.end());
        for (const auto& [kind, kilobytes] : residentByKind(pid)) {
            state.counters[kind + "_mb"] = kilobytes / 1024.0;
        }
        program.child->terminate(SIGTERM);
        keepLog(program, "resident.log");
    }
}
BENCHMARK(BM_ResidentAfterThreeMinutesOfOcean)->Iterations(1)->Unit(benchmark::kSecond);

void BM_MinimisedProgramTwentySeconds(benchmark::State& state)
{
    Server on;
    if (on.skips(state)) {
        return;
    }
    XSide& x = *on.x;
    for (auto _ : state) {
        testing_support::TemporaryFolder scratch;
        ProgramOnX program = startProgram(on, scratch);
        const std::optional<xcb_window_t> window = shownWindow(x, program);
        if (!window) {
            state.SkipWithError("the window never showed");
            return;
        }
        // Drawn once, then minimised; the view says when it has gone inactive.
        eventually(
            [&] {
                const auto drawn = values(program.log(), "heartbeat", "framesDrawn=");
                return !drawn.empty() && drawn.back() >= 1;
            },
            slow);
        const std::size_t shown = program.log().size();
        x.iconify(*window);
        eventually([&] { return program.log().find(" active=false", shown) != std::string::npos; }, slow);
        // The start's own work (the record, the world's content, the first pictures) goes on for a while
        // whatever the window does: the figure is the settled hidden program.
        std::this_thread::sleep_for(std::chrono::seconds(30));
        const int pid = program.child->pid();
        const std::string mainTask = "task/" + std::to_string(pid) + "/status";
        const double switchesBefore = procField(pid, mainTask, "voluntary_ctxt_switches:");
        const double cpuBefore = processCpu(pid);
        const double mainBefore = processCpu(pid, pid);
        const auto threadsBefore = threadCpu(pid);
        std::this_thread::sleep_for(std::chrono::seconds(20));
        state.counters["main_thread_wakeups_per_s"] =
            (procField(pid, mainTask, "voluntary_ctxt_switches:") - switchesBefore) / 20.0;
        state.counters["cpu_s_per_20s"] = processCpu(pid) - cpuBefore;
        // The main thread's own share: the label's "sorelle" also sums every thread left unnamed.
        state.counters["main_thread_cpu_s_per_20s"] = processCpu(pid, pid) - mainBefore;
        state.SetLabel(busiestThreads(threadsBefore, threadCpu(pid)));
        program.child->terminate(SIGTERM);
        keepLog(program, "minimised.log");
    }
}
BENCHMARK(BM_MinimisedProgramTwentySeconds)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
