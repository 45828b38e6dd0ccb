// A second process for the writer-lock tests. Usage: store_lock_holder <data folder> [returns]
// Tries to take the folder's writer lock, prints "acquired" or "held" (or "error <text>") on one line,
// then waits until its standard input closes and exits without releasing, so the system's own release
// at process end is what the tests see. With "returns" it ends as a program does that quits cleanly
// while its lock object is still alive (returning from main); otherwise at once, as a crash would.
#include "tessavin/store/DataDirectoryLock.hpp"

#include <cstdio>
#include <exception>
#include <string_view>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: store_lock_holder <data folder> [returns]\n");
        return 2;
    }
    auto* lock = new tessavin::DataDirectoryLock(argv[1]); // never destroyed: the exit drops the lock
    try {
        std::printf("%s\n", lock->acquire() ? "acquired" : "held");
    } catch (const std::exception& error) {
        std::printf("error %s\n", error.what());
    }
    std::fflush(stdout);
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    if (argc == 3 && std::string_view(argv[2]) == "returns") {
        return 0;
    }
    _exit(0);
}
