// Resident memory of the real program through a day's surfaces, on a private X server with a 1600 × 1000
// screen and the ocean animating in a 1360 × 860 window: idle, then five loops of the collection with a
// species' 3D preview, the settings, the footprints, the tools panel and the lab, then a full-screen rest
// cover three times. The program plays the surfaces itself (its acceptance mode, through the commands a
// user's clicks use) and says when each has been set up; the bench reads the process's resident size twice
// a second from the outside. Reports the idle figure, the figure 30 s after each loop's last close (its
// heap at the most it held once the program had handed memory back), each cover's peak and the figure 30 s
// after each cover closed. SORELLE_BENCH_PROGRAM names another build of the program to measure (the one
// before a change). Skipped where Xvfb is missing.
#include "helpers/XvfbProgram.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using sorelle_test::contents;
using sorelle_test::eventually;

constexpr int idleSeconds = 120;
constexpr int loops = 5;
constexpr int covers = 3;
constexpr int coverSeconds = 15;
// Each figure after a close is read this long after it: the program hands freed memory back once it has
// been quiet for a while after the close, and once more after that, so a figure read sooner still holds
// what the close freed and says nothing of what stays.
constexpr int afterCloseSeconds = 30;

// The process's resident size, and the part of it that is its own memory (heap, stacks, GPU buffers of a
// software rasteriser) rather than pages of mapped files (code, fonts), which are shared and which the
// system takes back by itself when it needs them.
struct Resident {
    double megabytes = -1;
    double anonymous = -1;
};

// The figure of a `/proc` line "NAME:   1234 kB", in megabytes, when `line` is the field `name`'s.
std::optional<double> megabytesOf(const std::string& line, const std::string& name)
{
    if (line.rfind(name, 0) != 0) {
        return std::nullopt;
    }
    return std::stod(line.substr(name.size())) / 1024.0;
}

Resident residentOf(int pid)
{
    Resident resident;
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        resident.megabytes = megabytesOf(line, "VmRSS:").value_or(resident.megabytes);
        resident.anonymous = megabytesOf(line, "RssAnon:").value_or(resident.anonymous);
    }
    return resident;
}

// The allocator's main heap (one arena serves the whole program): how far it reaches and how much of that
// is resident. Once a surface has closed and the heap has been handed back, the software rasteriser's
// per-frame blocks fill the free space below the heap's highest block in use again, so the resident part
// climbs towards the extent for a while after each give-back.
struct Heap {
    double extent = -1;
    double resident = -1;
};

Heap heapOf(int pid)
{
    Heap heap;
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
    bool inHeap = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
            line.find(' ') < line.find(':')) {
            if (inHeap) {
                break;
            }
            inHeap = line.size() >= 6 && line.compare(line.size() - 6, 6, "[heap]") == 0;
        } else if (inHeap) {
            heap.extent = megabytesOf(line, "Size:").value_or(heap.extent);
            heap.resident = megabytesOf(line, "Rss:").value_or(heap.resident);
        }
    }
    return heap;
}

// The scenes of the day, in order: idle, the loops, then the covers (each from a round at work: the rest
// follows it), each cover held, then 30 s after it.
std::string dayScenes()
{
    std::ostringstream scenes;
    scenes << "idle,wait-" << idleSeconds << ",collection-sample";
    for (int loop = 0; loop < loops; ++loop) {
        scenes << ",collection,collection-preview,surfaces-closed,settings,footprints,tools,lab"
               << ",surfaces-closed,wait-" << afterCloseSeconds << ",loop-end-" << loop;
    }
    for (int cover = 0; cover < covers; ++cover) {
        scenes << ",working,rest-fullscreen,wait-" << coverSeconds << ",rest-fullscreen-end,wait-"
               << afterCloseSeconds;
    }
    return scenes.str();
}

std::vector<std::string> split(const std::string& list)
{
    std::vector<std::string> pieces;
    std::istringstream in(list);
    for (std::string piece; std::getline(in, piece, ',');) {
        pieces.push_back(piece);
    }
    return pieces;
}

// One reading: when (seconds from the start), how much, and how many scenes had been set up by then.
struct Reading {
    double at;
    double megabytes;
    double anonymous; // of `megabytes`
    Heap heap;
    std::size_t scenesDone;
    double drawnScale; // the last heartbeat's, -1 before the first
};

// Which of a reading's figures a counter reports.
enum class Figure { resident, anonymous, heap, heapExtent };

double figureOf(const Reading& r, Figure figure)
{
    switch (figure) {
    case Figure::resident:
        return r.megabytes;
    case Figure::anonymous:
        return r.anonymous;
    case Figure::heap:
        return r.heap.resident;
    case Figure::heapExtent:
        return r.heap.extent;
    }
    return -1;
}

// The drawn scale the last heartbeat in `log` reported: a software rasteriser's frames and targets grow
// with it, so a figure is comparable with another only at the same scale.
double lastDrawnScale(const std::string& log)
{
    const std::string field = " drawnScale=";
    const auto at = log.rfind(field);
    return at == std::string::npos ? -1 : std::atof(log.c_str() + at + field.size());
}

// When the program logged each give-back of the heap ("heap given back ..."), in seconds from `start`: a
// log line begins with its UTC time, "2026-12-20T06:25:00.080Z".
std::vector<double> giveBacksOf(const std::string& log, std::chrono::system_clock::time_point start)
{
    std::vector<double> at;
    std::istringstream lines(log);
    const double startSeconds = std::chrono::duration<double>(start.time_since_epoch()).count();
    for (std::string line; std::getline(lines, line);) {
        std::tm time{};
        double seconds = 0;
        if (line.find("heap given back") == std::string::npos ||
            std::sscanf(line.c_str(), "%d-%d-%dT%d:%d:%lfZ", &time.tm_year, &time.tm_mon, &time.tm_mday,
                        &time.tm_hour, &time.tm_min, &seconds) != 6) {
            continue;
        }
        time.tm_year -= 1900;
        time.tm_mon -= 1;
        at.push_back(static_cast<double>(timegm(&time)) + seconds - startSeconds);
    }
    return at;
}

// The scenes the program has said it finished ("ShellAcceptance: after NAME ..."), in order.
std::vector<std::string> scenesDone(const std::string& log)
{
    std::vector<std::string> done;
    std::istringstream lines(log);
    const std::string marker = "ShellAcceptance: after ";
    for (std::string line; std::getline(lines, line);) {
        if (const auto at = line.find(marker); at != std::string::npos) {
            const std::string rest = line.substr(at + marker.size());
            done.push_back(rest.substr(0, rest.find(' ')));
        }
    }
    return done;
}

void BM_ResidentThroughADaysSurfaces(benchmark::State& state)
{
    sorelle_test::PrivateXServer server("1600x1000x24");
    if (server.display().empty()) {
        state.SkipWithError("Xvfb is not installed");
        return;
    }
    const char* other = std::getenv("SORELLE_BENCH_PROGRAM");
    const fs::path programPath =
        other != nullptr && *other != 0 ? fs::path(other) : fs::path(SORELLE_PROGRAM);
    for (auto _ : state) {
        testing_support::TemporaryFolder home;
        const std::string suite = "org.sorelle.velmora.check.day-memory";
        kit::Defaults(suite, kit::Environment({{"HOME", home.path().string()},
                                               {"XDG_CONFIG_HOME", (home / "config").string()}}))
            .setBool(velmora::AppGiftCardPresenter::seenKey, true);
        fs::create_directories(home / "scenes");
        const std::vector<std::string> scenes = split(dayScenes());
        sorelle_test::SorelleChild program(
            programPath, home.path(), home / "log.txt",
            {"HOME=" + home.path().string(), "QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.display(),
             "LANGUAGE=zh_CN", "LC_ALL=zh_CN.UTF-8", "LANG=zh_CN.UTF-8", "VELMORA_DEFAULTS_SUITE=" + suite,
             "VELMORA_DATA_PATH=" + (home / "record/session.json").string(),
             "VELMORA_ACCEPTANCE_SCENES=" + dayScenes(),
             "VELMORA_ACCEPTANCE_DIR=" + (home / "scenes").string(), "VELMORA_ACCEPTANCE_HOLD=1",
             // The view's heartbeats, with the drawn scale the figures are read beside. The variable set and
             // empty turns them on without the frame record: that keeps the last 4096 frames with their
             // passes, fills over the first six minutes at a software rasteriser's rate and encodes a
             // document of megabytes every 10 s, none of which a user's program does, and its filling
             // showed as growth from loop to loop.
             "VELMORA_FRAME_TELEMETRY_PATH=", "VELMORA_RESPONSIVENESS_LOG=1"});
        const int pid = program.pid();
        // No window manager runs on the server: the bench gives the main window the keyboard whenever it
        // falls to nowhere (at the start, and when a cover that had it closes), as a person's click does.
        sorelle_test::XSide x(server.display());
        const auto keepKeyboard = [&] {
            if (!x.focused()) {
                if (const auto window = x.mainWindow(pid)) {
                    x.focus(*window);
                }
            }
        };
        const auto start = std::chrono::steady_clock::now();
        const auto startWall = std::chrono::system_clock::now();
        std::vector<Reading> readings;
        // Twice a second until the last scene has been set up, at most an hour.
        const bool finished = eventually(
            [&] {
                keepKeyboard();
                const std::string log = contents(home / "log.txt");
                const std::size_t done = scenesDone(log).size();
                const Resident resident = residentOf(pid);
                readings.push_back(
                    {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                     resident.megabytes, resident.anonymous, heapOf(pid), done, lastDrawnScale(log)});
                std::this_thread::sleep_for(std::chrono::milliseconds(480));
                return done >= scenes.size() || readings.back().megabytes < 0;
            },
            std::chrono::hours(1));
        const std::string log = contents(home / "log.txt");
        // One folder a program, so a run of the build before a change may go beside one of the build after.
        const auto folder =
            fs::path(SORELLE_TEST_OUTPUT) / ("day-surfaces-memory-" + programPath.filename().string());
        fs::create_directories(folder);
        std::ofstream(folder / "sorelle.log") << log;
        {
            std::ofstream table(folder / "resident.tsv");
            table << "seconds\tresident_mb\tanonymous_mb\theap_mb\theap_extent_mb\tscene\tdrawn_scale\n";
            for (const Reading& r : readings) {
                table << r.at << '\t' << r.megabytes << '\t' << r.anonymous << '\t' << r.heap.resident << '\t'
                      << r.heap.extent << '\t'
                      << (r.scenesDone < scenes.size() ? scenes[r.scenesDone] : "end") << '\t' << r.drawnScale
                      << '\n';
            }
        }
        if (!finished) {
            state.SkipWithError("the program did not play every scene");
            return;
        }
        // The readings while scene `index` was being set up and settled (after the one before it ended).
        // `within`: only the readings that many seconds from the stretch's first (a scene ends with its
        // photograph, which the program's user never takes).
        const auto stretchOf = [&](std::size_t index, double within = 1e9) {
            std::vector<const Reading*> found;
            for (const Reading& r : readings) {
                if (r.scenesDone == index && (found.empty() || r.at - found.front()->at <= within)) {
                    found.push_back(&r);
                }
            }
            return found;
        };
        // One of the figures (`figure`) of those readings.
        const auto during = [&](std::size_t index, Figure figure = Figure::resident, double within = 1e9) {
            std::vector<double> found;
            for (const Reading* r : stretchOf(index, within)) {
                found.push_back(figureOf(*r, figure));
            }
            return found;
        };
        const auto last = [](const std::vector<double>& found) { return found.empty() ? -1 : found.back(); };
        const auto indexOf = [&](const std::string& name, int occurrence) {
            int seen = 0;
            for (std::size_t i = 0; i < scenes.size(); ++i) {
                if (scenes[i] == name && seen++ == occurrence) {
                    return i;
                }
            }
            return scenes.size();
        };
        // Idle: the last reading of the idle wait, before any surface opened.
        const auto idle = during(1);
        const double idleMb = idle.empty() ? -1 : idle.back();
        // The drawn scale of the last reading of a scene's stretch.
        const auto scaleAtEndOf = [&](std::size_t index) {
            const auto stretch = stretchOf(index);
            return stretch.empty() ? -1 : stretch.back()->drawnScale;
        };
        state.counters["idle_drawn_scale"] = scaleAtEndOf(1);
        state.counters["idle_mb"] = idleMb;
        const double idleAnonymous = last(during(1, Figure::anonymous));
        state.counters["idle_anon_mb"] = idleAnonymous;
        state.counters["idle_heap_mb"] = last(during(1, Figure::heap));
        state.counters["idle_heap_extent_mb"] = last(during(1, Figure::heapExtent));
        // A loop's figure is read a second before the end of the wait after its last close (the scene
        // photographs the window then, and its picture's buffers are no part of a day's use), with the heap's
        // resident part taken at the most it held from the program's first give-back in that wait on. Each
        // give-back returns the free space between the heap's blocks, and the software rasteriser's per-frame
        // blocks fault it in again, sometimes within a second and sometimes in steps over tens of seconds:
        // one reading of the heap at a fixed moment put the same program 19 MB apart from loop to loop, and
        // its highest is the level the frames come back to. The rest of the process is read at the end, as
        // before: pages outside the heap that go during the wait (4.5 MB of them in the first loop) do not
        // come back, and a highest that still held them would flatter that loop. Beside the figure, the
        // heap's extent, the anonymous part and the whole resident size of that last reading.
        const std::vector<double> giveBacks = giveBacksOf(log, startWall);
        for (int loop = 0; loop < loops; ++loop) {
            const std::size_t wait = indexOf("loop-end-" + std::to_string(loop), 0) - 1;
            const std::string name = "loop" + std::to_string(loop + 1);
            const auto stretch = stretchOf(wait, afterCloseSeconds - 1);
            const double first = stretch.empty() ? -1 : stretch.front()->at;
            const auto givenBack = std::lower_bound(giveBacks.begin(), giveBacks.end(), first);
            const Reading* end = stretch.empty() ? nullptr : stretch.back();
            double heapMost = -1;
            for (const Reading* r : stretch) {
                if (givenBack != giveBacks.end() && r->at >= *givenBack) {
                    heapMost = std::max(heapMost, r->heap.resident);
                }
            }
            const bool read = end != nullptr && heapMost >= 0;
            state.counters[name + "_mb"] = read ? end->megabytes - end->heap.resident + heapMost : -1;
            state.counters[name + "_heap_mb"] = heapMost;
            state.counters[name + "_heap_extent_mb"] = end != nullptr ? end->heap.extent : -1;
            state.counters[name + "_anon_mb"] = end != nullptr ? end->anonymous : -1;
            state.counters[name + "_last_mb"] = end != nullptr ? end->megabytes : -1;
        }
        for (int cover = 0; cover < covers; ++cover) {
            // From the cover's scene to its end's: the cover is up throughout.
            double peak = -1, peakAnonymous = -1;
            for (std::size_t i = indexOf("rest-fullscreen", cover);
                 i <= indexOf("rest-fullscreen-end", cover); ++i) {
                for (const double mb : during(i)) {
                    peak = std::max(peak, mb);
                }
                for (const double mb : during(i, Figure::anonymous)) {
                    peakAnonymous = std::max(peakAnonymous, mb);
                }
            }
            const std::size_t after = indexOf("rest-fullscreen-end", cover) + 1;
            const std::string name = "cover" + std::to_string(cover + 1);
            state.counters[name + "_peak_mb"] = peak;
            state.counters[name + "_peak_anon_mb"] = peakAnonymous;
            state.counters[name + "_after_30s_mb"] = last(during(after));
            state.counters[name + "_after_30s_anon_mb"] = last(during(after, Figure::anonymous));
            // A second before the wait's end, before the scene photographs the window.
            state.counters[name + "_after_29s_mb"] =
                last(during(after, Figure::resident, afterCloseSeconds - 1));
            state.counters[name + "_after_29s_anon_mb"] =
                last(during(after, Figure::anonymous, afterCloseSeconds - 1));
        }
        const std::size_t lastAfter = indexOf("rest-fullscreen-end", covers - 1) + 1;
        state.counters["after_third_cover_over_idle_mb"] = last(during(lastAfter)) - idleMb;
        state.counters["after_third_cover_anon_over_idle_mb"] =
            last(during(lastAfter, Figure::anonymous)) - idleAnonymous;
        state.counters["after_third_cover_drawn_scale"] = scaleAtEndOf(lastAfter);
        state.counters["loop_growth_mb"] = state.counters["loop5_mb"] - state.counters["loop1_mb"];
        state.counters["loop_growth_last_mb"] =
            state.counters["loop5_last_mb"] - state.counters["loop1_last_mb"];
        program.terminate(SIGTERM);
    }
}
BENCHMARK(BM_ResidentThroughADaysSurfaces)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
