/*
 * Runs pulseaudio and parec as child processes around one temporary folder that holds the server's
 * socket, its log and the recorded samples. The constructor starts the server and waits for its
 * socket, and ready() stays false when a program is missing, the folder cannot be made or the wait
 * runs out. Once the server is ready, startRecording() has parec write raw samples to a file, and
 * stopRecording() ends parec and reads that file back. The destructor stops the recorder, then the
 * server, and removes the folder last.
 */
#pragma once

// A PulseAudio server of the test's own, with only a null sink, in a temporary runtime folder; works as root,
// as CI runs. Recording the sink's monitor shows what was played.
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace sorelle_test {

class PrivatePulseServer {
  public:
    static constexpr const char* sinkName = "sorelle_test";

    PrivatePulseServer()
    {
        if (!onPath("pulseaudio") || !onPath("parec")) {
            return;
        }
        // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/sorelle-pulse-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            return;
        }
        folder_ = pattern;
        const std::string socket = folder_ + "/native";
        server_ = "unix:" + socket;
        const std::string home = "HOME=" + folder_;
        const std::string runtime = "XDG_RUNTIME_DIR=" + folder_;
        pid_ = spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
                      "--use-pid-file=no", "--log-target=file:" + folder_ + "/log", "-L",
                      std::string("module-null-sink sink_name=") + sinkName + " rate=44100 channels=2", "-L",
                      "module-native-protocol-unix socket=" + socket + " auth-anonymous=1"},
                     {home, runtime}, "");
        // Up to 100 waits of 50 ms, about five seconds. A failed spawn leaves pid_ at -1, which
        // skips the loop and leaves ready_ false.
        for (int attempt = 0; attempt < 100 && pid_ > 0; ++attempt) {
            if (std::filesystem::exists(socket)) {
                // The socket appears before the modules are all loaded: give it a moment more.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                ready_ = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    // A copy would hold the same process ids and folder, and both destructors would stop and
    // delete them.
    PrivatePulseServer(const PrivatePulseServer&) = delete;
    PrivatePulseServer& operator=(const PrivatePulseServer&) = delete;
    ~PrivatePulseServer()
    {
        stopRecording();
        stop(pid_);
        if (!folder_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }

    bool ready() const { return ready_; }
    const std::string& server() const { return server_; }

    /// Starts recording the null sink's monitor, mono float at 44,100 Hz.
    void startRecording()
    {
        recordingFile_ = folder_ + "/monitor.raw";
        recorder_ =
            spawn({"parec", "--server=" + server_, "-d", std::string(sinkName) + ".monitor",
                   "--format=float32le", "--rate=44100", "--channels=1", "--raw", "--latency-msec=20"},
                  {"HOME=" + folder_, "XDG_RUNTIME_DIR=" + folder_}, recordingFile_);
        // The recorder takes a moment to connect; wait for its first samples.
        for (int attempt = 0; attempt < 60; ++attempt) {
            std::error_code ignored;
            // On failure file_size returns the largest value, which passes the comparison, so the
            // error code is checked too. 4096 bytes are 1,024 floats, about 23 ms of sound.
            if (std::filesystem::file_size(recordingFile_, ignored) > 4096 && !ignored) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    /// Ends the recording and returns its samples.
    std::vector<float> stopRecording()
    {
        // Nothing is being recorded, or it was already stopped; the destructor relies on this to
        // call here unconditionally.
        if (recorder_ <= 0) {
            return {};
        }
        // Waits for parec to exit, so the file no longer grows when it is read below.
        stop(recorder_);
        recorder_ = -1;
        std::ifstream file(recordingFile_, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The division drops a sample cut short at the end: 4,098 bytes give 1,024 samples.
        std::vector<float> samples(bytes.size() / sizeof(float));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
        return samples;
    }

  private:
    static bool onPath(const std::string& program)
    {
        const char* path = std::getenv("PATH");
        std::string remaining = path ? path : "";
        while (!remaining.empty()) {
            const auto colon = remaining.find(':');
            const std::string folder = remaining.substr(0, colon);
            if (access((folder + "/" + program).c_str(), X_OK) == 0) {
                return true;
            }
            remaining = colon == std::string::npos ? "" : remaining.substr(colon + 1);
        }
        return false;
    }

    static pid_t spawn(const std::vector<std::string>& arguments,
                       const std::vector<std::string>& extraEnvironment, const std::string& outputFile)
    {
        std::vector<char*> argv;
        for (const auto& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        std::vector<std::string> environment(extraEnvironment);
        // Inherited values of these names are left out so that the folder's own take effect and no
        // PULSE_ setting of the caller reaches the child.
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            if (text.rfind("HOME=", 0) != 0 && text.rfind("XDG_RUNTIME_DIR=", 0) != 0 &&
                text.rfind("PULSE_", 0) != 0) {
                environment.push_back(text);
            }
        }
        std::vector<char*> envp;
        // Pointers are taken only once the list is complete, because growing it could move the
        // strings.
        for (auto& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.empty() ? "/dev/null" : outputFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    static void stop(pid_t pid)
    {
        // The guard matters: kill with -1 would signal every process the user may signal.
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            // Blocks until the child has ended and reaps it, so no zombie stays behind.
            waitpid(pid, &status, 0);
        }
    }

    std::string folder_;
    std::string server_;
    std::string recordingFile_;
    pid_t pid_ = -1;
    pid_t recorder_ = -1;
    bool ready_ = false;
};

} // namespace sorelle_test
