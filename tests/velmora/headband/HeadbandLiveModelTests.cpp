/*
 * Drives the headband model through its connection life with a fake transport and a clock the
 * tests move by hand. Scripted bridge messages and crashes are queued on the transport; the model
 * takes them in on its ticks and answers with commands, state, status text and a connection log.
 * Much of the code follows the recovery after a lost connection, where waiting times, the attempt
 * count and the transport's release state decide the next step. Other tests cover where the bridge
 * path and preferences come from and how unusual messages are handled.
 */
#include "HeadbandLiveFixture.hpp"

namespace {

using testing_support::bridgeDevices;
using testing_support::bridgeError;
using testing_support::bridgeStatus;
using Phase = tessavin::MuseConnectionRecovery::Phase;

// Adds a view of the connection log reduced to its codes. The model's order is kept, newest first,
// so the front code is the latest event.
class HeadbandLiveModelTest : public testing_support::HeadbandLiveFixture {
  protected:
    std::vector<std::string> logCodes() const
    {
        std::vector<std::string> codes;
        for (const auto& entry : model->connectionDiagnostics()) {
            codes.push_back(entry.code);
        }
        return codes;
    }
    bool logged(const std::string& code) const
    {
        // The codes are held in a local because each call builds a new vector, and both iterators
        // must come from the same one.
        auto codes = logCodes();
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    }
};

TEST_F(HeadbandLiveModelTest, AFreshModelsIdleTicksPublishNothing)
{
    // Five seconds of ticks on an untouched model must leave the revision at zero, so that an
    // unused headband causes no announcements.
    for (int index = 0; index < 10; ++index) {
        advance(0.5);
    }
    EXPECT_EQ(model->revision(), 0);
    EXPECT_EQ(announcements, 0);
    EXPECT_EQ(model->state(), "idle");
    EXPECT_EQ(model->status(), "在应用内扫描，不需要系统蓝牙配对");
    EXPECT_EQ(transport->launches, 0);

    // A leftover makes the next tick run in full, which clears it; then the ticks are idle again.
    connectHeadband();
    advance(3);
    model->shutdown();
    EXPECT_GT(model->connectionDuration(), 0);
    // The baseline is taken after the shutdown, so the next rise can come only from the tick that
    // clears the leftover duration.
    const auto before = model->revision();
    advance(0.5);
    EXPECT_EQ(model->revision(), before + 1);
    EXPECT_EQ(model->connectionDuration(), 0);
    advance(0.5);
    advance(0.5);
    EXPECT_EQ(model->revision(), before + 1);
}

TEST_F(HeadbandLiveModelTest, TheStopStepsOfABridgeBeingLetGoGoToTheConnectionLogOnAnIdleTick)
{
    // The transport hands its notes over oldest first, while the log puts each new entry in front,
    // so the two appear in reverse.
    transport->releaseNotes = {{"releaseTerminate", "终止"}, {"releaseKill", "强制结束"}};
    advance(0.5);
    const auto& log = model->connectionDiagnostics();
    ASSERT_EQ(log.size(), 2u);
    // Newest first.
    EXPECT_EQ(log[0].code, "releaseKill");
    EXPECT_EQ(log[0].message, "强制结束");
    EXPECT_EQ(log[1].code, "releaseTerminate");
    EXPECT_GT(announcements, 0);
    advance(0.5);
    EXPECT_EQ(model->connectionDiagnostics().size(), 2u) << "each step logged once";
}

TEST_F(HeadbandLiveModelTest, TheBridgePathComesFromTheEnvironmentThenThePreferenceThenTheDataFolder)
{
    defaults->setString("ruriRiridePath", "/usr/bin/true");
    makeModel({{"VELMORA_MUSE_BRIDGE", ""}});
    EXPECT_EQ(model->helperPath(), "");
    EXPECT_FALSE(model->hasHelper());

    // With the variable absent rather than set, the stored preference decides. Once that is
    // removed too, the path falls back to the data folder, where XDG_DATA_HOME is used rather than
    // HOME.
    const kit::Environment::Variables withoutVariable = {
        {"HOME", folder.path().string()}, {"XDG_DATA_HOME", (folder.path() / "share").string()}};
    makeModel(withoutVariable);
    EXPECT_EQ(model->helperPath(), "/usr/bin/true");
    EXPECT_TRUE(model->hasHelper());
    defaults->remove("ruriRiridePath");
    makeModel(withoutVariable);
    EXPECT_EQ(model->helperPath(),
              (folder.path() / "share" / "Velmora" / "RuriRiride" / "RuriRiride").string());
    // Nothing was put at the default place, so a path is known but there is no bridge to run.
    EXPECT_FALSE(model->hasHelper());
}

// The EEG mode and the views ask whether the bridge may be run twice a second, hidden window or not: the
// file is looked at again only once its answer is old or the path changed, and a bridge installed or
// removed meanwhile still shows.
TEST_F(HeadbandLiveModelTest, TheBridgeFileIsLookedAtOnlyWhenItsAnswerIsOldOrThePathChanged)
{
    std::vector<std::string> looks;
    bool installed = false;
    // The lambda refers to the two locals, so the test can flip the answer and count the looks
    // without building another model.
    bridgeUsable = [&](std::string_view path) {
        looks.emplace_back(path);
        return installed;
    };
    makeModel();
    for (int tick = 0; tick < 120; ++tick) { // a minute of half-second ticks, two questions a tick
        EXPECT_FALSE(model->hasHelper());
        EXPECT_FALSE(model->hasHelper());
        advance(0.5);
    }
    // 240 questions over 60 s may cause at most seven looks. The lower bound matters as much: an
    // answer kept forever would pass the upper one.
    EXPECT_LE(looks.size(), 7u) << "looks at the bridge file over 60 s of ticks";
    EXPECT_GE(looks.size(), 6u) << "a bridge installed meanwhile must still be seen";

    installed = true;
    // Moving on by exactly the lifetime is enough to make the old answer stale.
    advance(velmora::HeadbandLiveModel::bridgeCheckLifetime);
    EXPECT_TRUE(model->hasHelper()) << "a bridge installed since the last look";

    // The earlier looks are cleared so that the count below covers only the new path. No time
    // passes before the question, so the change of path alone must cause the look.
    looks.clear();
    panels->answerOpen({folder.path() / "other-bridge"});
    model->chooseHelper();
    EXPECT_TRUE(model->hasHelper());
    ASSERT_EQ(looks.size(), 1u) << "a newly chosen path is looked at at once";
    EXPECT_EQ(looks[0], (folder.path() / "other-bridge").string());
}

TEST_F(HeadbandLiveModelTest, AStoredEyeSettingThatIsNotAFlagReadsAsOnAndIsWrittenBack)
{
    // A text is stored where a flag belongs. The model falls back to on and repairs the stored
    // value, so later readers find a real flag.
    defaults->setString("recordEyeIntervals", "no");
    makeModel();
    EXPECT_TRUE(model->recordEyeIntervals());
    EXPECT_EQ(defaults->boolValue("recordEyeIntervals"), true);
    model->setRecordEyeIntervals(false);
    // A proper false must survive a new model, which shows that the fallback applies only to
    // values that are not flags.
    makeModel();
    EXPECT_FALSE(model->recordEyeIntervals());
}

TEST_F(HeadbandLiveModelTest, WithoutItsPreferencesSuiteTheModelKeepsValuesInMemoryOnly)
{
    // The key is cleared first because the fixture's own model works on the same defaults;
    // otherwise the last check could find a value that the isolated model never wrote.
    defaults->remove("recordEyeIntervals");
    velmora::HeadbandLiveEnvironment environment;
    environment.dataDirectory = folder.path() / "data";
    environment.preferencesUnavailable = true;
    environment.processEnvironment =
        kit::Environment(kit::Environment::Variables{{"VELMORA_MUSE_BRIDGE", "/usr/bin/true"}});
    environment.fileSystem = files;
    // This second model has its own transport but shares the fixture's clock. Its setting must
    // change in memory while the shared defaults stay untouched.
    velmora::HeadbandLiveModel isolated(std::make_unique<testing_support::FakeMuseTransport>(), clock,
                                        std::move(environment));
    isolated.setRecordEyeIntervals(false);
    EXPECT_FALSE(isolated.recordEyeIntervals());
    EXPECT_FALSE(defaults->contains("recordEyeIntervals"));
}

TEST_F(HeadbandLiveModelTest, ScanFindsConnectsAndHoldsTheActivityUntilDisconnect)
{
    model->scan();
    EXPECT_EQ(model->state(), "scanning");
    EXPECT_EQ(model->status(), "正在扫描附近的 Muse…");
    ASSERT_TRUE(transport->sentCommand("discover"));
    deliver({bridgeStatus("ready"), bridgeDevices({{"A1", "Muse-0A1F", -60, std::nullopt}})});
    EXPECT_EQ(model->state(), "scanning"); // a "ready" status never changes the state
    ASSERT_EQ(model->devices().size(), 1u);

    // The name is that of the listed headband but the id is not, so a matching name alone does not
    // start a connection.
    model->connect({"Z9", "Muse-0A1F", std::nullopt, std::nullopt}); // not listed: nothing
    EXPECT_EQ(model->state(), "scanning");
    model->connect(model->devices().front());
    EXPECT_EQ(model->state(), "connecting");
    EXPECT_EQ(model->status(), "正在连接头带并读取实际型号…");
    EXPECT_EQ(transport->sent.back().command, "connect");
    EXPECT_EQ(transport->sent.back().id, "A1");
    EXPECT_EQ(transport->sent.back().preset, "auto");
    EXPECT_TRUE(model->activityHeld());

    // The bridge repeats its configuring status, and all four messages arrive in one delivery. The
    // log must hold that state once, since only a change is worth an entry.
    deliver({bridgeStatus("configuring"), bridgeStatus("configuring"), bridgeStatus("connected"),
             synthetic::deviceInfo("Muse S", "51")});
    EXPECT_EQ(model->state(), "connected");
    EXPECT_EQ(model->status(), "真实头带已连接");
    EXPECT_EQ(model->deviceModel(), "Muse S");
    EXPECT_EQ(model->recovery().phase(), Phase::streaming);
    const auto codes = logCodes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "state-configuring"), 1);

    model->scan(); // guarded while connected
    EXPECT_EQ(model->state(), "connected");

    model->disconnect();
    EXPECT_EQ(model->state(), "disconnected");
    EXPECT_EQ(model->status(), "已断开，海洋回到自然节奏");
    // The activity was taken when connecting began and must be given back here, together with the
    // bridge process.
    EXPECT_FALSE(model->activityHeld());
    EXPECT_FALSE(transport->running);
    EXPECT_FALSE(model->recoveryExhausted());
    EXPECT_EQ(logCodes().front(), "manualDisconnect");
}

TEST_F(HeadbandLiveModelTest, AManualScanWaitsForTheReleasingBridgeAndGivesUpAfterFiveSeconds)
{
    transport->releasing = true;
    model->scan();
    EXPECT_EQ(model->status(), "正在释放上次连接，随后扫描…");
    // While the old bridge is being released no new one may start. The scan is remembered, and the
    // first tick after the release launches it.
    EXPECT_EQ(transport->launches, 0);
    advance(2);
    transport->releasing = false;
    advance(0.5);
    EXPECT_EQ(model->state(), "scanning");
    EXPECT_EQ(transport->launches, 1);

    model->stopScan();
    EXPECT_EQ(model->state(), "ready");
    transport->releasing = true;
    model->scan();
    // The limit is checked from both sides: after 4.5 s the model still waits, and the tick at 5 s
    // gives up.
    advance(4.5);
    EXPECT_EQ(model->state(), "scanning");
    advance(0.5);
    EXPECT_EQ(model->state(), "unavailable");
    EXPECT_EQ(model->status(), "采集桥释放超时，请重新扫描");
    EXPECT_EQ(model->lastError(), "采集桥释放超时，请重新扫描");
    EXPECT_EQ(logCodes().front(), "releaseTimeout");
}

TEST_F(HeadbandLiveModelTest, ABridgeThatCannotBeLaunchedLeavesTheModelUnavailableWithTheReason)
{
    // The general status text stays fixed, while the transport's own reason goes to the last
    // error, where the user can read which file was refused.
    transport->launchFailure = velmora::MuseTransportError(2, "采集桥可被他人改写，拒绝启动：/tmp/x");
    model->scan();
    EXPECT_EQ(model->state(), "unavailable");
    EXPECT_EQ(model->status(), "外置采集桥不可用");
    EXPECT_EQ(model->lastError(), "采集桥可被他人改写，拒绝启动：/tmp/x");
}

TEST_F(HeadbandLiveModelTest, ALostConnectionIsRecoveredOnTheTwoFourEightSchedule)
{
    connectHeadband();
    deliver({bridgeStatus("disconnected")});
    EXPECT_EQ(model->state(), "recovering");
    EXPECT_EQ(model->lastError(), "SDK 报告蓝牙连接中断");
    EXPECT_EQ(model->recovery().attempts(), 1);
    EXPECT_EQ(model->disconnectCount(), 1);
    EXPECT_EQ(model->retryDescription(), "将在 2 秒后重新扫描（1/3）");
    EXPECT_FALSE(transport->running);

    advance(1.5);
    // After 1.5 s of the two-second pause the launch count is still that of the first connection.
    EXPECT_EQ(transport->launches, 1);
    advance(0.5); // due: the bridge is restarted for a recovery scan
    EXPECT_EQ(transport->launches, 2);
    EXPECT_EQ(model->status(), "正在重新扫描上次选择的头带…");
    EXPECT_EQ(model->retryDescription(), "重新扫描（1/3）");
    EXPECT_EQ(logCodes().front(), "retry");
    EXPECT_EQ(transport->sent.back().command, "discover");

    // Two headbands are found, but only one bears the remembered name, so it is chosen without
    // asking the user.
    deliver(
        {bridgeDevices({{"A1", "Muse-0A1F", -60, std::nullopt}, {"C3", "Muse-77AA", -80, std::nullopt}})});
    EXPECT_EQ(model->state(), "connecting");
    EXPECT_EQ(model->status(), "已重新找到头带，正在连接…");
    EXPECT_EQ(model->retryDescription(), "恢复连接（1/3）");
    EXPECT_EQ(transport->sent.back().command, "connect");
    EXPECT_EQ(transport->sent.back().id, "A1");
    EXPECT_TRUE(logged("rediscovered"));
    deliver({bridgeStatus("connected")});
    EXPECT_EQ(model->state(), "connected");
    // Reconnecting clears the retry text and the error but not the attempt count, which is why the
    // next failure waits four seconds and not two again.
    EXPECT_EQ(model->retryDescription(), "");
    EXPECT_FALSE(model->lastError());

    // Second and third failures wait 4 and 8 s; the fourth gives up.
    const std::array<double, 2> pauses = {4, 8};
    for (double pause : pauses) {
        // This error carries a code that counts as an interruption. One without a code is only
        // logged and leaves the connection alone.
        deliver({bridgeError("busy", std::nullopt)});
        EXPECT_EQ(model->state(), "recovering");
        EXPECT_EQ(*model->recovery().due() - clock->uptime(), pause);
        advance(pause);
        deliver({bridgeDevices({{"A1", "Muse-0A1F", -60, std::nullopt}})});
        deliver({bridgeStatus("connected")});
        ASSERT_EQ(model->state(), "connected");
    }
    EXPECT_EQ(model->recovery().attempts(), 3);
    deliver({bridgeStatus("disconnected", std::string("蓝牙断开"))});
    EXPECT_EQ(model->state(), "disconnected");
    EXPECT_EQ(model->status(), "三次恢复未成功，请重新扫描");
    EXPECT_EQ(model->retryDescription(), "自动重连已停止");
    EXPECT_TRUE(model->recoveryExhausted());
    EXPECT_FALSE(model->activityHeld());
    // One disconnect, two busy errors and the last disconnect make four interruptions, though only
    // three of them were given a recovery attempt.
    EXPECT_EQ(model->disconnectCount(), 4);

    // A "connected" status now is ignored: the recovery has stopped.
    deliver({bridgeStatus("connected")});
    EXPECT_EQ(model->state(), "disconnected");
}

TEST_F(HeadbandLiveModelTest, ThirtyStableSecondsEarnTheAttemptsBack)
{
    connectHeadband();
    deliver({bridgeError("connectionTimeout", std::string("超时"))});
    advance(2);
    deliver({bridgeDevices({{"A1", "Muse-0A1F", -60, std::nullopt}})});
    deliver({bridgeStatus("connected"), synthetic::deviceInfo("Muse S", "51")});
    // Being connected again does not yet forgive the failure; the attempt is still counted at this
    // point.
    ASSERT_EQ(model->recovery().attempts(), 1);
    restartStreamClock();
    // 31 s is just past the stable time needed. Samples have to flow throughout, because 12 s
    // without EEG would itself count as a stall and start another recovery.
    stream(31);
    EXPECT_EQ(model->recovery().attempts(), 0);
    EXPECT_EQ(model->state(), "connected");
}

// Three different failures in a row each use up one attempt: the stall is the first, the slow
// release the second and the empty scan the third. The pauses between them follow the same growing
// schedule as for a lost connection.
TEST_F(HeadbandLiveModelTest, AStalledStreamTimedOutScanAndSlowReleaseEachRestartTheRecovery)
{
    connectHeadband();
    advance(11.5);
    EXPECT_EQ(model->state(), "connected");
    advance(0.5); // 12 s without EEG
    EXPECT_EQ(model->state(), "recovering");
    EXPECT_EQ(logCodes().front(), "streamStalled");

    // The restart finds the old bridge still releasing: it waits, then gives up after 5 s.
    transport->releasing = true;
    // The first pause of two seconds ends here, and the restart meets a transport that is still
    // releasing, so the model waits instead of launching.
    advance(2);
    EXPECT_EQ(model->status(), "正在释放上次连接，随后扫描…");
    EXPECT_EQ(model->retryDescription(), "等待采集桥退出");
    advance(4.5);
    EXPECT_EQ(model->state(), "recovering");
    advance(0.5);
    EXPECT_EQ(logCodes().front(), "recoveryTimeout");
    EXPECT_EQ(model->lastError(), "采集桥释放超时，请重新扫描");

    // The next restart runs, but the scan finds nothing within 12 s.
    transport->releasing = false;
    // The slow release was the second failure, so the pause before this restart is four seconds.
    advance(4);
    EXPECT_EQ(model->recovery().phase(), Phase::scanning);
    advance(12);
    EXPECT_EQ(model->lastError(), "扫描或连接超时");
    EXPECT_EQ(model->recovery().attempts(), 3);
}

TEST_F(HeadbandLiveModelTest, TwoHeadbandsOfTheRememberedNameHandTheChoiceBackToTheUser)
{
    connectHeadband();
    deliver({bridgeStatus("disconnected")});
    advance(2);
    // Both headbands carry the remembered name. The id used before does not settle it, even though
    // A1 is in the list again.
    deliver(
        {bridgeDevices({{"A1", "Muse-0A1F", -60, std::nullopt}, {"B2", "Muse-0A1F", -70, std::nullopt}})});
    EXPECT_EQ(model->state(), "scanning");
    EXPECT_EQ(model->status(), "发现多个同名头带，请手动选择设备。");
    EXPECT_EQ(model->lastError(), "发现多个同名头带，请手动选择设备。");
    EXPECT_EQ(model->recovery().phase(), Phase::stopped);
    // Stopping for a choice is not the same as running out of attempts, so the exhausted flag
    // stays off and the found devices remain selectable.
    EXPECT_FALSE(model->recoveryExhausted());
    EXPECT_EQ(model->devices().size(), 2u);
    model->connect(model->devices()[1]);
    EXPECT_EQ(transport->sent.back().id, "B2");
}

TEST_F(HeadbandLiveModelTest, EventsBehindADisconnectInTheSameDrainAreDropped)
{
    connectHeadband();
    // The queue order is the point of the test: a sample before the disconnect, then a battery
    // report and an error behind it, all drained by one tick.
    transport->queued.push_back(synthetic::eegSample({1, 2, 3, 4}, 4, clock->uptime()));
    transport->queued.push_back(bridgeStatus("disconnected"));
    tessavin::RuriRirideEvent battery("battery");
    battery.percent = 50;
    transport->queued.push_back(battery);
    transport->queued.push_back(bridgeError(std::nullopt, std::string("后面的错误")));
    advance(0.5);
    EXPECT_EQ(model->state(), "recovering");
    // Had the late error been handled, it would have left its code in the log and replaced the
    // text of the interruption.
    EXPECT_FALSE(logged("sdkError"));
    EXPECT_EQ(model->lastError(), "SDK 报告蓝牙连接中断");
}

TEST_F(HeadbandLiveModelTest, ABridgeThatEndsWithoutARecoveryMakesTheModelUnavailable)
{
    // A headband is found but none is connected, so there is nothing to recover and the exit ends
    // in the unavailable state with an empty device list.
    model->scan();
    deliver({bridgeDevices({{"A1", "Muse-0A1F", -60, std::nullopt}})});
    transport->crash("采集桥被信号 9 终止");
    advance(0.5);
    EXPECT_EQ(model->state(), "unavailable");
    EXPECT_EQ(model->status(), "采集桥被信号 9 终止");
    EXPECT_EQ(model->lastError(), "采集桥被信号 9 终止");
    EXPECT_TRUE(model->devices().empty());
    EXPECT_EQ(logCodes().front(), "helperExit");

    // While connected, the same exit is an interruption that the recovery handles.
    connectHeadband();
    transport->crash("采集桥已退出（状态 0）");
    advance(0.5);
    EXPECT_EQ(model->state(), "recovering");
    EXPECT_EQ(model->lastError(), "采集桥已退出（状态 0）");
}

TEST_F(HeadbandLiveModelTest, RetryTextRoundsTheSecondsLeftUp)
{
    connectHeadband();
    deliver({bridgeStatus("disconnected")});
    // A first failure and reconnection are played through because the second pause of four seconds
    // is needed for the fraction below.
    advance(2);
    deliver({bridgeDevices({{"A1", "Muse-0A1F", -60, std::nullopt}})});
    deliver({bridgeStatus("connected")});
    deliver({bridgeStatus("disconnected")}); // second failure: due in 4 s
    advance(0.8);                            // 3.2 s left at this tick
    // Of four seconds 0.8 have passed, leaving 3.2. Rounding up shows 4, where rounding to the
    // nearest would show 3.
    EXPECT_EQ(model->retryDescription(), "将在 4 秒后重新扫描（2/3）");
}

TEST_F(HeadbandLiveModelTest, DispatchRulesForBatteryErrorsNoticesAndUnknownWords)
{
    connectHeadband();
    struct Row {
        std::optional<double> percent;
        std::optional<double> shown;
    };
    // The row order matters. 100.5 follows a valid 100 and must clear it, not keep it, while 0 is
    // a real reading and not an absent one. The last row also leaves the 0 that the end of the
    // test expects.
    for (const Row& row :
         {Row{100, 100}, Row{100.5, std::nullopt}, Row{std::nullopt, std::nullopt}, Row{0, 0}}) {
        tessavin::RuriRirideEvent battery("battery");
        battery.percent = row.percent;
        deliver({battery});
        EXPECT_EQ(model->battery(), row.shown);
    }

    // An error with neither code nor text gets a default message and a general log code, and the
    // connection goes on.
    deliver({bridgeError(std::nullopt, std::nullopt)});
    EXPECT_EQ(model->lastError(), "采集错误");
    EXPECT_EQ(logCodes().front(), "sdkError");
    EXPECT_EQ(model->state(), "connected");

    tessavin::RuriRirideEvent notice("deviceNotice");
    deliver({notice});
    EXPECT_EQ(logCodes().front(), "deviceNotice");
    EXPECT_EQ(model->connectionDiagnostics().front().message, "设备状态变化");

    // A status word the model does not know becomes both its state and its text. That also takes
    // it out of the connected state, which the battery check below relies on.
    deliver({bridgeStatus("warming")});
    EXPECT_EQ(model->state(), "warming");
    EXPECT_EQ(model->status(), "warming");

    // A battery event outside "connected" is ignored.
    tessavin::RuriRirideEvent battery("battery");
    battery.percent = 42;
    deliver({battery});
    EXPECT_EQ(model->battery(), 0);
}

TEST_F(HeadbandLiveModelTest, ANeedsUpdateStatusEndsTheConnectionButKeepsTheBridge)
{
    connectHeadband();
    deliver({bridgeStatus("needsUpdate")});
    EXPECT_EQ(model->state(), "needsUpdate");
    EXPECT_EQ(model->status(), "头带固件需要在 Muse App 中更新");
    EXPECT_TRUE(transport->running);
    EXPECT_FALSE(model->activityHeld());
    deliver({bridgeStatus("connected")}); // ignored: the user stopped nothing, but the model did
    EXPECT_EQ(model->state(), "needsUpdate");
    // A new scan by the user leads out of this state, although a connected status from the bridge
    // could not.
    model->scan();
    EXPECT_EQ(model->state(), "scanning");
}

TEST_F(HeadbandLiveModelTest, ATransportIssueIsShownLoggedAndCutsTheAnalysis)
{
    connectHeadband();
    // Both baselines are taken before the tick: the generation shows that the analysis was cut,
    // the revision how often the change was published.
    const auto generation = model->pipeline().referenceGeneration();
    transport->issue = "采集协议中出现无效数据行，已重置分析连续段";
    const auto before = model->revision();
    advance(0.5);
    EXPECT_EQ(model->lastError(), "采集协议中出现无效数据行，已重置分析连续段");
    EXPECT_EQ(logCodes().front(), "transport");
    EXPECT_GT(model->pipeline().referenceGeneration(), generation);
    // The error text, the log entry and the cut analysis go out as a single publication, and the
    // headband stays connected.
    EXPECT_EQ(model->revision(), before + 1);
    EXPECT_EQ(model->state(), "connected");
}

TEST_F(HeadbandLiveModelTest, TheConnectionLogKeepsTheNewestFortyNewestFirst)
{
    // 41 entries, code0 to code40, exceed the limit by one, so code0 is dropped and code1 becomes
    // the oldest.
    for (int index = 0; index < 41; ++index) {
        model->record("code" + std::to_string(index), "消息");
    }
    ASSERT_EQ(model->connectionDiagnostics().size(), 40u);
    EXPECT_EQ(model->connectionDiagnostics().front().code, "code40");
    EXPECT_EQ(model->connectionDiagnostics().back().code, "code1");
}

TEST_F(HeadbandLiveModelTest, ChoosingABridgeShutsTheOldOneDownAndStoresThePath)
{
    model->scan();
    // One answer is prepared for two calls of the chooser, so the second call finds none and
    // stands for a cancelled panel.
    panels->answerOpen({"/opt/bridge/RuriRiride"});
    model->chooseHelper();
    // Choosing a new path must stop the bridge that the scan had started, or it would run on
    // beside the next one.
    EXPECT_EQ(model->state(), "idle");
    EXPECT_FALSE(transport->running);
    EXPECT_EQ(model->helperPath(), "/opt/bridge/RuriRiride");
    EXPECT_EQ(defaults->stringValue("ruriRiridePath"), "/opt/bridge/RuriRiride");
    EXPECT_EQ(panels->openRequests().back().title.find(".app"), std::string::npos);
    model->chooseHelper(); // cancelled: nothing changes
    EXPECT_EQ(model->helperPath(), "/opt/bridge/RuriRiride");
}

} // namespace
