// The live headband model against the fake bridge program, on the system's uptime clock: the bridge's
// processes, exits, crashes and hangs are real, so these tests wait out real recovery pauses and stop steps.
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

#include "kit/foundation/Log.hpp"
#include "support/doubles/LogCapture.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "velmora/headband/HeadbandLiveModel.hpp"
#include "velmora/headband/MuseTransport.hpp"
#include "TestPaths.hpp"
#include "velmora/headband/FakeMuseBridgeProgram.hpp"

namespace {

using Clock = std::chrono::steady_clock;

using headband_test::bridge;

class HeadbandLiveBridgeTest : public ::testing::Test {
  protected:
    void SetUp() override { ::unsetenv("FAKE_MUSE_BRIDGE_CRASH_FILE"); }
    void TearDown() override
    {
        if (model) {
            model->releaseBridge();
        }
    }

    void start(const std::string& script)
    {
        ::setenv("FAKE_MUSE_BRIDGE_SCRIPT", script.c_str(), 1);
        ::setenv("FAKE_MUSE_BRIDGE_CRASH_FILE", crashFile().c_str(), 1);
        velmora::HeadbandLiveEnvironment environment;
        environment.dataDirectory = folder.path() / "data";
        environment.defaults = std::make_shared<kit::Defaults>("bridge-tests", folder.path() / "prefs");
        environment.processEnvironment =
            kit::Environment(kit::Environment::Variables{{"VELMORA_MUSE_BRIDGE", bridge}});
        model = std::make_unique<velmora::HeadbandLiveModel>(
            std::make_unique<velmora::MuseTransport>(kit::Environment::process()), nullptr,
            std::move(environment));
    }

    std::string crashFile() const { return (folder.path() / "crash-now").string(); }
    void crashTheBridge() const { testing_support::TemporaryFolder::write(crashFile(), "x"); }

    // Ticks every 50 ms (the test's stand-in for the half-second tick) until the condition holds.
    template <class Condition> bool tickUntil(Condition condition, double seconds = 10)
    {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < deadline) {
            model->tick(kit::SystemUptimeClock::shared().uptime());
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    bool logged(const std::string& code) const
    {
        for (const auto& entry : model->connectionDiagnostics()) {
            if (entry.code == code) {
                return true;
            }
        }
        return false;
    }
    void scanAndConnect()
    {
        model->scan();
        ASSERT_TRUE(tickUntil([&] { return !model->devices().empty(); }));
        model->connect(model->devices().front());
        ASSERT_TRUE(tickUntil([&] { return model->state() == "connected"; }));
    }

    testing_support::TemporaryFolder folder;
    std::unique_ptr<velmora::HeadbandLiveModel> model;
};

TEST_F(HeadbandLiveBridgeTest, ACrashedBridgeIsRestartedAndTheHeadbandFoundAndConnectedAgain)
{
    start("one");
    scanAndConnect();
    // The bridge names the headband in its own line after the one saying it connected.
    EXPECT_TRUE(tickUntil([&] { return model->deviceModel() == "Muse S Athena"; })) << model->deviceModel();
    // The samples reach the pipeline.
    EXPECT_TRUE(tickUntil([&] { return model->pipeline().health().contains("eeg") && model->battery(); }));

    crashTheBridge();
    ASSERT_TRUE(tickUntil([&] { return model->state() == "recovering"; }));
    EXPECT_TRUE(logged("helperExit"));
    EXPECT_EQ(model->lastError(), "采集桥被信号 11 终止");
    EXPECT_EQ(model->disconnectCount(), 1);

    ASSERT_TRUE(tickUntil([&] { return model->state() == "connected"; }));
    EXPECT_TRUE(logged("retry"));
    EXPECT_TRUE(logged("rediscovered"));
    EXPECT_EQ(model->recovery().attempts(), 1);
    EXPECT_FALSE(model->lastError());
}

// What the stand-in streams must pass the same contract and sample clocks a headband's data does, or a
// developer without a headband sees a connected lab with nothing in it.
TEST_F(HeadbandLiveBridgeTest, TheStandInsStreamsAreAcceptedAndAnalysedAsAHeadbandsAre)
{
    start("normal");
    scanAndConnect();
    const auto accepted = [&](const std::string& stream) -> std::int64_t {
        const auto found = model->pipeline().health().find(stream);
        return found == model->pipeline().health().end() ? 0 : found->second.accepted;
    };
    // Two seconds of EEG, and a usable signal in the analysis once the headband's quality evidence
    // has re-armed it.
    const bool flowing = tickUntil(
        [&] {
            return accepted("eeg") >= 512 && accepted("accel") > 0 && accepted("gyro") > 0 &&
                   accepted("optics") > 0 && model->pipeline().analyzer().snapshot().eegAvailable();
        },
        30);
    for (const std::string stream : {"eeg", "accel", "gyro", "optics"}) {
        const auto found = model->pipeline().health().find(stream);
        if (found == model->pipeline().health().end()) {
            ADD_FAILURE() << stream << " never arrived";
            continue;
        }
        const auto& health = found->second;
        EXPECT_GT(health.accepted, 0) << stream << " received " << health.received;
        // The stand-in's own faults; a starved machine may still make a sample late or a stream silent.
        for (const std::string reason :
             {"invalidMetadata", "unsupportedContract", "missingVector", "timelineGap"}) {
            EXPECT_FALSE(health.reasons.contains(reason))
                << stream << ": " << reason << " " << health.reasons.at(reason) << " of " << health.received;
        }
    }
    EXPECT_TRUE(flowing) << "usable EEG channels: "
                         << model->pipeline().analyzer().snapshot().usableEEGChannels.size()
                         << ", feedback: " << model->pipeline().feedbackReason();
}

TEST_F(HeadbandLiveBridgeTest, ABridgeThatKeepsCrashingIsGivenUpAfterThreeRecoveries)
{
    start("one");
    scanAndConnect();
    int crashes = 0;
    // One crash per connection: on a loaded machine the model may still read "connected" for a few ticks
    // after the bridge went down, and that is not a new connection to crash.
    bool crashedThisConnection = false;
    ASSERT_TRUE(tickUntil(
        [&] {
            if (model->state() != "connected") {
                crashedThisConnection = false;
            } else if (!crashedThisConnection && !std::filesystem::exists(crashFile())) {
                crashTheBridge();
                ++crashes;
                crashedThisConnection = true;
            }
            return model->recoveryExhausted();
        },
        40));
    EXPECT_EQ(crashes, 4);
    EXPECT_EQ(model->state(), "disconnected");
    EXPECT_EQ(model->status(), "三次恢复未成功，请重新扫描");
    EXPECT_EQ(model->retryDescription(), "自动重连已停止");
    EXPECT_EQ(model->disconnectCount(), 4);
}

TEST_F(HeadbandLiveBridgeTest, TwoHeadbandsOfOneNameStopTheRecoveryForTheUsersChoice)
{
    start("normal");
    scanAndConnect();
    crashTheBridge();
    ASSERT_TRUE(tickUntil([&] { return model->status() == "发现多个同名头带，请手动选择设备。"; }));
    EXPECT_EQ(model->state(), "scanning");
    EXPECT_EQ(model->devices().size(), 2u);
    EXPECT_TRUE(logged("ambiguousDevice"));
}

TEST_F(HeadbandLiveBridgeTest, AHungBridgeIsKilledOnScheduleAndTheNextScanWaitsForIt)
{
    kit::LogCapture systemLog;
    start("hang");
    model->scan();
    tickUntil([] { return false; }, 0.5); // the bridge has started and said it is ready
    const auto stopped = Clock::now();
    model->shutdown();
    model->scan(); // the hung bridge still holds on: the scan waits for its release, without blocking us
    EXPECT_EQ(model->status(), "正在释放上次连接，随后扫描…");
    ASSERT_TRUE(tickUntil([&] { return model->status() == "正在扫描附近的 Muse…"; }, 30));
    const double waited = std::chrono::duration<double>(Clock::now() - stopped).count();
    EXPECT_GE(waited, 3.9);
    EXPECT_EQ(model->state(), "scanning");
    // Each stop step is in the connection log, as every connection step is, and nothing went to the
    // system log.
    EXPECT_TRUE(logged(velmora::MuseTransport::terminateCode));
    EXPECT_TRUE(logged(velmora::MuseTransport::killCode));
    for (const auto& line : systemLog.lines()) {
        EXPECT_EQ(line.category.find("headband"), std::string::npos) << line.text;
    }
}

TEST_F(HeadbandLiveBridgeTest, ABridgeThatExitsByItselfIsShownWithItsStatus)
{
    struct Row {
        std::string script;
        std::string text;
    };
    for (const Row& row : {Row{"exit:0", "采集桥已退出（状态 0）"}, Row{"exit:3", "采集桥已退出（状态 3）"},
                           Row{"signal:9", "采集桥被信号 9 终止"}}) {
        start(row.script);
        model->scan();
        ASSERT_TRUE(tickUntil([&] { return model->state() == "unavailable"; })) << row.script;
        EXPECT_EQ(model->status(), row.text);
        EXPECT_EQ(model->lastError(), row.text);
        EXPECT_TRUE(logged("helperExit"));
        model->releaseBridge();
    }
}

TEST_F(HeadbandLiveBridgeTest, GarbageFromTheBridgeIsOneIssueAndTheScanGoesOn)
{
    start("garbage");
    model->scan();
    ASSERT_TRUE(tickUntil([&] { return logged("transport"); }));
    EXPECT_EQ(model->lastError(), "采集协议中出现无效数据行，已重置分析连续段");
    EXPECT_EQ(model->state(), "scanning");
}

TEST_F(HeadbandLiveBridgeTest, ABridgePathThatOthersMayRewriteIsRefused)
{
    const auto copy = folder.path() / "bridge";
    std::filesystem::copy_file(bridge, copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all | std::filesystem::perms::group_all);
    ::setenv("FAKE_MUSE_BRIDGE_SCRIPT", "one", 1);
    velmora::HeadbandLiveEnvironment environment;
    environment.dataDirectory = folder.path() / "data";
    environment.defaults = std::make_shared<kit::Defaults>("bridge-tests", folder.path() / "prefs");
    environment.processEnvironment =
        kit::Environment(kit::Environment::Variables{{"VELMORA_MUSE_BRIDGE", copy.string()}});
    model = std::make_unique<velmora::HeadbandLiveModel>(
        std::make_unique<velmora::MuseTransport>(kit::Environment::process()), nullptr,
        std::move(environment));
    EXPECT_FALSE(model->hasHelper());
    model->scan();
    EXPECT_EQ(model->state(), "unavailable");
    EXPECT_EQ(model->status(), "外置采集桥不可用");
    ASSERT_TRUE(model->lastError());
    EXPECT_TRUE(model->lastError()->starts_with("采集桥可被他人改写，拒绝启动："));
}

} // namespace
