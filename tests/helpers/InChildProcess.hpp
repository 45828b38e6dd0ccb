#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

namespace sorelle_test {

// The exit code (0-255) of a child process that runs `body`, -1 where it did not exit. For what is
// process-wide and never goes back (the allocator's arenas and thresholds), so each case starts afresh.
inline int inChildProcess(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(std::clamp(body(), 0, 255));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace sorelle_test
