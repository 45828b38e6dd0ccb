// The sound's thread asking the desktop's real-time broker for its priority, against a broker of the test's
// own on a private bus standing for the system bus: the request names this thread and the level asked, a
// refusal and a missing broker read as "not granted" with the reason, and nothing waits for long.
#include "kit/audio/rtkit/RealtimeKit.hpp"

#include "helpers/ChildWithOutput.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>
#include "TestPaths.hpp"

namespace {

using sorelle_test::ChildWithOutput;

// A private bus with a broker on it, which the calls in this process take for the system bus.
struct BrokerOnABus {
    ChildWithOutput bus{"dbus-daemon", {"--session", "--print-address=1", "--nofork"}};
    std::string address = bus.readLine();
    std::optional<ChildWithOutput> broker;

    explicit BrokerOnABus(bool refuses)
    {
        if (address.empty()) {
            return;
        }
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
        std::vector<std::string> arguments{std::string(SORELLE_SOURCE_DIR) +
                                           "/tests/helpers/realtime_kit.py"};
        if (refuses) {
            arguments.push_back("--refuse");
        }
        broker.emplace("/usr/bin/python3", arguments,
                       std::vector<std::string>{"DBUS_SYSTEM_BUS_ADDRESS=" + address});
        ready = broker->readLine() == "ready";
    }
    ~BrokerOnABus() { ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS"); }
    // The broker's next request line, parsed.
    nlohmann::json request()
    {
        pollfd watched{broker->output(), POLLIN, 0};
        if (::poll(&watched, 1, 60000) != 1) {
            return {};
        }
        return nlohmann::json::parse(broker->readLine(), nullptr, false);
    }
    bool ready = false;
};

TEST(RealtimeKit, AsksTheBrokerForThisThreadAtTheLevelGivenAndSetsTheLimitItRequires)
{
    BrokerOnABus broker(false);
    if (!broker.ready) {
        GTEST_SKIP() << "dbus-daemon or python3-gi is not installed";
    }
    const pid_t self = gettid();
    const auto realtime = kit::RealtimeKit::makeThreadRealtime(self, 4);
    EXPECT_TRUE(realtime.granted) << realtime.error;
    const auto asked = broker.request();
    EXPECT_EQ(asked.value("method", ""), "MakeThreadRealtime");
    EXPECT_EQ(asked.value("thread", 0), self);
    EXPECT_EQ(asked.value("level", 0), 4);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_RTTIME, &limit), 0);
    EXPECT_LE(limit.rlim_max, rlim_t(kit::RealtimeKit::rttimeLimitMicroseconds))
        << "the broker grants nothing to a process without a real-time CPU limit";

    const auto nice = kit::RealtimeKit::makeThreadHighPriority(self, -11);
    EXPECT_TRUE(nice.granted) << nice.error;
    const auto niceAsked = broker.request();
    EXPECT_EQ(niceAsked.value("method", ""), "MakeThreadHighPriority");
    EXPECT_EQ(niceAsked.value("level", 0), -11);
}

TEST(RealtimeKit, ARefusalOrNoBrokerIsNotGrantedAndSaysWhy)
{
    {
        BrokerOnABus broker(true);
        if (!broker.ready) {
            GTEST_SKIP() << "dbus-daemon or python3-gi is not installed";
        }
        const auto refused = kit::RealtimeKit::makeThreadRealtime(gettid(), 4);
        EXPECT_FALSE(refused.granted);
        EXPECT_NE(refused.error.find("not permitted"), std::string::npos) << refused.error;
    }
    // A bus without a broker, then no bus at all.
    ChildWithOutput bus("dbus-daemon", {"--session", "--print-address=1", "--nofork"});
    const std::string address = bus.readLine();
    ASSERT_FALSE(address.empty());
    for (const std::string& at : {address, std::string("unix:path=/nonexistent/system_bus_socket")}) {
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", at.c_str(), 1);
        const auto answer = kit::RealtimeKit::makeThreadHighPriority(gettid(), -11);
        EXPECT_FALSE(answer.granted) << at;
        EXPECT_FALSE(answer.error.empty()) << at;
    }
    ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

} // namespace
