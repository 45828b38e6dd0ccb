// The desktop notification centre against a private bus with a stand-in notification service on its own
// connection: what Notify receives, firing at the moment, withdrawing (also before the service answered),
// a request taking the place of the shown one of its tag, the user's answers (only from the service that
// showed the notification) and a bus without the service.
// The kit headers come before any Qt header, whose "emit" macro would clash with kit::Signal::emit.
#include "kit/foundation/Clock.hpp"
#include "kit/notify/qt/FreedesktopNotificationCenter.hpp"

#include "helpers/PrivateBusDaemon.hpp"
#include "helpers/QtEventWait.hpp"
#include "kit_notify/FakeNotificationService.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace {

using sorelle_test::FakeNotificationService;
using sorelle_test::sendNotificationSignal;

using sorelle_test::processFor;
using sorelle_test::processUntil;

class FreedesktopNotificationCenterTest : public testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "kit_notify_tests";
            static char* argv[] = {name, nullptr};
            static QCoreApplication application(argc, argv);
        }
    }

    void SetUp() override
    {
        if (daemon.address().isEmpty()) {
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        services =
            std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(daemon.address(), "services"));
        ASSERT_TRUE(services->registerObject("/org/freedesktop/Notifications", &fake,
                                             QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(services->registerService("org.freedesktop.Notifications"));
        stranger =
            std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(daemon.address(), "stranger"));
        center = std::make_unique<kit::FreedesktopNotificationCenter>(
            QDBusConnection::connectToBus(daemon.address(), "application"), kit::SystemUptimeClock::shared(),
            QStringLiteral("Sorelle"), QStringLiteral("org.sorelle.velmora.app"));
        center->setCategory({"VELMORA_SESSION_RETURN", "VELMORA_OPEN_CURRENT_TASK", "回到Sorelle", "打开"});
        subscription = center->responses.subscribe(
            [this](const kit::NotificationResponse& response) { responses.push_back(response); });
    }

    void TearDown() override
    {
        subscription.reset();
        center.reset();
        services.reset();
        stranger.reset();
        for (const char* name : {"services", "stranger", "application"}) {
            QDBusConnection::disconnectFromBus(QString::fromLatin1(name));
        }
    }

    /// Adds a request due at once and waits until the service has shown it and the centre knows its id:
    /// the service answers in order, so its id has come once a later call's answer has.
    void showNow(const std::string& identifier, const std::string& tag = {})
    {
        const std::size_t before = fake.shown.size();
        center->add({identifier, "标题", "正文", "VELMORA_SESSION_RETURN", 0, tag}, [](auto) {});
        ASSERT_TRUE(processUntil([&] { return fake.shown.size() > before; }));
        bool answered = false;
        center->authorization([&](kit::NotificationAuthorization) { answered = true; });
        ASSERT_TRUE(processUntil([&] { return answered; }));
        const auto ids = delivered();
        ASSERT_NE(std::find(ids.begin(), ids.end(), identifier), ids.end());
    }

    std::vector<std::string> delivered()
    {
        std::optional<std::vector<std::string>> ids;
        center->deliveredIdentifiers([&](std::vector<std::string> answer) { ids = std::move(answer); });
        processUntil([&] { return ids.has_value(); });
        std::vector<std::string> sorted = ids.value_or(std::vector<std::string>{});
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

    sorelle_test::PrivateBusDaemon daemon;
    FakeNotificationService fake;
    std::unique_ptr<QDBusConnection> services;
    std::unique_ptr<QDBusConnection> stranger;
    std::unique_ptr<kit::FreedesktopNotificationCenter> center;
    std::vector<kit::NotificationResponse> responses;
    kit::Subscription subscription;
};

TEST_F(FreedesktopNotificationCenterTest, ShowsTheRequestAtItsMomentWithTheCategorysAction)
{
    const auto added = std::chrono::steady_clock::now();
    bool taken = false;
    center->add({"velmora.session.restEnded.A", "休息结束", "慢慢回来", "VELMORA_SESSION_RETURN", 0.6},
                [&](kit::NotificationCenter::ErrorText error) { taken = !error; });
    std::vector<std::string> pending;
    center->pendingIdentifiers([&](std::vector<std::string> ids) { pending = std::move(ids); });
    processFor(300);
    EXPECT_TRUE(taken);
    EXPECT_EQ(pending, std::vector<std::string>{"velmora.session.restEnded.A"});
    EXPECT_TRUE(fake.shown.empty()) << "the service cannot schedule: we hold the request until its moment";

    ASSERT_TRUE(processUntil([&] { return !fake.shown.empty(); }));
    const auto& shown = fake.shown.front();
    EXPECT_GE(shown.at - added, std::chrono::milliseconds(590));
    EXPECT_LT(shown.at - added, std::chrono::milliseconds(2000));
    EXPECT_EQ(shown.application, "Sorelle");
    // The service finds the application's entry and icon by these.
    EXPECT_EQ(shown.hints.value("desktop-entry").toString(), "org.sorelle.velmora.app");
    EXPECT_EQ(shown.icon, "org.sorelle.velmora.app");
    EXPECT_EQ(shown.replaces, 0u);
    EXPECT_EQ(shown.summary, "休息结束");
    EXPECT_EQ(shown.body, "慢慢回来");
    // A click on the notification and its action each under their own label: a server that lists both
    // never shows one entry twice.
    EXPECT_EQ(shown.actions, (QStringList{"default", "打开", "VELMORA_OPEN_CURRENT_TASK", "回到Sorelle"}));
    EXPECT_EQ(shown.timeout, -1);
    center->pendingIdentifiers([&](std::vector<std::string> ids) { pending = std::move(ids); });
    processFor(50);
    EXPECT_TRUE(pending.empty());
}

TEST_F(FreedesktopNotificationCenterTest, WithdrawnRequestsNeverShowAndShownOnesClose)
{
    center->add({"velmora.session.workEnded.B", "t", "b", "VELMORA_SESSION_RETURN", 0.3}, [](auto) {});
    center->removePending({"velmora.session.workEnded.B"});
    processFor(600);
    EXPECT_TRUE(fake.shown.empty());

    showNow("velmora.session.stillPaused.C");
    center->removeDelivered({"velmora.session.stillPaused.C"});
    ASSERT_TRUE(processUntil([&] { return !fake.closed.empty(); }));
    EXPECT_EQ(fake.closed, std::vector<uint>{101});
    std::vector<std::string> delivered{"x"};
    center->deliveredIdentifiers([&](std::vector<std::string> ids) { delivered = std::move(ids); });
    processFor(50);
    EXPECT_TRUE(delivered.empty());
}

// A request of a tag takes the place of the one of that tag still on screen (replaces_id) instead of showing
// beside it; other tags, and one the service already closed, are left alone.
TEST_F(FreedesktopNotificationCenterTest, ARequestTakesThePlaceOfTheShownOneOfItsTag)
{
    showNow("velmora.session.workEnded.A", "velmora.session.workEnded");
    showNow("velmora.session.stillPaused.B", "velmora.session.stillPaused");
    showNow("velmora.session.workEnded.C", "velmora.session.workEnded");
    ASSERT_EQ(fake.shown.size(), 3u);
    EXPECT_EQ(fake.shown[0].replaces, 0u);
    EXPECT_EQ(fake.shown[1].replaces, 0u) << "another tag shows beside it";
    EXPECT_EQ(fake.shown[2].replaces, 101u) << "the same tag takes the shown one's place";
    EXPECT_EQ(fake.onScreen, (std::vector<uint>{101, 102}));
    EXPECT_EQ(delivered(),
              (std::vector<std::string>{"velmora.session.stillPaused.B", "velmora.session.workEnded.C"}));

    // The replaced one is gone: withdrawing it must not close its successor, which now has its id.
    center->removeDelivered({"velmora.session.workEnded.A"});
    processFor(100);
    EXPECT_TRUE(fake.closed.empty());
    center->removeDelivered({"velmora.session.workEnded.C"});
    ASSERT_TRUE(processUntil([&] { return !fake.closed.empty(); }));
    EXPECT_EQ(fake.closed, std::vector<uint>{101});

    // Closed by the service (the user dismissed it): the next of its tag shows anew.
    sendNotificationSignal(*services, "NotificationClosed", {uint(102), uint(2)});
    ASSERT_TRUE(processUntil([&] { return responses.size() == 1; }));
    showNow("velmora.session.stillPaused.D", "velmora.session.stillPaused");
    EXPECT_EQ(fake.shown.back().replaces, 0u);
}

// A busy service answers Notify late. A notification withdrawn before its id came, or overtaken by a later
// one of its tag, counts as shown meanwhile and is closed as soon as its id comes: it never stays on screen.
TEST_F(FreedesktopNotificationCenterTest, ANotificationWithdrawnBeforeTheServiceAnsweredIsClosedOnItsAnswer)
{
    fake.holdAnswers = true;
    center->add({"velmora.session.stillPaused.E", "t", "b", "VELMORA_SESSION_RETURN", 0,
                 "velmora.session.stillPaused"},
                [](auto) {});
    ASSERT_TRUE(processUntil([&] { return fake.shown.size() == 1; }));
    EXPECT_EQ(delivered(), std::vector<std::string>{"velmora.session.stillPaused.E"})
        << "handed to the service, so a withdrawal must reach it";
    center->removeDelivered({"velmora.session.stillPaused.E"});
    EXPECT_TRUE(delivered().empty());

    center->add(
        {"velmora.session.workEnded.F", "t", "b", "VELMORA_SESSION_RETURN", 0, "velmora.session.workEnded"},
        [](auto) {});
    ASSERT_TRUE(processUntil([&] { return fake.shown.size() == 2; }));
    center->add(
        {"velmora.session.workEnded.G", "t", "b", "VELMORA_SESSION_RETURN", 0, "velmora.session.workEnded"},
        [](auto) {});
    ASSERT_TRUE(processUntil([&] { return fake.shown.size() == 3; }));
    fake.releaseAnswers();
    ASSERT_TRUE(processUntil([&] { return fake.closed.size() == 2; }));
    EXPECT_EQ(fake.closed, (std::vector<uint>{101, 102}));
    EXPECT_EQ(fake.onScreen, std::vector<uint>{103});
    EXPECT_EQ(delivered(), std::vector<std::string>{"velmora.session.workEnded.G"});
}

// A service that ends takes its notifications with it; the next one numbers its own from anew, so an id of
// the one before may name another application's notification there: it is neither replaced nor closed.
TEST_F(FreedesktopNotificationCenterTest, TheIdsOfAServiceThatEndedAreForgotten)
{
    showNow("velmora.session.workEnded.H", "velmora.session.workEnded");
    ASSERT_TRUE(services->unregisterService("org.freedesktop.Notifications"));
    FakeNotificationService next;
    ASSERT_TRUE(
        stranger->registerObject("/org/freedesktop/Notifications", &next, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(stranger->registerService("org.freedesktop.Notifications"));
    next.onScreen = {101}; // someone else's notification under the same number
    ASSERT_TRUE(processUntil([&] { return delivered().empty(); }));

    center->removeDelivered({"velmora.session.workEnded.H"});
    center->add(
        {"velmora.session.workEnded.I", "t", "b", "VELMORA_SESSION_RETURN", 0, "velmora.session.workEnded"},
        [](auto) {});
    ASSERT_TRUE(processUntil([&] { return next.shown.size() == 1; }));
    EXPECT_EQ(next.shown[0].replaces, 0u);
    processFor(100);
    EXPECT_TRUE(next.closed.empty());
    EXPECT_TRUE(fake.closed.empty());
    stranger->unregisterObject("/org/freedesktop/Notifications");
}

TEST_F(FreedesktopNotificationCenterTest, AnswersCountOnlyFromTheServiceForIdsItShowed)
{
    showNow("velmora.session.restEnded.D");
    const uint id = 101;
    sendNotificationSignal(*stranger, "ActionInvoked", {id, QStringLiteral("default")});
    sendNotificationSignal(*services, "ActionInvoked", {uint(999), QStringLiteral("default")});
    sendNotificationSignal(*services, "ActionInvoked", {id, QStringLiteral("something-else")});
    processFor(200);
    EXPECT_TRUE(responses.empty()) << "another client, an id we never sent, or an action we never offered";

    sendNotificationSignal(*services, "ActionInvoked", {id, QStringLiteral("VELMORA_OPEN_CURRENT_TASK")});
    ASSERT_TRUE(processUntil([&] { return responses.size() == 1; }));
    EXPECT_EQ(responses[0],
              (kit::NotificationResponse{"velmora.session.restEnded.D", "VELMORA_OPEN_CURRENT_TASK"}));

    sendNotificationSignal(*stranger, "NotificationClosed", {id, uint(2)});
    processFor(100);
    EXPECT_EQ(responses.size(), 1u);
    sendNotificationSignal(*services, "NotificationClosed", {id, uint(2)});
    ASSERT_TRUE(processUntil([&] { return responses.size() == 2; }));
    EXPECT_TRUE(responses[1].isDismissal());

    // Closed: the id is no longer ours, so a late tap on it is dropped.
    sendNotificationSignal(*services, "ActionInvoked", {id, QStringLiteral("default")});
    processFor(100);
    EXPECT_EQ(responses.size(), 2u);
}

TEST_F(FreedesktopNotificationCenterTest, TheServiceAnsweringIsThePermission)
{
    std::optional<kit::NotificationAuthorization> status;
    center->authorization([&](kit::NotificationAuthorization answer) { status = answer; });
    ASSERT_TRUE(processUntil([&] { return status.has_value(); }));
    EXPECT_EQ(*status, kit::NotificationAuthorization::authorized);

    services->unregisterService("org.freedesktop.Notifications");
    status.reset();
    center->authorization([&](kit::NotificationAuthorization answer) { status = answer; });
    ASSERT_TRUE(processUntil([&] { return status.has_value(); }));
    EXPECT_EQ(*status, kit::NotificationAuthorization::denied);

    std::optional<std::pair<bool, kit::NotificationCenter::ErrorText>> answer;
    center->requestAuthorization([&](bool granted, kit::NotificationCenter::ErrorText error) {
        answer = std::pair{granted, error};
    });
    ASSERT_TRUE(processUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->first);
    ASSERT_TRUE(answer->second.has_value());
    EXPECT_FALSE(answer->second->empty()) << "the D-Bus error is handed on for the status line";

    // Without the service a due request is lost quietly: nothing is shown and nothing crashes.
    center->add({"velmora.session.workEnded.E", "t", "b", "VELMORA_SESSION_RETURN", 0}, [](auto) {});
    processFor(200);
    EXPECT_TRUE(fake.shown.empty());
}

} // namespace
