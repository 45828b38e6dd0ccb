// The headband connection card over a live headband model with a fake bridge, in a window of the Qt
// backend driven by real pointer and key events: what each connection state offers, where each click
// goes, the connected headband's readings, the duration, the log, the missing bridge and the recovery
// notice.
#include "helpers/InterfaceScript.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit_desktop/QtStage.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/headband/HeadbandLiveFixture.hpp"
#include "velmora/headband/MuseBridgeExecutable.hpp"
#include "velmora/l10n/AppLocalization.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/lab/LabWholeNumber.hpp"
#include "velmora/lab/MuseConnectionCard.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include "TestPaths.hpp"

namespace {

using kit::Role;
using testing_support::bridgeDevices;
using testing_support::bridgeStatus;
using velmora::MuseConnectionCard;

const std::string hint = "保持头带开机，并从手机及这台电脑的其他 Muse 应用断开。首次连接需允许蓝牙权限。";

// Shows the card as soon as the fixture is built, so a test starts with an idle card in Chinese. A
// test that needs another model must reset `stage`, make the model and call show() again, in that
// order, because the view only points to the model.
class MuseConnectionCardTest : public testing_support::HeadbandLiveFixture {
  protected:
    // The body runs after the base class and the members declared below are built, so `zone` and
    // the Chinese table are ready for the first show().
    MuseConnectionCardTest() { show(); }

    void show()
    {
        // An empty owner with the model's address gives a shared_ptr that owns nothing: the
        // fixture keeps the model, and the pointer dangles if the model is replaced while the
        // stage still stands.
        std::shared_ptr<velmora::HeadbandLiveModel> shared(std::shared_ptr<void>(), model.get());
        stage = std::make_unique<kit_stage::QtStage>(
            [shared, zone = zone] {
                return kit::View(MuseConnectionCard{shared, zone})
                    .padding(16)
                    .frame(340, 640, kit::Alignment::top());
            },
            kit::Size{340, 640}, velmora::DazirTheme::ink());
        // Lets a test that switches the language redraw the card by emitting this signal.
        stage->host().invalidateOn(velmora::AppLocalization::shared().objectWillChange);
        stage->settle();
    }
    // Uses a bridge program of its own, which a test can take away again.
    void useOwnBridge()
    {
        bridge = folder.path() / "bridge";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its permissions change.
        std::ofstream(bridge) << "#!/bin/sh\n";
        // Gives the owner the execute bit; without it the file would count as no usable bridge
        // program.
        std::filesystem::permissions(bridge, std::filesystem::perms::owner_all);
        // The window goes first, since its view points into the model that makeModel() is about to
        // replace.
        stage.reset();
        makeModel({{"HOME", folder.path().string()}, {"VELMORA_MUSE_BRIDGE", bridge.string()}});
        show();
    }

    std::optional<kit::ViewInfo> find(const std::string& text, std::optional<Role> role = std::nullopt)
    {
        stage->settle();
        kit::ViewQuery query = kit::ViewQuery::byText(text);
        // An empty role leaves the query open to views of every role.
        query.role = role;
        return stage->host().find(query);
    }
    bool shows(const std::string& text) { return find(text).has_value(); }
    std::optional<kit::ViewInfo> button(const std::string& title) { return find(title, Role::button); }
    void click(const kit::ViewInfo& view)
    {
        stage->input->click(view.frame.center());
        stage->settle();
    }
    void clickButton(const std::string& title)
    {
        // ASSERT_TRUE leaves only this helper. After a missing button the test is marked failed
        // but runs on without the click.
        const auto found = button(title);
        ASSERT_TRUE(found) << "no button " << title;
        click(*found);
    }
    std::string textOf(const std::string& id)
    {
        stage->settle();
        const auto found = stage->host().find(kit::ViewQuery::byIdentifier(id));
        // The marker keeps an element that is not there apart from one that is there with empty
        // text.
        return found ? found->text : std::string("<none>");
    }

    // What the search block offers in one state.
    struct Offer {
        const char* scan;
        bool scanEnabled;
        bool stop;
        bool stopConnecting;
        bool hint;
    };
    // Fits only the states without a connected headband, since it ends by requiring that the
    // disconnect button is absent.
    void expectOffer(const Offer& offer)
    {
        const auto scan = button(offer.scan);
        ASSERT_TRUE(scan) << offer.scan;
        EXPECT_EQ(scan->enabled, offer.scanEnabled);
        // The scan button has two titles. Whichever one is expected, the other must be missing, so
        // a card showing both fails.
        EXPECT_FALSE(button(std::string(offer.scan) == "重新扫描" ? "扫描 Muse" : "重新扫描"));
        EXPECT_EQ(button("停止").has_value(), offer.stop);
        EXPECT_EQ(button("停止连接").has_value(), offer.stopConnecting);
        EXPECT_EQ(shows(hint), offer.hint);
        EXPECT_FALSE(button("断开头带")) << "no connected block";
    }

    // Renders the card into lab/connection-card-<name>.png under the test output and checks it drew.
    void picture(const std::string& name)
    {
        const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "lab";
        std::filesystem::create_directories(folder);
        stage->settle();
        const auto image = kit::Graphics::render(stage->host(), 2, velmora::DazirTheme::ink());
        ASSERT_TRUE(image);
        const auto path = folder / ("connection-card-" + name + ".png");
        ASSERT_TRUE(kit::Graphics::writePNG(*image, path.string())) << path;
        int drawn = 0;
        // Reading each third pixel both ways is enough to tell a drawn card from an empty one: a
        // 340 by 640 card at scale 2 gives about 97,000 readings, of which more than 100 must
        // differ from the ground.
        for (int y = 0; y < image->pixelHeight(); y += 3) {
            for (int x = 0; x < image->pixelWidth(); x += 3) {
                drawn += !kit_harness::near(image->pixel(x, y), velmora::DazirTheme::ink(), 0.01);
            }
        }
        EXPECT_GT(drawn, 100) << name << " drew nothing";
    }

    kit::TimeZone zone = *kit::TimeZone::named("Europe/Berlin");
    // As a member of the derived class it is destroyed before the base fixture and its model,
    // which the view still points to.
    std::unique_ptr<kit_stage::QtStage> stage;
    std::filesystem::path bridge;
    kit_harness::Language chinese{"zh_CN.UTF-8", velmora::L10n::catalog()};
};

TEST(MuseConnectionCardTime, IsWholeMinutesAndSecondsTruncatedAndNeverNegative)
{
    // Minutes do not roll over into hours and part seconds are dropped: 4503.7 becomes 4503, which
    // is 75 * 60 + 3, shown as 75:03. Negative times count as 0, and only NaN and infinity give
    // dashes.
    struct Case {
        double seconds;
        const char* shown;
    } cases[] = {{0, "00:00"},
                 {59.9, "00:59"},
                 {-1, "00:00"},
                 {3600, "60:00"},
                 {4503.7, "75:03"},
                 {-1e300, "00:00"},
                 {std::numeric_limits<double>::quiet_NaN(), "--:--"},
                 {std::numeric_limits<double>::infinity(), "--:--"}};
    for (const Case& c : cases) {
        EXPECT_EQ(MuseConnectionCard::connectionTime(c.seconds), c.shown) << c.seconds;
    }
    // The time is held at 1000000000000000 seconds before it is split: that is 16666666666666
    // whole minutes and 40 seconds left over.
    EXPECT_EQ(MuseConnectionCard::connectionTime(1e300), "16666666666666:40") << "clamped, never undefined";
}

// One run through idle, scanning, found, busy, stopped and scanning again. The fake bridge changes
// nothing by itself: after a click the test delivers the status a bridge would answer with.
TEST_F(MuseConnectionCardTest, EachStateOffersItsControlsAndEachClickReachesTheBridge)
{
    // Idle: a scan, nothing else.
    expectOffer({"扫描 Muse", true, false, false, false});
    EXPECT_FALSE(shows("本次连接 00:00")) << "never connected, never dropped";
    clickButton("扫描 Muse");
    ASSERT_TRUE(transport->running) << "the click launched the bridge";
    ASSERT_FALSE(transport->sent.empty());
    deliver({bridgeStatus("scanning")});

    // Scanning with nothing found: scan again, stop and the hint.
    expectOffer({"重新扫描", true, true, false, true});

    // A headband found: its row replaces the hint.
    deliver({bridgeDevices({{"A1", "Muse-0A1F", -60, std::nullopt}})});
    expectOffer({"重新扫描", true, true, false, false});
    // A found headband's row is a button whose text is its name followed by the word for
    // connecting, so it is looked up by both together.
    const auto row = button("Muse-0A1F 连接");
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->enabled);
    click(*row);
    ASSERT_EQ(transport->sent.back().command, "connect");
    EXPECT_EQ(transport->sent.back().id, "A1");

    // Busy: the scan is disabled, "stop connecting" offered, the rows disabled.
    for (const char* busy : {"connecting", "configuring"}) {
        SCOPED_TRACE(busy);
        deliver({bridgeStatus(busy)});
        ASSERT_EQ(model->state(), busy);
        expectOffer({"扫描 Muse", false, false, true, false});
        EXPECT_FALSE(button("Muse-0A1F 连接")->enabled);
    }
    // Counted before the two clicks, so any command a disabled row or scan button let through
    // would raise it.
    const std::size_t sent = transport->sent.size();
    click(*button("Muse-0A1F 连接"));
    click(*button("扫描 Muse"));
    EXPECT_EQ(transport->sent.size(), sent) << "disabled controls send nothing";
    clickButton("停止连接");
    EXPECT_EQ(model->state(), "disconnected");
    EXPECT_FALSE(transport->running);

    // Any other word: a scan again.
    expectOffer({"扫描 Muse", true, false, false, false});
    clickButton("扫描 Muse");
    deliver({bridgeStatus("scanning")});
    clickButton("停止");
    // Stopping a scan leads to "ready", while stopping a connection attempt above led to
    // "disconnected" and ended the bridge. The card offers the same plain scan for both.
    EXPECT_EQ(model->state(), "ready");
    expectOffer({"扫描 Muse", true, false, false, false});
}

TEST_F(MuseConnectionCardTest, AConnectedHeadbandShowsItsModelReadingsDurationAndDisconnects)
{
    connectHeadband();
    EXPECT_FALSE(button("扫描 Muse"));
    EXPECT_TRUE(shows("Muse S"));
    EXPECT_EQ(textOf("museBattery"), "<none>") << "no battery level yet";
    EXPECT_EQ(textOf("musePulse"), "—");
    EXPECT_TRUE(shows("BPM"));
    EXPECT_TRUE(shows("SpO₂"));
    // The reason is read from the analyzer, so the test checks that the card passes it on,
    // whatever its wording.
    EXPECT_TRUE(shows(model->pipeline().analyzer().snapshot().pulse.reason)) << "the pulse's reason";
    EXPECT_FALSE(shows("光学脉搏候选值"));
    EXPECT_EQ(textOf("museOxygen"), "—");
    EXPECT_TRUE(shows(model->pipeline().analyzer().snapshot().spo2.reason)) << "always the oxygen's reason";
    EXPECT_TRUE(shows("本次连接 00:00"));
    EXPECT_TRUE(shows("断连 0 次"));

    tessavin::RuriRirideEvent battery("battery");
    // 85.7 tells truncation from rounding: the card must show 85%, where rounding to nearest would
    // give 86%.
    battery.percent = 85.7;
    deliver({battery});
    EXPECT_EQ(textOf("museBattery"), "85%") << "truncated toward zero";
    restartStreamClock();
    stream(3);
    EXPECT_GE(model->connectionDuration(), 3);
    // The expected text is built from the model's own duration, because the exact time connected
    // depends on the fixture; only the lower bound of 3 seconds is fixed.
    EXPECT_TRUE(shows("本次连接 " + MuseConnectionCard::connectionTime(model->connectionDuration())))
        << "the row follows the duration";

    clickButton("断开头带");
    EXPECT_EQ(model->state(), "disconnected");
    EXPECT_FALSE(transport->running);
    EXPECT_TRUE(button("扫描 Muse"));
}

TEST_F(MuseConnectionCardTest, AValidOpticalPulseShowsItsRateAndTheCandidateNote)
{
    connectHeadband();
    restartStreamClock();
    synthetic::PulseSignal pulse;
    double next = clock->uptime();
    std::uint64_t sequence = 0;
    // Feeds half a second at a time and stops once the pulse is valid, after at most 30 passes or
    // 15 seconds. If that is not enough, the assertion after the loop fails with the analyzer's
    // reason.
    for (int step = 0; step < 30 && !model->pipeline().analyzer().snapshot().pulse.isValid; ++step) {
        // Half a second of the optical stream at 64 Hz, beside the still head's EEG and motion.
        for (; next < clock->uptime() + 0.5; next += 1.0 / 64) {
            // Only the IR channel carries the pulse. `next` and `sequence` live outside both
            // loops, so the 32 samples of each half second follow the previous ones 1/64 second
            // apart, without a gap or a repeated number.
            transport->queued.push_back(synthetic::sample("ppg", {"AMBIENT", "IR", "RED"}, "arbitrary-unit",
                                                          64, {0.0, pulse.at(next), 0.0}, ++sequence, next));
        }
        // Must come after the samples are queued. The loop also relies on it to move the clock,
        // since the inner loop queues nothing until the time has gone on.
        stream(0.5);
    }
    const auto& estimate = model->pipeline().analyzer().snapshot().pulse;
    ASSERT_TRUE(estimate.isValid) << estimate.reason;
    EXPECT_EQ(textOf("musePulse"),
              velmora::labWholeText(estimate.candidateBPM.value_or(0), velmora::LabRounding::nearest));
    // The check before this compares the card with the model; this one holds both to the signal's
    // expected rate, within 2 beats of 60.
    EXPECT_NEAR(std::stod(textOf("musePulse")), 60, 2);
    EXPECT_TRUE(shows("光学脉搏候选值"));
    EXPECT_FALSE(shows(estimate.reason));
}

TEST_F(MuseConnectionCardTest, ADroppedConnectionKeepsItsDurationRowAndTheRetryLineWhileRecovering)
{
    connectHeadband();
    deliver({bridgeStatus("disconnected")});
    ASSERT_EQ(model->state(), "recovering");
    // Recovering offers the same controls as connecting: the scan is disabled and the attempt can
    // be stopped.
    expectOffer({"扫描 Muse", false, false, true, false});
    EXPECT_TRUE(shows("断连 1 次"));
    EXPECT_TRUE(shows(velmora::L10n::resolveStatus(model->retryDescription())));
    const auto error = stage->host().find(kit::ViewQuery::byIdentifier("museLastError"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text, "SDK 报告蓝牙连接中断");
}

TEST_F(MuseConnectionCardTest, OnlyTheEightNewestLogEntriesAreListedOnceTheLogIsOpenedAndTheyCanBeCopied)
{
    ASSERT_TRUE(model->connectionDiagnostics().empty());
    EXPECT_FALSE(shows("连接诊断")) << "no log while the model's is empty";
    for (int i = 0; i < 40; ++i) {
        model->record("code" + std::to_string(i), "第 " + std::to_string(i) + " 条");
    }
    ASSERT_TRUE(shows("连接诊断"));
    EXPECT_FALSE(shows("code39")) << "collapsed until opened";
    click(*find("连接诊断"));
    for (int i = 0; i < 40; ++i) {
        // Of the 40 entries, 32 to 39 are the newest eight. `code3` must count as absent while
        // `code32` to `code39` are listed, so this needs a lookup that matches whole texts and not
        // beginnings.
        EXPECT_EQ(shows("code" + std::to_string(i)), i >= 32) << i;
    }
    // The entries are selectable: a click and Ctrl+A, Ctrl+C copy a message.
    const auto newest = find("code39");
    ASSERT_TRUE(newest);
    click(*newest);
    stage->input->key(0, "a", kit::Modifiers{.command = true});
    stage->input->key(8, "c", kit::Modifiers{.command = true});
    EXPECT_EQ(stage->host().pasteboard().text(), "code39");
}

TEST_F(MuseConnectionCardTest, WithoutABridgeProgramItsTwoElementsComeLastInEveryState)
{
    useOwnBridge();
    const auto expectMissing = [&](const char* state) {
        SCOPED_TRACE(state);
        // Deleting a file sends no change signal, so the card has to be told to rebuild before it
        // can notice that the program is gone.
        stage->host().invalidate();
        const auto note = find("需要本机外置 Muse SDK 采集桥。");
        const auto choose = button("选择采集桥…");
        ASSERT_TRUE(note);
        ASSERT_TRUE(choose);
        EXPECT_GT(choose->frame.minY(), note->frame.minY());
        for (const auto& view : stage->host().findAll(kit::ViewQuery::byRole(Role::button))) {
            // Compares the tops of all buttons with the bridge button's. Equality is allowed
            // because the list includes that button itself.
            EXPECT_LE(view.frame.minY(), choose->frame.minY()) << view.text << " below the bridge button";
        }
    };
    EXPECT_FALSE(shows("需要本机外置 Muse SDK 采集桥。")) << "the bridge is there";
    model->scan();
    deliver({bridgeStatus("scanning")});
    std::filesystem::remove(bridge);
    expectMissing("scanning");
    EXPECT_TRUE(button("重新扫描")) << "the scan controls stay";
    clickButton("选择采集桥…");
    EXPECT_EQ(panels->openRequests().size(), 1u) << "the click asks for the bridge program";

    // The program is put back for the connection attempt and removed again once the state is
    // reached, so the missing file is seen in a state that began with a working bridge.
    std::ofstream(bridge) << "#!/bin/sh\n";
    std::filesystem::permissions(bridge, std::filesystem::perms::owner_all);
    deliver({bridgeDevices({{"A1", "Muse-0A1F", -60, std::nullopt}})});
    model->connect({"A1", "Muse-0A1F", -60, std::nullopt});
    deliver({bridgeStatus("connecting")});
    std::filesystem::remove(bridge);
    expectMissing("connecting");
    deliver({bridgeStatus("connected")});
    expectMissing("connected");
    EXPECT_TRUE(button("断开头带"));
}

// Why the bridge cannot start, as the bridge check words it for a missing, a relative and a non-executable
// program, is said in the interface's language with the path as it is.
TEST_F(MuseConnectionCardTest, ABridgeThatCannotStartIsExplainedInTheInterfacesLanguage)
{
    const auto notExecutable = folder.path() / "plain-file";
    std::ofstream(notExecutable) << "not a program\n";
    // Sets read and write only, so the file exists under an absolute path and fails the check for
    // the missing execute bit alone.
    std::filesystem::permissions(notExecutable,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const auto missing = folder.path() / "no-such-bridge";
    struct Case {
        std::filesystem::path path;
        std::string english;
    };
    for (const Case& c :
         {Case{missing, "Bridge not found: " + missing.string()},
          Case{"relative/bridge", "The bridge path is not absolute: relative/bridge"},
          Case{notExecutable, "The bridge is not an executable file: " + notExecutable.string()}}) {
        SCOPED_TRACE(c.path.string());
        // The check's own message is handed to the fake transport as its launch failure, so the
        // test follows the real wording instead of a copy of it.
        const auto problem = velmora::MuseBridgeExecutable::problem(c.path);
        ASSERT_TRUE(problem);
        stage.reset();
        makeModel();
        transport->launchFailure = velmora::MuseTransportError(2, *problem);
        // Made before show(), so the card is built in English. The stage is reset at the end of
        // the pass while this is still alive.
        kit_harness::Language english("en_US.UTF-8", velmora::L10n::catalog());
        show();
        model->scan();
        // The stored error stays in its original words and is put into the reader's language only
        // for display; the next check looks for the English form.
        ASSERT_EQ(model->lastError(), *problem) << "the model keeps the check's own words";
        EXPECT_TRUE(shows(c.english));
        if (c.path == missing) {
            picture("bridge-not-found-en");
        }
        for (const auto& view : stage->host().inspect()) {
            EXPECT_EQ(interface_script::viewOutOfLanguage(view, "en"), std::vector<std::string>{});
        }
        stage.reset();
    }
}

TEST_F(MuseConnectionCardTest, GivenUpRecoveryShowsItsNoticeAndBridgeTextsStayPlain)
{
    connectHeadband({{"A1", "<b>Muse</b> &amp;", -60, std::nullopt}});
    deliver({bridgeStatus("disconnected")});
    // Each pass waits out a retry pause, lets the headband be found and connects it again. After
    // the first two an error drops it once more; after the third it stays connected, so the drop
    // that ends recovery is the one delivered below.
    for (double pause : {2.0, 4.0, 8.0}) {
        advance(pause);
        deliver({bridgeDevices({{"A1", "<b>Muse</b> &amp;", -60, std::nullopt}})});
        deliver({bridgeStatus("connected")});
        ASSERT_EQ(model->state(), "connected");
        if (pause < 8) {
            deliver({testing_support::bridgeError("busy", std::nullopt)});
        }
    }
    EXPECT_FALSE(shows("自动恢复已停止：头带关机再开机后重新扫描"));
    deliver({bridgeStatus("disconnected", std::string("<i>蓝牙断开</i>"))});
    ASSERT_TRUE(model->recoveryExhausted());
    EXPECT_TRUE(shows("自动恢复已停止：头带关机再开机后重新扫描"));
    // The four are the first drop, the two errors after the pauses of 2 and 4 seconds, and the
    // last disconnect.
    EXPECT_TRUE(shows("断连 4 次"));

    // What the bridge said is shown as it is, markup and all.
    model->scan();
    deliver({bridgeStatus("scanning"), bridgeDevices({{"B2", "<b>Muse</b> &amp;", -60, std::nullopt}})});
    EXPECT_TRUE(button("<b>Muse</b> &amp; 连接"));
}

TEST_F(MuseConnectionCardTest, TheStatusDotIsSeaOnlyWhileRealEEGArrivesAndTheTextsFollowTheLanguage)
{
    // Draws the card anew on each call and reads one pixel, 3 points in from the left edge of the
    // status row and halfway down, where the dot sits.
    const auto dot = [&] {
        stage->settle();
        const auto status = stage->host().find(kit::ViewQuery::byIdentifier("museStatus"));
        auto image = kit::Graphics::render(stage->host(), 2, velmora::DazirTheme::ink());
        return image->pixelAt(status->frame.minX() + 3, status->frame.center().y);
    };
    EXPECT_TRUE(kit_harness::near(dot(), velmora::DazirTheme::muted(), 0.03));
    connectHeadband();
    EXPECT_TRUE(kit_harness::near(dot(), velmora::DazirTheme::muted(), 0.03)) << "connected, no EEG yet";
    restartStreamClock();
    stream(1);
    ASSERT_TRUE(model->hasLiveEEG());
    EXPECT_TRUE(kit_harness::near(dot(), velmora::DazirTheme::sea(), 0.03)) << kit_harness::describe(dot());
    advance(3); // the EEG goes stale
    EXPECT_TRUE(kit_harness::near(dot(), velmora::DazirTheme::muted(), 0.03));

    kit_harness::Language english("en_US.UTF-8", velmora::L10n::catalog());
    // The host was tied to this signal in show(), so emitting it rebuilds the card with the
    // English texts while the same connection goes on.
    velmora::AppLocalization::shared().objectWillChange.emit();
    EXPECT_TRUE(button("Disconnect headband"));
    EXPECT_TRUE(shows("This connection " + MuseConnectionCard::connectionTime(model->connectionDuration())));
}

// The card in each state, in Chinese and in English, for a reader to look at.
TEST_F(MuseConnectionCardTest, LeavesAPictureOfEachStateInBothLanguages)
{
    for (const char* language : {"zh", "en"}) {
        SCOPED_TRACE(language);
        // The old window is dropped before its model is replaced, and the language is chosen
        // before show() builds the new one.
        stage.reset();
        makeModel();
        kit_harness::Language chosen(std::string(language) == "en" ? "en_US.UTF-8" : "zh_CN.UTF-8",
                                     velmora::L10n::catalog());
        show();
        const std::string suffix = std::string("-") + language;
        picture("idle" + suffix);
        model->scan();
        deliver({bridgeStatus("scanning")});
        picture("scanning" + suffix);
        deliver({bridgeDevices(
            {{"A1", "Muse-0A1F", -60, std::nullopt}, {"B2", "Muse-77AA", -80, std::nullopt}})});
        picture("found" + suffix);
        model->connect({"A1", "Muse-0A1F", -60, std::nullopt});
        deliver({bridgeStatus("connecting")});
        picture("connecting" + suffix);
        deliver({bridgeStatus("connected"), synthetic::deviceInfo("Muse S", "51")});
        tessavin::RuriRirideEvent battery("battery");
        battery.percent = 85;
        deliver({battery});
        restartStreamClock();
        stream(2);
        // The log is closed at first, so it is opened to get its entries into the picture. Its
        // title is looked up in the current language, as the Chinese key would not be found on the
        // English card.
        click(*find(velmora::L10n::text("连接诊断")));
        picture("connected" + suffix);
        stage.reset();
    }
}

} // namespace
