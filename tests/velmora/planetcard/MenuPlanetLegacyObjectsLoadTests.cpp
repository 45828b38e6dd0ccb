#include "velmora/world/menuplanet/MenuPlanetLegacyObjectsLoad.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include "TestPaths.hpp"

namespace {

namespace Legacy = velmora::MenuPlanetLegacyObjects;
using velmora::MenuPlanetLegacyObjectsLoad;
using Records = MenuPlanetLegacyObjectsLoad::Records;

const Records twoTrees = {
    {"tree-001", velmora::MenuPlanetObject::Kind::tree, {0, 0, 1.01f}, {1, 0, 0}, 0.02f, -0.5f, 0},
    {"tree-002", velmora::MenuPlanetObject::Kind::tree, {0, 1.01f, 0}, {1, 0, 0}, 0.02f, -0.3f, 0}};

// Checks `done` every few milliseconds until it holds or a minute has passed (a hung read, not a slow one).
template <class Predicate> bool waitFor(Predicate done)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done() && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

TEST(MenuPlanetLegacyObjectsLoad, TheRecordsComeOnceTheReadHasFinishedAndNoOneWaitsForIt)
{
    std::promise<void> release;
    std::atomic<int> reads{0};
    MenuPlanetLegacyObjectsLoad load([&reads, gate = release.get_future().share()] {
        ++reads;
        gate.wait();
        return twoTrees;
    });
    // The read is held: asking answers at once, with nothing.
    EXPECT_FALSE(load.finished());
    EXPECT_TRUE(load.records().empty());

    release.set_value();
    ASSERT_TRUE(waitFor([&] { return load.finished(); }));
    EXPECT_EQ(Records(load.records().begin(), load.records().end()), twoTrees);
    EXPECT_EQ(load.records().data(), load.records().data()) << "the same records every time";
    EXPECT_EQ(reads.load(), 1);
}

TEST(MenuPlanetLegacyObjectsLoad, AFailedReadLeavesTheListEmptyAndTheOwnerWaitsForAReadUnderWay)
{
    {
        const MenuPlanetLegacyObjectsLoad failing(
            []() -> Records { throw std::runtime_error("unreadable"); });
        ASSERT_TRUE(waitFor([&] { return failing.finished(); }));
        EXPECT_TRUE(failing.records().empty());
    }
    // The read writes into memory that goes with the test's scope: it must be over before the owner is.
    auto written = std::make_unique<std::atomic<bool>>(false);
    std::promise<void> release;
    {
        const MenuPlanetLegacyObjectsLoad load([&written, gate = release.get_future().share()] {
            gate.wait();
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // still reading as the owner ends
            *written = true;
            return twoTrees;
        });
        release.set_value();
    }
    EXPECT_TRUE(*written) << "the owner ended while its read went on";
    written.reset();
}

// Bytes this thread has read through system calls so far, when the system counts them per thread.
std::optional<std::uint64_t> bytesReadByThisThread()
{
    std::ifstream in("/proc/self/task/" + std::to_string(::gettid()) + "/io");
    for (std::string key; in >> key;) {
        std::uint64_t value = 0;
        in >> value;
        if (key == "rchar:") {
            return value;
        }
    }
    return std::nullopt;
}

// The process's list, as the ocean's frames pose it for the planet card: the first frame to ask reads no
// file on its own thread (neither the list nor the mesh it hashes), and the shipped list arrives after.
// A suite of its own, so it runs in a process where nothing has asked for the list before.
TEST(MenuPlanetLegacyObjectsOfTheProcess, TheFirstFrameReadsNoFileAndTheListArrivesAfter)
{
    const auto before = bytesReadByThisThread();
    if (!before) {
        GTEST_SKIP() << "the system does not count a thread's reads";
    }
    (void)Legacy::snapshot(3, 1, 0);
    const std::uint64_t readHere = *bytesReadByThisThread() - *before;
    const auto list = std::filesystem::path(SORELLE_DAZIR_CONTENT) / "menu-legacy-objects.json";
    EXPECT_LT(readHere, std::filesystem::file_size(list))
        << "the frame's thread read " << readHere << " bytes to pose the list";

    std::vector<velmora::MenuPlanetObject> posed;
    ASSERT_TRUE(waitFor([&] { return !(posed = Legacy::snapshot(3, 1, 0)).empty(); }));
    // Richness 1 has grown every tree: every record is posed.
    EXPECT_EQ(posed.size(), Legacy::records().size());
    EXPECT_GT(posed.size(), 10u);
}

} // namespace
