/*
 * Gives the ordinary quit a fixed time on a detached thread, then turns whether it completed into
 * the process's exit status.
 */
#include "velmora/acceptance/AcceptanceQuitFallback.hpp"

#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace velmora {

void AcceptanceQuitFallback::settle() const
{
    if (quitCompleted && quitCompleted()) {
        exit(0);
        // Keeps an `exit` that returns from running on into the failure verdict.
        return;
    }
    print("ShellAcceptance: quit did not complete");
    exit(3);
}

void AcceptanceQuitFallback::start() const
{
    // The thread owns a copy, so the original may be destroyed during the wait.
    std::thread([self = *this] {
        self.wait();
        self.settle();
    }).detach();
}

AcceptanceQuitFallback AcceptanceQuitFallback::process(std::function<bool()> quitCompleted)
{
    return {[] { std::this_thread::sleep_for(std::chrono::seconds(10)); }, std::move(quitCompleted),
            [](const std::string& line) { std::printf("%s\n", line.c_str()); },
            [](int status) {
                std::fflush(stdout);
                ::_exit(status);
            }};
}

} // namespace velmora
