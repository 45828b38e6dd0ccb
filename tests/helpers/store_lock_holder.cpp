// A second process for the writer-lock tests. Usage: store_lock_holder <data folder>
// Tries to take the folder's writer lock, prints "acquired" or "held" (or "error <text>") on one line,
// then waits until its standard input closes and exits without releasing, so the system's own release
// at process end is what the tests see.
#include "tessavin/store/DataDirectoryLock.hpp"

#include <cstdio>
#include <exception>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: store_lock_holder <data folder>\n");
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
    _exit(0);
}
