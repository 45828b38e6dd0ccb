// Resident memory of the real program through a day's surfaces, on a private X server with a 1600 × 1000
// screen and the ocean animating in a 1360 × 860 window: idle, then five loops of the collection with a
// species' 3D preview, the settings, the footprints, the tools panel and the lab, then a full-screen rest
// cover three times. The program plays the surfaces itself (its acceptance mode, through the commands a
// user's clicks use) and says when each has been set up; the bench reads the process's resident size twice
// a second from the outside. Reports the idle figure, the figure 30 s after each loop's last close, each
// cover's peak and the figure 30 s after each cover closed. SORELLE_BENCH_PROGRAM names another build of the
// program to measure (the one before a change). Skipped where Xvfb is missing.
#include "helpers/XvfbProgram.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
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

Resident residentOf(int pid)
{
    Resident resident;
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            resident.megabytes = std::stod(line.substr(6)) / 1024.0;
        } else if (line.rfind("RssAnon:", 0) == 0) {
            resident.anonymous = std::stod(line.substr(8)) / 1024.0;
        }
    }
    return resident;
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
    std::size_t scenesDone;
    double drawnScale; // the last heartbeat's, -1 before the first
};

// The drawn scale the last heartbeat in `log` reported: a software rasteriser's frames and targets grow
// with it, so a figure is comparable with another only at the same scale.
double lastDrawnScale(const std::string& log)
{
    const std::string field = " drawnScale=";
    const auto at = log.rfind(field);
    return at == std::string::npos ? -1 : std::atof(log.c_str() + at + field.size());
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
                     resident.megabytes, resident.anonymous, done, lastDrawnScale(log)});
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
            table << "seconds\tresident_mb\tanonymous_mb\tscene\tdrawn_scale\n";
            for (const Reading& r : readings) {
                table << r.at << '\t' << r.megabytes << '\t' << r.anonymous << '\t'
                      << (r.scenesDone < scenes.size() ? scenes[r.scenesDone] : "end") << '\t' << r.drawnScale
                      << '\n';
            }
        }
        if (!finished) {
            state.SkipWithError("the program did not play every scene");
            return;
        }
        // The readings while scene `index` was being set up and settled (after the one before it ended).
        // `anonymous`: the process's own memory only. `within`: only the readings that many seconds from
        // the stretch's first (a scene ends with its photograph, which the program's user never takes).
        const auto during = [&](std::size_t index, bool anonymous = false, double within = 1e9) {
            std::vector<double> found;
            double first = -1;
            for (const Reading& r : readings) {
                if (r.scenesDone == index) {
                    first = first < 0 ? r.at : first;
                    if (r.at - first <= within) {
                        found.push_back(anonymous ? r.anonymous : r.megabytes);
                    }
                }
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
            double scale = -1;
            for (const Reading& r : readings) {
                if (r.scenesDone == index) {
                    scale = r.drawnScale;
                }
            }
            return scale;
        };
        state.counters["idle_drawn_scale"] = scaleAtEndOf(1);
        state.counters["idle_mb"] = idleMb;
        const double idleAnonymous = last(during(1, true));
        state.counters["idle_anon_mb"] = idleAnonymous;
        for (int loop = 0; loop < loops; ++loop) {
            // The wait before the loop's marker, a second before its end: the scene photographs the window
            // then, and its picture's buffers are no part of a day's use.
            const std::size_t wait = indexOf("loop-end-" + std::to_string(loop), 0) - 1;
            state.counters["loop" + std::to_string(loop + 1) + "_mb"] =
                last(during(wait, false, afterCloseSeconds - 1));
            state.counters["loop" + std::to_string(loop + 1) + "_anon_mb"] =
                last(during(wait, true, afterCloseSeconds - 1));
        }
        for (int cover = 0; cover < covers; ++cover) {
            // From the cover's scene to its end's: the cover is up throughout.
            double peak = -1, peakAnonymous = -1;
            for (std::size_t i = indexOf("rest-fullscreen", cover);
                 i <= indexOf("rest-fullscreen-end", cover); ++i) {
                for (const double mb : during(i)) {
                    peak = std::max(peak, mb);
                }
                for (const double mb : during(i, true)) {
                    peakAnonymous = std::max(peakAnonymous, mb);
                }
            }
            const std::size_t after = indexOf("rest-fullscreen-end", cover) + 1;
            const std::string name = "cover" + std::to_string(cover + 1);
            state.counters[name + "_peak_mb"] = peak;
            state.counters[name + "_peak_anon_mb"] = peakAnonymous;
            state.counters[name + "_after_30s_mb"] = last(during(after));
            state.counters[name + "_after_30s_anon_mb"] = last(during(after, true));
            // A second before the wait's end, before the scene photographs the window.
            state.counters[name + "_after_29s_mb"] = last(during(after, false, afterCloseSeconds - 1));
            state.counters[name + "_after_29s_anon_mb"] = last(during(after, true, afterCloseSeconds - 1));
        }
        const std::size_t lastAfter = indexOf("rest-fullscreen-end", covers - 1) + 1;
        state.counters["after_third_cover_over_idle_mb"] = last(during(lastAfter)) - idleMb;
        state.counters["after_third_cover_anon_over_idle_mb"] = last(during(lastAfter, true)) - idleAnonymous;
        state.counters["after_third_cover_drawn_scale"] =
            scaleAtEndOf(indexOf("rest-fullscreen-end", covers - 1) + 1);
        state.counters["loop_growth_mb"] = state.counters["loop5_mb"] - state.counters["loop1_mb"];
        program.terminate(SIGTERM);
    }
}
BENCHMARK(BM_ResidentThroughADaysSurfaces)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
