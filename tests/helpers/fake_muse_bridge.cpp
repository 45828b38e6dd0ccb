// A stand-in for the headband bridge in the transport and live-model tests. It speaks the bridge's line
// protocol on its standard input and output, in the way the script named by FAKE_MUSE_BRIDGE_SCRIPT (an
// environment variable it inherits from the test) says:
//   normal         answers "discover" with two devices, "connect" with connecting, connected, device info
//                  and battery, then streams what a "Muse S Athena" on preset 1031 delivers until "quit" or
//                  end of input: EEG at 256 Hz, acceleration and rotation at 52 Hz and sixteen optical
//                  channels at 64 Hz, in packets at their nominal rates, each sample with the SDK's time and
//                  the bridge's arrival stamp on the system's uptime clock, and the SDK's contact and
//                  signal verdicts twice a second
//   one            the same with a single device
//   exit:N         says it is ready, then exits with status N
//   segv           says it is ready, then dies of SIGSEGV
//   signal:N       says it is ready, then dies of signal N
//   hang           says it is ready, then reads nothing and ignores "quit", end of input and SIGTERM
//   flood          writes sample lines as fast as the pipe takes them, never reading
//   longline       writes 4 MB without a line feed, ends the line once it has read a command (so that a
//                  drain surely falls between the two), then one good status line, then waits for end of
//                  input
//   stderrflood    writes 8 MB to its standard error, then one good status line, then waits for end of input
//   garbage        writes lines that are not JSON, a wrong version, invalid UTF-8 and a NUL, then a good
//   line,
//                  all in one write
//   hang+helper    starts a helper process of its own first (see below), then behaves as "hang"
//   normal+helper  starts a helper process of its own first, then behaves as "normal" (so it leaves on
//                  "quit" while its helper stays)
// A helper ignores SIGTERM, holds the bridge's standard output open and sleeps; with
// FAKE_MUSE_BRIDGE_HELPER_PID_FILE set, its process number goes there.
// With FAKE_MUSE_BRIDGE_LOG set, every command line it reads is appended to that file. With
// FAKE_MUSE_BRIDGE_CRASH_FILE set, a streaming bridge that finds that file removes it and dies of SIGSEGV.
// With FAKE_MUSE_BRIDGE_PID_FILE set, it writes its process number there first (a hung one once it ignores
// SIGTERM).
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <numbers>
#include <optional>
#include <string_view>
#include <vector>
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

// With FAKE_MUSE_BRIDGE_PID_FILE set, the process number goes there, whole or not at all.
void nameProcess()
{
    const char* path = std::getenv("FAKE_MUSE_BRIDGE_PID_FILE");
    if (!path) {
        return;
    }
    const std::string part = std::string(path) + ".part";
    if (FILE* file = std::fopen(part.c_str(), "w")) {
        std::fprintf(file, "%d\n", static_cast<int>(::getpid()));
        std::fclose(file);
        std::rename(part.c_str(), path);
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

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

// One sample line as the bridge writes it: the SDK's time of the sample in microseconds, the bridge's own
// arrival stamp on the uptime clock, and the stream's counter.
std::string sampleLine(std::string_view stream, std::string_view channels, std::string_view unit, int rate,
                       unsigned long sequence, double sdkMicroseconds, double arrival,
                       const std::vector<double>& values)
{
    std::string line = R"({"schemaVersion":1,"type":"sample","stream":")" + std::string(stream) +
                       R"(","channels":[)" + std::string(channels) + R"(],"unit":")" + std::string(unit) +
                       R"(","sampleRate":)" + std::to_string(rate) + R"(,"sequence":)" +
                       std::to_string(sequence) + R"(,"sdkTimestamp":)" + number(sdkMicroseconds) +
                       R"(,"receivedUptime":)" + number(arrival) + R"(,"values":[)";
    for (std::size_t index = 0; index < values.size(); ++index) {
        line += (index ? "," : "") + number(values[index]);
    }
    return line + "]}";
}

constexpr std::string_view eegChannels = R"("TP9","AF7","AF8","TP10")";

std::string eegLine(unsigned long sequence)
{
    const double now = uptimeNow();
    return sampleLine("eeg", eegChannels, "uV", 256, sequence, (now + 1000) * 1e6, now,
                      {800.0 + static_cast<double>(sequence % 7), 801, 802, 803});
}

// Small, repeatable noise.
double noise()
{
    static std::uint64_t state = 0x9E3779B97F4A7C15ull;
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5;
}

// A resting wearer: alpha-dominated EEG on the electrodes' offset, a level and still head, a pulse of
// 60 beats a minute on the optical channels.
std::vector<double> eegValues(double t)
{
    std::vector<double> values;
    for (int channel = 0; channel < 4; ++channel) {
        const double phase = 0.7 * channel;
        values.push_back(800 + 20 * std::sin(2 * std::numbers::pi * 10 * t + phase) +
                         4 * std::sin(2 * std::numbers::pi * 20 * t + phase) +
                         3 * std::sin(2 * std::numbers::pi * 6 * t + phase) + 4 * noise());
    }
    return values;
}

std::vector<double> opticsValues(double t)
{
    const double sinceBeat = std::fmod(t, 1.0);
    const double beat = std::exp(-std::pow(std::min(sinceBeat, 1 - sinceBeat) / 0.07, 2));
    std::vector<double> values;
    for (int channel = 0; channel < 16; ++channel) {
        values.push_back(1.5 + 0.1 * channel + 0.05 * beat + 0.001 * noise());
    }
    return values;
}

// One stream of the headband as the SDK hands it over: packets of a few samples at the nominal rate, each
// sample with the SDK's time and the packet's arrival.
struct Stream {
    std::string_view name;
    std::string_view channels;
    std::string_view unit;
    int rate;
    int perPacket;
    std::vector<double> (*values)(double t);
    unsigned long sequence = 0;
    double sdkOrigin = 0; // seconds on the SDK's clock, which is not the uptime clock

    double nextPacketDue(double start) const
    {
        return start + static_cast<double>(sequence + static_cast<unsigned long>(perPacket)) / rate;
    }
    // Every packet due by `now`, arriving when it fell due.
    void emitDue(double start, double now, std::string& out)
    {
        for (double due = nextPacketDue(start); due <= now; due = nextPacketDue(start)) {
            for (int index = 0; index < perPacket; ++index, ++sequence) {
                const double t = static_cast<double>(sequence) / rate;
                out +=
                    sampleLine(name, channels, unit, rate, sequence, (sdkOrigin + t) * 1e6, due, values(t));
                out += '\n';
            }
        }
    }
};

std::vector<double> still(double)
{
    return {0.02 + 0.002 * noise(), -0.05 + 0.002 * noise(), 0.99 + 0.002 * noise()};
}

std::vector<double> barelyTurning(double)
{
    return {0.4 + 0.05 * noise(), -0.3 + 0.05 * noise(), 0.2 + 0.05 * noise()};
}

// The streams and the SDK's quality reports of a "Muse S Athena" on preset 1031.
class Headband {
  public:
    Headband() : start_(uptimeNow()) {}

    static std::string deviceInfo()
    {
        return R"({"schemaVersion":1,"type":"deviceInfo","model":"Muse S Athena","preset":"1031",)"
               R"("firmware":"3.4.1","sdkVersion":"8.0.4","bridgeVersion":"0.9.0","backend":"fake",)"
               R"("streams":[{"stream":"eeg","channels":["TP9","AF7","AF8","TP10"],"unit":"uV",)"
               R"("sampleRate":256},{"stream":"accel","channels":["x","y","z"],"unit":"g","sampleRate":52},)"
               R"({"stream":"gyro","channels":["x","y","z"],"unit":"deg/s","sampleRate":52},)"
               R"({"stream":"optics","channels":[)" +
               opticsNames() + R"(],"unit":"uA","sampleRate":64}]})";
    }

    // Milliseconds until the next packet falls due.
    int wait() const
    {
        double next = start_ + nextReport_ * reportInterval;
        for (const Stream& stream : streams_) {
            next = std::min(next, stream.nextPacketDue(start_));
        }
        return std::max(1, static_cast<int>(std::ceil((next - uptimeNow()) * 1000)));
    }

    // Everything due by now, in one write.
    void emitDue()
    {
        const double now = uptimeNow();
        std::string out;
        for (Stream& stream : streams_) {
            stream.emitDue(start_, now, out);
        }
        for (double due = start_ + nextReport_ * reportInterval; due <= now;
             due = start_ + ++nextReport_ * reportInterval) {
            const std::string arrival = number(due);
            out += R"({"schemaVersion":1,"type":"quality","kind":"hsiPrecision","values":[1,1,1,1],)"
                   R"("receivedUptime":)" +
                   arrival + "}\n";
            out += R"({"schemaVersion":1,"type":"quality","kind":"isGood","values":[1,1,1,1],)"
                   R"("receivedUptime":)" +
                   arrival + "}\n";
            if (nextReport_ % 20 == 0) {
                out += R"({"schemaVersion":1,"type":"battery","percent":80})"
                       "\n";
            }
        }
        writeAll(STDOUT_FILENO, out);
    }

  private:
    static constexpr double reportInterval = 0.5;

    static std::string opticsChannels()
    {
        std::string names;
        for (int index = 1; index <= 16; ++index) {
            names += (index > 1 ? ",\"OPTICS" : "\"OPTICS") + std::to_string(index) + "\"";
        }
        return names;
    }
    static const std::string& opticsNames()
    {
        static const std::string names = opticsChannels();
        return names;
    }

    double start_;
    unsigned long nextReport_ = 1;
    Stream streams_[4] = {
        {"eeg", eegChannels, "uV", 256, 12, eegValues, 0, 5000},
        {"accel", R"("x","y","z")", "g", 52, 3, still, 0, 5000},
        {"gyro", R"("x","y","z")", "deg/s", 52, 3, barelyTurning, 0, 5000},
        {"optics", opticsNames(), "uA", 64, 4, opticsValues, 0, 5000},
    };
};

void crashWhenAsked()
{
    const char* path = std::getenv("FAKE_MUSE_BRIDGE_CRASH_FILE");
    if (path && ::unlink(path) == 0) {
        std::signal(SIGSEGV, SIG_DFL);
        std::raise(SIGSEGV);
    }
}

[[noreturn]] void runNormal(bool oneDevice)
{
    status("ready");
    std::optional<Headband> headband;
    for (;;) {
        std::string command = nextCommand(headband ? headband->wait() : 1000);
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
            say(Headband::deviceInfo());
            say(R"({"schemaVersion":1,"type":"battery","percent":81})");
            headband.emplace();
        } else if (command.find("\"quit\"") != std::string::npos) {
            status("disconnected");
            _exit(0);
        }
        if (headband) {
            crashWhenAsked();
            headband->emitDue();
        }
    }
}

[[noreturn]] void runHang()
{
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
    while (nextCommand(1000).empty()) {
    }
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

// All in one write, well under the pipe's atomic size, so the reader takes it in one read.
[[noreturn]] void runGarbage()
{
    std::string lines = "not json at all\n";
    lines += R"({"schemaVersion":2,"type":"status","state":"idle"})"
             "\n";
    lines += "{\"schemaVersion\":1,\"type\":\"status\",\"state\":\"\xff\xfe\"}\n";
    lines += std::string("{\"schemaVersion\":1,\0\"type\":\"status\"}\n", 37);
    lines += "[1,2,3]\n";
    lines += R"({"schemaVersion":1,"type":"status","state":"ready"})"
             "\n";
    writeAll(STDOUT_FILENO, lines);
    waitForEndOfInput();
}

} // namespace

int main()
{
    const char* variable = std::getenv("FAKE_MUSE_BRIDGE_SCRIPT");
    std::string script = variable ? variable : "normal";
    // A hung bridge holds on from its first moment, so whoever reads its number meets the hung one.
    if (script.starts_with("hang")) {
        std::signal(SIGTERM, SIG_IGN);
    }
    nameProcess();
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
