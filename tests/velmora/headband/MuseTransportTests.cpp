#include "velmora/headband/MuseTransport.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "support/doubles/LogCapture.hpp"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

#include "kit/foundation/Defaults.hpp"
#include "kit/foundation/Log.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "velmora/headband/MuseBridgeExecutable.hpp"
#include "TestPaths.hpp"
#include "velmora/headband/FakeMuseBridgeProgram.hpp"

namespace {

using velmora::MuseTransport;
using velmora::MuseTransportError;
using Clock = std::chrono::steady_clock;

using headband_test::bridge;

// The script the fake bridge inherits through the environment at launch.
void useScript(const std::string& script)
{
    ::setenv("FAKE_MUSE_BRIDGE_SCRIPT", script.c_str(), 1);
}

struct Collected {
    std::vector<tessavin::RuriRirideEvent> events;
    std::optional<std::string> issue; // the newest
    std::vector<std::string> issues;  // every one drained, in order
};

// Drains every 50 ms (the tick's job) until `wanted` says the collected events are enough, or 5 s pass.
template <class Wanted> Collected drainUntil(MuseTransport& transport, Wanted wanted, double seconds = 5)
{
    Collected all;
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        auto drained = transport.drain();
        for (auto& event : drained.events) {
            all.events.push_back(std::move(event));
        }
        if (drained.issue) {
            all.issue = drained.issue;
            all.issues.push_back(*drained.issue);
        }
        if (wanted(all)) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return all;
}

template <class Drained> bool hasState(const Drained& drained, const std::string& state)
{
    for (const auto& event : drained.events) {
        if (event.state == state) {
            return true;
        }
    }
    return false;
}

bool waitFor(auto condition, double seconds)
{
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(MuseTransport, ScansConnectsStreamsAndQuits)
{
    useScript("normal");
    MuseTransport transport{kit::Environment::process()};
    transport.launch(bridge);
    ASSERT_TRUE(transport.isRunning());
    transport.send("discover");
    auto found =
        drainUntil(transport, [](const auto& d) { return !d.events.empty() && d.events.back().devices; });
    ASSERT_TRUE(found.events.back().devices);
    EXPECT_EQ(found.events.back().devices->size(), 2u);
    transport.send("connect", "A1", "auto");
    auto streaming = drainUntil(transport, [](const auto& d) { return d.events.size() > 100; });
    EXPECT_TRUE(hasState(streaming, "connected"));
    EXPECT_FALSE(streaming.issue);
    transport.shutdown();
    EXPECT_FALSE(transport.isRunning());
    EXPECT_TRUE(transport.drain().events.empty()); // the old bridge's late output is ignored
    EXPECT_TRUE(waitFor([&] { return !transport.isReleasing(); }, 2.0)); // it quit at once
}

TEST(MuseTransport, DescribesHowABridgeEndedByItself)
{
    struct Case {
        std::string script;
        std::string description;
    } cases[] = {
        {"exit:0", "采集桥已退出（状态 0）"},
        {"exit:3", "采集桥已退出（状态 3）"},
        {"segv", "采集桥被信号 11 终止"},
        {"signal:9", "采集桥被信号 9 终止"},
    };
    for (const auto& item : cases) {
        useScript(item.script);
        MuseTransport transport{kit::Environment::process()};
        EXPECT_EQ(transport.exitDescription(), std::nullopt);
        transport.launch(bridge);
        ASSERT_TRUE(waitFor([&] { return !transport.isRunning(); }, 5)) << item.script;
        EXPECT_EQ(transport.exitDescription(), item.description) << item.script;
        transport.send("discover"); // dropped without a report
        // The reader may still be passing on the bridge's last lines after the exit is seen.
        auto drained = drainUntil(transport, [](const auto& d) { return hasState(d, "ready"); });
        EXPECT_TRUE(hasState(drained, "ready")) << item.script;
        EXPECT_FALSE(drained.issue) << item.script;
    }
}

TEST(MuseTransport, AHungBridgeIsTerminatedThenKilledAtFourSecondsAndBlocksLaunchUntilThen)
{
    useScript("hang");
    MuseTransport transport{kit::Environment::process()};
    transport.launch(bridge);
    drainUntil(transport, [](const auto& d) { return hasState(d, "ready"); });
    auto started = Clock::now();
    transport.shutdown();
    // Still releasing once shutdown returns: it handed the four-second schedule on instead of waiting it out.
    EXPECT_TRUE(transport.isReleasing());
    try {
        transport.launch(bridge);
        FAIL() << "launched while the old bridge still runs";
    } catch (const MuseTransportError& error) {
        EXPECT_EQ(error.code(), 1);
        EXPECT_STREQ(error.what(), MuseTransport::releasingText);
    }
    EXPECT_FALSE(transport.isRunning());
    ASSERT_TRUE(waitFor([&] { return !transport.isReleasing(); }, 30.0));
    // This bridge ignores SIGTERM: only the kill at four seconds releases it.
    auto released = std::chrono::duration<double>(Clock::now() - started).count();
    EXPECT_GE(released, 3.9);
    useScript("normal");
    transport.launch(bridge);
    EXPECT_TRUE(transport.isRunning());
}

TEST(MuseTransport, ReleasingTheTransportWaitsOutTheStopScheduleOfAHungBridge)
{
    useScript("hang");
    auto started = Clock::now();
    {
        MuseTransport transport{kit::Environment::process()};
        transport.launch(bridge);
        drainUntil(transport, [](const auto& d) { return hasState(d, "ready"); });
    }
    auto waited = std::chrono::duration<double>(Clock::now() - started).count();
    EXPECT_GE(waited, 3.9); // the bridge did not outlive us holding the headband
}

// Gone from the process table, or ended and waiting for whoever adopted it to reap it.
bool ended(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string number, name, state;
    return !(stat >> number >> name >> state) || state == "Z";
}

TEST(MuseTransport, StoppingABridgeStopsWhatItStartedAndTellsTheConnectionLogOnly)
{
    struct Case {
        std::string script;
        std::vector<velmora::MuseReleaseNote> notes;
    } cases[] = {
        // The bridge and its helper ignore SIGTERM: only the kill at four seconds ends them.
        {"hang+helper",
         {{MuseTransport::terminateCode, MuseTransport::terminateText},
          {MuseTransport::killCode, MuseTransport::killText}}},
        // The bridge leaves when told to; the helper it started stays until the group is killed.
        {"normal+helper",
         {{MuseTransport::terminateCode, MuseTransport::terminateText},
          {MuseTransport::killCode, MuseTransport::killText}}},
    };
    for (const auto& item : cases) {
        testing_support::TemporaryFolder folder;
        const auto helperFile = folder.path() / "helper.pid";
        ::setenv("FAKE_MUSE_BRIDGE_HELPER_PID_FILE", helperFile.c_str(), 1);
        useScript(item.script);
        kit::LogCapture systemLog;
        pid_t helper = 0;
        {
            MuseTransport transport{kit::Environment::process()};
            transport.launch(bridge);
            drainUntil(transport, [](const auto& d) { return hasState(d, "ready"); });
            ASSERT_TRUE(waitFor([&] { return (std::ifstream(helperFile) >> helper) && helper > 0; }, 10))
                << item.script;
            transport.shutdown();
            EXPECT_TRUE(transport.isReleasing()) << item.script;
            ASSERT_TRUE(waitFor([&] { return !transport.isReleasing(); }, 30)) << item.script;
            EXPECT_EQ(transport.drainReleaseNotes(), item.notes) << item.script;
            EXPECT_TRUE(transport.drainReleaseNotes().empty()) << "taken once";
        }
        ::unsetenv("FAKE_MUSE_BRIDGE_HELPER_PID_FILE");
        EXPECT_TRUE(ended(helper)) << item.script << ": the helper outlived its bridge";
        if (!ended(helper)) {
            ::kill(helper, SIGKILL);
        }
        for (const auto& line : systemLog.lines()) {
            EXPECT_EQ(line.category.find("headband"), std::string::npos) << line.text;
        }
    }
}

TEST(MuseTransport, SendingToABridgeThatStoppedReadingReturnsAtOnceWithAnIssue)
{
    useScript("hang");
    MuseTransport transport{kit::Environment::process()};
    transport.launch(bridge);
    std::string big(8000, 'a');
    // Half a megabyte into a pipe nobody reads: a send that waited for room would never return.
    for (int index = 0; index < 64; ++index) {
        transport.send("connect", big);
    }
    EXPECT_EQ(drainUntil(transport, [](const auto& d) { return bool(d.issue); }).issue,
              MuseTransport::brokenPipeText);
}

TEST(MuseTransport, BadOutputIsRejectedWithAnIssueAndGoodLinesStillArrive)
{
    struct Case {
        std::string script;
        std::vector<std::string> issues;
    } cases[] = {
        // Five bad lines and a good one in one read: one issue.
        {"garbage", {tessavin::MuseEventQueue::invalidLineIssue}},
        // The rest of the long line, after the discarded 4 MB, is one invalid line of its own; the bridge
        // ends the line only when told, once the overflow has been drained.
        {"longline", {tessavin::MuseEventQueue::overflowIssue, tessavin::MuseEventQueue::invalidLineIssue}},
        {"stderrflood", {}},
    };
    for (const auto& item : cases) {
        useScript(item.script);
        MuseTransport transport{kit::Environment::process()};
        transport.launch(bridge);
        bool told = false;
        auto drained = drainUntil(
            transport,
            [&](const auto& d) {
                if (!d.issues.empty() && !told) {
                    transport.send("discover");
                    told = true;
                }
                return hasState(d, "ready");
            },
            60);
        EXPECT_TRUE(hasState(drained, "ready")) << item.script;
        EXPECT_EQ(drained.issues, item.issues) << item.script;
        EXPECT_TRUE(transport.isRunning()) << item.script;
    }
}

TEST(MuseTransport, AFloodingBridgeKeepsMemoryBoundedAndDropsSamples)
{
    useScript("flood");
    MuseTransport transport{kit::Environment::process()};
    transport.launch(bridge);
    // Many ticks' worth left unread. Where decoding is slow (a loaded machine, an instrumented build) the
    // reader needs a longer unread stretch to fall behind, so each window is twice the last; no window may
    // ever hold more than the bound.
    bool fellBehind = false;
    for (int milliseconds = 1500; milliseconds <= 12000 && !fellBehind; milliseconds *= 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        auto drained = transport.drain();
        EXPECT_LE(drained.events.size(), tessavin::MuseEventQueue::pendingLimit);
        fellBehind = drained.issue == tessavin::MuseEventQueue::behindIssue;
    }
    EXPECT_TRUE(fellBehind);
    transport.shutdown();
}

TEST(MuseTransport, RefusesAPathItShouldNotRun)
{
    useScript("normal");
    testing::internal::CaptureStderr();
    // In a folder of this run's own: with fixed names under /tmp, a run beside this one rewrote the
    // world-writable copy between its chmod and this run's launch.
    const testing_support::TemporaryFolder folder;
    std::string writable = (folder / "velmora-bridge-writable").string();
    std::filesystem::copy_file(bridge, writable);
    ::chmod(writable.c_str(), 0777);
    std::string plain = (folder / "velmora-bridge-plain").string();
    std::ofstream(plain) << "not a program";
    ::chmod(plain.c_str(), 0644);
    for (const std::string& path : {std::string("relative/bridge"), std::string("/nonexistent/bridge"),
                                    std::string("/tmp"), writable, plain}) {
        MuseTransport transport{kit::Environment::process()};
        try {
            transport.launch(path);
            ADD_FAILURE() << "launched " << path;
        } catch (const MuseTransportError& error) {
            EXPECT_EQ(error.code(), 2) << path;
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << path;
        }
        EXPECT_FALSE(transport.isRunning());
    }
    testing::internal::GetCapturedStderr();
}

TEST(MuseBridgeExecutable, ExpandsALeadingTildeOnly)
{
    kit::Environment environment(kit::Environment::Variables{{"HOME", "/home/ada"}});
    EXPECT_EQ(velmora::MuseBridgeExecutable::expandingHome("~/bin/b", environment), "/home/ada/bin/b");
    EXPECT_EQ(velmora::MuseBridgeExecutable::expandingHome("~", environment), "/home/ada");
    EXPECT_EQ(velmora::MuseBridgeExecutable::expandingHome("/a/~/b", environment), "/a/~/b");
    EXPECT_EQ(velmora::MuseBridgeExecutable::expandingHome("~ada/b", environment), "~ada/b");
}

TEST(MuseBridgeExecutable, TheEnvironmentThenThePreferenceThenTheDataFolderNameTheBridge)
{
    testing_support::TemporaryFolder folder;
    kit::Defaults defaults("org.sorelle.test", folder.path());
    kit::Environment empty(kit::Environment::Variables{{"HOME", "/home/ada"}, {"VELMORA_MUSE_BRIDGE", ""}});
    defaults.setString("ruriRiridePath", bridge);
    EXPECT_EQ(velmora::MuseBridgeExecutable::configuredPath(empty, defaults), "");
    EXPECT_FALSE(velmora::MuseBridgeExecutable::isUsable("", empty));
    kit::Environment plain(kit::Environment::Variables{{"HOME", "/home/ada"}});
    EXPECT_EQ(velmora::MuseBridgeExecutable::configuredPath(plain, defaults), bridge);
    EXPECT_TRUE(velmora::MuseBridgeExecutable::isUsable(bridge, plain));
    defaults.remove("ruriRiridePath");
    EXPECT_EQ(velmora::MuseBridgeExecutable::configuredPath(plain, defaults),
              "/home/ada/.local/share/Velmora/RuriRiride/RuriRiride");
    auto home = std::filesystem::path(bridge).parent_path();
    kit::Environment atHome(kit::Environment::Variables{{"HOME", home.string()}});
    EXPECT_TRUE(velmora::MuseBridgeExecutable::isUsable("~/fake_muse_bridge", atHome));
}

} // namespace
