// A stand-in for the headband bridge in the transport and live-model tests. It speaks the bridge's line
// protocol on its standard input and output, in the way the script named by FAKE_MUSE_BRIDGE_SCRIPT (an
// environment variable it inherits from the test) says:
//   normal         answers "discover" with two devices, "connect" with connecting, connected, device info,
//                  battery, then streams 256 Hz EEG, motion, optics and quality until "quit" or end of input;
//                  samples carry their arrival on the system's uptime clock, as the real bridge stamps them
//   one            the same with a single device
//   exit:N         says it is ready, then exits with status N
//   segv           says it is ready, then dies of SIGSEGV
//   signal:N       says it is ready, then dies of signal N
//   hang           says it is ready, then reads nothing and ignores "quit", end of input and SIGTERM
//   flood          writes sample lines as fast as the pipe takes them, never reading
//   longline       writes 4 MB without a line feed, pauses 1 s, ends the line, then one good status line,
//   then waits for end of input stderrflood    writes 8 MB to its standard error, then one good status line,
//   then waits for end of input garbage        writes lines that are not JSON, a wrong version, invalid UTF-8
//   and a NUL, then a good line
//   hang+helper    starts a helper process of its own first (see below), then behaves as "hang"
//   normal+helper  starts a helper process of its own first, then behaves as "normal" (so it leaves on
//                  "quit" while its helper stays)
// A helper ignores SIGTERM, holds the bridge's standard output open and sleeps; with
// FAKE_MUSE_BRIDGE_HELPER_PID_FILE set, its process number goes there.
// With FAKE_MUSE_BRIDGE_LOG set, every command line it reads is appended to that file. With
// FAKE_MUSE_BRIDGE_CRASH_FILE set, a streaming bridge that finds that file removes it and dies of SIGSEGV;
// with FAKE_MUSE_BRIDGE_PID_FILE set, it writes its process number there first.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <string_view>
#include <time.h>
#include <unistd.h>

namespace {

void writeAll(int descriptor, std::string_view text)
{
    while (!text.empty()) {
        ssize_t written = ::write(descriptor, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            _exit(0); // the reader is gone
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void say(std::string_view line)
{
    writeAll(STDOUT_FILENO, std::string(line) + "\n");
}

void status(std::string_view state)
{
    say(R"({"schemaVersion":1,"type":"status","state":")" + std::string(state) + "\"}");
}

void logCommand(const std::string& line)
{
    if (const char* path = std::getenv("FAKE_MUSE_BRIDGE_LOG")) {
        if (FILE* file = std::fopen(path, "a")) {
            std::fprintf(file, "%s\n", line.c_str());
            std::fclose(file);
        }
    }
}

// One command line from standard input, waiting at most `milliseconds`. Empty when none arrived yet;
// exits when the input ends.
std::string pendingInput;
std::string nextCommand(int milliseconds)
{
    for (;;) {
        if (auto feed = pendingInput.find('\n'); feed != std::string::npos) {
            std::string line = pendingInput.substr(0, feed);
            pendingInput.erase(0, feed + 1);
            logCommand(line);
            return line;
        }
        pollfd readable{STDIN_FILENO, POLLIN, 0};
        if (::poll(&readable, 1, milliseconds) <= 0) {
            return {};
        }
        char chunk[4096];
        ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (count <= 0) {
            status("disconnected");
            _exit(0);
        }
        pendingInput.append(chunk, static_cast<std::size_t>(count));
    }
}

[[noreturn]] void waitForEndOfInput()
{
    for (;;) {
        nextCommand(1000);
    }
}

// Seconds on the uptime clock the application ticks with.
double uptimeNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::string eegLine(unsigned long sequence)
{
    return R"({"schemaVersion":1,"type":"sample","stream":"eeg","channels":["TP9","AF7","AF8","TP10"],)"
           R"("unit":"uV","sampleRate":256,"sequence":)" +
           std::to_string(sequence) + R"(,"receivedUptime":)" + std::to_string(uptimeNow()) +
           R"(,"values":[)" + std::to_string(800 + sequence % 7) + ",801,802,803]}";
}

void crashWhenAsked()
{
    const char* path = std::getenv("FAKE_MUSE_BRIDGE_CRASH_FILE");
    if (path && ::unlink(path) == 0) {
        std::signal(SIGSEGV, SIG_DFL);
        std::raise(SIGSEGV);
    }
}

void streamOneTick(unsigned long& sequence, unsigned long tick)
{
    for (int sample = 0; sample < 12; ++sample) {
        say(eegLine(sequence++));
    }
    say(R"({"schemaVersion":1,"type":"sample","stream":"accel","channels":["x","y","z"],"unit":"g",)"
        R"("sampleRate":52,"values":[0,0,1]})");
    say(R"({"schemaVersion":1,"type":"sample","stream":"optics","channels":["OPTICS1","OPTICS2"],)"
        R"("unit":"uA","sampleRate":64,"values":[1.5,1.6]})");
    if (tick % 20 == 0) {
        say(R"({"schemaVersion":1,"type":"quality","kind":"hsiPrecision","values":[1,1,1,1]})");
        say(R"({"schemaVersion":1,"type":"battery","percent":80})");
    }
}

[[noreturn]] void runNormal(bool oneDevice)
{
    status("ready");
    bool streaming = false;
    unsigned long sequence = 0;
    for (unsigned long tick = 0;; ++tick) {
        std::string command = nextCommand(streaming ? 47 : 1000);
        if (command.find("\"discover\"") != std::string::npos) {
            status("scanning");
            if (oneDevice) {
                say(R"({"schemaVersion":1,"type":"devices","devices":[{"id":"A1","name":"Muse-0A1F","rssi":-60}]})");
            } else {
                say(R"({"schemaVersion":1,"type":"devices","devices":[{"id":"A1","name":"Muse-0A1F","rssi":-60},)"
                    R"({"id":"B2","name":"Muse-0A1F","rssi":-70}]})");
            }
        } else if (command.find("\"connect\"") != std::string::npos) {
            status("connecting");
            status("connected");
            say(R"({"schemaVersion":1,"type":"deviceInfo","model":"Muse S Athena","preset":"1031"})");
            say(R"({"schemaVersion":1,"type":"battery","percent":81})");
            streaming = true;
        } else if (command.find("\"quit\"") != std::string::npos) {
            status("disconnected");
            _exit(0);
        }
        if (streaming) {
            crashWhenAsked();
            streamOneTick(sequence, tick);
        }
    }
}

[[noreturn]] void runHang()
{
    std::signal(SIGTERM, SIG_IGN);
    status("ready");
    for (;;) {
        ::pause();
    }
}

// A process of the bridge's own, as a real bridge may start one to talk to the radio.
void startHelper()
{
    const pid_t helper = ::fork();
    if (helper == 0) {
        std::signal(SIGTERM, SIG_IGN);
        for (;;) {
            ::pause();
        }
    }
    if (const char* path = std::getenv("FAKE_MUSE_BRIDGE_HELPER_PID_FILE")) {
        if (FILE* file = std::fopen(path, "w")) {
            std::fprintf(file, "%d\n", static_cast<int>(helper));
            std::fclose(file);
        }
    }
}

[[noreturn]] void runFlood()
{
    std::string block;
    for (unsigned long sequence = 0; sequence < 64; ++sequence) {
        block += eegLine(sequence) + "\n";
    }
    for (;;) {
        writeAll(STDOUT_FILENO, block);
    }
}

[[noreturn]] void runLongLine()
{
    std::string block(1 << 16, 'x');
    for (int index = 0; index < 64; ++index) {
        writeAll(STDOUT_FILENO, block);
    }
    ::usleep(1'000'000); // long enough for a drain to fall between, even in an instrumented build
    writeAll(STDOUT_FILENO, "\n");
    status("ready");
    waitForEndOfInput();
}

[[noreturn]] void runErrorFlood()
{
    std::string block(1 << 16, 'e');
    for (int index = 0; index < 128; ++index) {
        writeAll(STDERR_FILENO, block);
    }
    status("ready");
    waitForEndOfInput();
}

[[noreturn]] void runGarbage()
{
    say("not json at all");
    say(R"({"schemaVersion":2,"type":"status","state":"idle"})");
    say("{\"schemaVersion\":1,\"type\":\"status\",\"state\":\"\xff\xfe\"}");
    writeAll(STDOUT_FILENO, std::string("{\"schemaVersion\":1,\0\"type\":\"status\"}\n", 37));
    say(R"([1,2,3])");
    status("ready");
    waitForEndOfInput();
}

} // namespace

int main()
{
    if (const char* path = std::getenv("FAKE_MUSE_BRIDGE_PID_FILE")) {
        if (FILE* file = std::fopen(path, "w")) {
            std::fprintf(file, "%d\n", static_cast<int>(::getpid()));
            std::fclose(file);
        }
    }
    const char* variable = std::getenv("FAKE_MUSE_BRIDGE_SCRIPT");
    std::string script = variable ? variable : "normal";
    if (const auto plus = script.find("+helper"); plus != std::string::npos) {
        startHelper();
        script.erase(plus);
    }
    if (script == "normal" || script == "one") {
        runNormal(script == "one");
    } else if (script.rfind("exit:", 0) == 0) {
        status("ready");
        return std::atoi(script.c_str() + 5);
    } else if (script == "segv") {
        status("ready");
        std::signal(SIGSEGV, SIG_DFL);
        std::raise(SIGSEGV);
    } else if (script.rfind("signal:", 0) == 0) {
        status("ready");
        std::raise(std::atoi(script.c_str() + 7));
    } else if (script == "hang") {
        runHang();
    } else if (script == "flood") {
        runFlood();
    } else if (script == "longline") {
        runLongLine();
    } else if (script == "stderrflood") {
        runErrorFlood();
    } else if (script == "garbage") {
        runGarbage();
    }
    std::fprintf(stderr, "fake_muse_bridge: unknown script %s\n", script.c_str());
    return 64;
}
