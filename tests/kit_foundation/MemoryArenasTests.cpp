// The allocator's arena bound, each case in a child process of its own: arenas are process-wide and never
// go away, so the test program's own threads must not count.
#include "kit/foundation/MemoryArenas.hpp"

#include <gtest/gtest.h>

#include <barrier>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A sanitizer's allocator takes malloc's place: glibc's arenas and its mapping threshold are not in play.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool glibcAllocator = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool glibcAllocator = false;
#else
constexpr bool glibcAllocator = true;
#endif
#else
constexpr bool glibcAllocator = true;
#endif

// In a child: the bound (none when 0), then eight threads that each allocate while all are alive; the
// child's exit code is the arena count (capped at 255).
int arenasAfterEightThreads(int bound)
{
    const pid_t child = fork();
    if (child == 0) {
        if (bound > 0 && !kit::MemoryArenas::limit(bound)) {
            _exit(255);
        }
        constexpr int threads = 8;
        std::barrier<> allAlive(threads);
        std::vector<std::thread> workers;
        for (int i = 0; i < threads; ++i) {
            workers.emplace_back([&allAlive] {
                void* volatile held = std::malloc(4096);
                allAlive.arrive_and_wait(); // no thread ends, handing its arena on, before all have one
                std::free(held);
            });
        }
        for (auto& worker : workers) {
            worker.join();
        }
        _exit(static_cast<int>(std::min<std::size_t>(kit::MemoryArenas::count(), 254)));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(MemoryArenas, ThreadsShareTheBoundedArenasWhereEachWouldOtherwiseTakeItsOwn)
{
    if (!glibcAllocator) {
        GTEST_SKIP() << "the sanitizer's allocator has no glibc arenas";
    }
    const int unbounded = arenasAfterEightThreads(0);
    EXPECT_GT(unbounded, 2) << "without a bound every allocating thread takes an arena of its own";
    const int bounded = arenasAfterEightThreads(2);
    EXPECT_GE(bounded, 1);
    EXPECT_LE(bounded, 2) << "arenas with the bound at 2 (unbounded: " << unbounded << ")";
}

// In a child: the mapping threshold (none when 0), then a 4 MB block made, freed and made again; the
// child's exit code is how many blocks are mapped on their own at the end.
int mappedAfterASecondBigBlock(std::size_t threshold)
{
    const pid_t child = fork();
    if (child == 0) {
        if (threshold > 0 && !kit::MemoryArenas::mapBlocksFrom(threshold)) {
            _exit(255);
        }
        constexpr std::size_t big = 4u << 20;
        void* volatile first = std::malloc(big);
        std::free(first);
        void* volatile second = std::malloc(big);
        const std::size_t mapped = kit::MemoryArenas::mappedBlocks();
        std::free(second);
        _exit(static_cast<int>(std::min<std::size_t>(mapped, 254)));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(MemoryArenas, ABigBlockMadeAgainAfterItsFreeIsStillMappedOnItsOwn)
{
    if (!glibcAllocator) {
        GTEST_SKIP() << "the sanitizer's allocator has no glibc mapping threshold";
    }
    EXPECT_EQ(mappedAfterASecondBigBlock(0), 0)
        << "without a fixed threshold the second block comes from the arena, which keeps it when freed";
    EXPECT_EQ(mappedAfterASecondBigBlock(1u << 20), 1);
}

} // namespace
