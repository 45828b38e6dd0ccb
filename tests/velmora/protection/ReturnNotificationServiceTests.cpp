// Return notifications on an in-memory notification centre with a clock the test moves: permission
// answers and their generations, scheduling and replacing (also on screen), withdrawing, cancelling, a
// language change, taps and dismissals.
#include "kit/foundation/Clock.hpp"
#include "support/doubles/ManualClock.hpp"
#include "kit/foundation/Resources.hpp"
#include "support/doubles/InMemoryNotificationCenter.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/l10n/AppLocalization.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/protection/ReturnNotificationService.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using velmora::ReturnNotificationService;
using NoticeKind = velmora::ReturnNotifications::Kind;
using Answer = velmora::ReturnNotifications::PermissionAnswer;

// The clock is declared before the centre and the service because both are built on it: one
// clock.advance() moves the service's deadlines and the centre's due times together. The locale
// comes first, so that the texts the service makes are Chinese from the start.
struct ReturnNotificationsTest : testing::Test {
    kit_harness::Language chinese{"zh_CN.UTF-8"};
    kit::ManualClock clock{kit::Date{800'000'000}, 5000};
    std::shared_ptr<kit::InMemoryNotificationCenter> center =
        std::make_shared<kit::InMemoryNotificationCenter>(clock);
    std::shared_ptr<ReturnNotificationService> service = ReturnNotificationService::make(center, clock);

    // Switches the service on the way a launch does, from a stored preference and a permission
    // already granted. The centre holds its answers back until runAnswers(), so the callback and
    // isEnabled are checked after that call. No permission request is made on this path, which
    // keeps requestCount at 0 for the tests that count prompts.
    void turnOn()
    {
        center->status = kit::NotificationAuthorization::authorized;
        bool restored = false;
        service->restoreEnabledPreference(true, [&] { restored = true; });
        center->runAnswers();
        ASSERT_TRUE(restored);
        ASSERT_TRUE(service->isEnabled.get());
    }
    // at() throws when the kind has no entry, so a test that expects one fails here instead of
    // comparing an empty name.
    std::string identifierOf(NoticeKind kind) const
    {
        return service->requests().entries.at(kind).identifier;
    }
    kit::Date deadlineOf(NoticeKind kind) const { return service->requests().entries.at(kind).deadline; }
};

TEST_F(ReturnNotificationsTest, LaunchReadsThePermissionWithoutAskingAndRegistersTheCategory)
{
    // The stored preference says on but the system says no. The system wins: the service stays
    // off, explains itself in its status and registers no category.
    center->status = kit::NotificationAuthorization::denied;
    service->restoreEnabledPreference(true, [] {});
    center->runAnswers();
    EXPECT_FALSE(service->isEnabled.get());
    EXPECT_EQ(service->status.get(), "系统未允许通知");
    EXPECT_FALSE(center->category);

    turnOn();
    EXPECT_EQ(center->requestCount, 0) << "launch never prompts";
    EXPECT_EQ(service->status.get(), "工作与休息结束时提醒");
    ASSERT_TRUE(center->category);
    EXPECT_EQ(*center->category,
              (kit::NotificationCategory{"VELMORA_SESSION_RETURN", "VELMORA_OPEN_CURRENT_TASK", "回到Sorelle",
                                         "打开"}));
}

// A click on the notification and its one action are two entries where a server lists them: each has its
// own label, in the interface language of the moment the category was registered.
TEST_F(ReturnNotificationsTest, TheTapAndTheActionAreLabelledApartInEitherLanguage)
{
    turnOn();
    ASSERT_TRUE(center->category);
    EXPECT_NE(center->category->openTitle, center->category->actionTitle);
    EXPECT_FALSE(center->category->openTitle.empty());

    // The program's own table: the fixture's language stands in for it while it lives.
    kit_harness::Language english(
        "en_US.UTF-8", velmora::L10n::parseCatalog(*kit::Resources::main().readText("Localizable.json")));
    // The signal makes the service register its category again, now with the English labels. The
    // registration is complete once the centre's answers have run.
    velmora::AppLocalization::appLanguageChanged().emit();
    center->runAnswers();
    ASSERT_TRUE(center->category);
    EXPECT_EQ(center->category->actionTitle, "Back to Sorelle");
    EXPECT_EQ(center->category->openTitle, "Open");
}

TEST_F(ReturnNotificationsTest, PermissionAnswersReportGrantedDeniedFailedAndOvertaken)
{
    // One permission request: what the centre is set to reply, and what the service must make of
    // it. In the last row the centre grants and reports an error at once; the error outweighs the
    // grant, so the answer is denied and the status carries the error's text.
    struct Row {
        bool grants;
        std::optional<std::string> error;
        Answer answer;
        bool enabled;
        std::string status;
    };
    const std::vector<Row> rows{
        {true, std::nullopt, Answer::granted, true, "工作与休息结束时提醒"},
        {false, std::nullopt, Answer::denied, false, "系统未允许通知，请在系统设置中开启"},
        {true, "org.freedesktop.DBus.Error.ServiceUnknown", Answer::denied, false,
         "通知暂不可用：org.freedesktop.DBus.Error.ServiceUnknown"},
    };
    // The rows share one service, so their order counts: the first leaves it enabled, and the
    // second and third show that a refusal or an error leaves it off.
    for (const auto& row : rows) {
        center->grantsRequest = row.grants;
        center->requestError = row.error;
        std::optional<Answer> answer;
        service->enableFromUserAction([&](Answer a) { answer = a; });
        center->runAnswers();
        EXPECT_EQ(answer, row.answer);
        EXPECT_EQ(service->isEnabled.get(), row.enabled);
        EXPECT_EQ(service->status.get(), row.status);
    }

    // On, off, on with the answers coming back in reverse: the first request is overtaken and says so,
    // so the model stores nothing for it; the last one speaks.
    center->requestError.reset();
    center->grantsRequest = true;
    std::vector<Answer> answers;
    service->enableFromUserAction([&](Answer a) { answers.push_back(a); });
    service->disable();
    service->enableFromUserAction([&](Answer a) { answers.push_back(a); });
    // The newest answer belongs to the second request and is let through first, so granted is
    // recorded first. The older answer then arrives for a request that disable() and the second
    // enable have outdated; it reports superseded and leaves the service on.
    ASSERT_TRUE(center->runNewestAnswer());
    center->runAnswers();
    EXPECT_EQ(answers, (std::vector<Answer>{Answer::granted, Answer::superseded}));
    EXPECT_TRUE(service->isEnabled.get());
}

TEST_F(ReturnNotificationsTest, ScheduleSetsTheMomentAndReplacesTheKindsEarlierRequest)
{
    // Turned away at the door: with the service off, nothing reaches the centre.
    service->schedule(NoticeKind::workEnded, 60);
    EXPECT_TRUE(center->added.empty()) << "nothing is scheduled while off";

    turnOn();
    // Delays are raised to at least one second. A delay of 0 gives a deadline of now + 1 and a
    // delay of 1 for the centre, and -30 below ends at 1 too.
    service->schedule(NoticeKind::workEnded, 0);
    EXPECT_EQ(deadlineOf(NoticeKind::workEnded), clock.now().addingTimeInterval(1));
    EXPECT_EQ(center->added.back().delay, 1);
    service->schedule(NoticeKind::restEnded, -30);
    EXPECT_EQ(center->added.back().delay, 1);
    // Kept for the comparison below. The identifier is a prefix naming the kind followed by 36
    // characters that differ from request to request, so a replacement can be told from the
    // request it replaces.
    const std::string rest = identifierOf(NoticeKind::restEnded);
    EXPECT_TRUE(rest.starts_with("velmora.session.restEnded."));
    EXPECT_EQ(rest.size(), std::string("velmora.session.restEnded.").size() + 36);
    EXPECT_EQ(center->added.back().title, "休息结束，可以慢慢回来");
    EXPECT_EQ(center->added.back().categoryIdentifier, "VELMORA_SESSION_RETURN");

    // Neither value can be turned into a moment. The call is dropped whole: the entry from the -30
    // schedule keeps its identifier.
    service->schedule(NoticeKind::restEnded, NAN);
    service->schedule(NoticeKind::restEnded, INFINITY);
    EXPECT_EQ(identifierOf(NoticeKind::restEnded), rest) << "a delay that is not a number leaves the request";

    // Two schedules of one kind: only the second stays, and the first's late add completion takes its
    // request back out of the centre.
    service->schedule(NoticeKind::stillPaused, 300);
    const std::string first = center->added.back().identifier;
    // The second schedule comes before any add has completed, so the first request is still on its
    // way into the centre when it is replaced.
    service->schedule(NoticeKind::stillPaused, 200);
    const std::string second = center->added.back().identifier;
    center->runAnswers();
    // Three are left: one for work ended, one for rest ended, and the second of the two for still
    // paused.
    EXPECT_EQ(center->pending().size(), 3u);
    const auto pending = center->pending();
    EXPECT_EQ(std::count(pending.begin(), pending.end(), first), 0);
    EXPECT_EQ(std::count(pending.begin(), pending.end(), second), 1);
}

TEST_F(ReturnNotificationsTest, AnAddTheCentreRejectsDropsTheEntryAndSaysWhy)
{
    turnOn();
    // The add is accepted by the call and fails in its completion, so the entry exists until
    // runAnswers() and is dropped there. A failed add is no loss of permission: the service stays
    // enabled and can schedule again.
    center->addError = "too many";
    service->schedule(NoticeKind::workEnded, 60);
    center->runAnswers();
    EXPECT_FALSE(service->requests().entries.contains(NoticeKind::workEnded));
    EXPECT_EQ(service->status.get(), "提醒未能安排：too many");
    EXPECT_TRUE(service->isEnabled.get());
}

TEST_F(ReturnNotificationsTest, CancellingKeepsDueEntriesWhenAskedAndClearsStrangers)
{
    turnOn();
    service->schedule(NoticeKind::restEnded, 1);
    service->schedule(NoticeKind::stillPaused, 600);
    center->runAnswers();
    // Two requests the service has no entry for. The first carries the service's own identifier
    // prefix and is cleared as a leftover; the second does not and must survive both
    // cancellations.
    center->add({"velmora.session.workEnded.LEFT-FROM-AN-EARLIER-RUN", "t", "b", "c", 900}, [](auto) {});
    center->add({"another.app.request", "t", "b", "c", 900}, [](auto) {});
    center->runAnswers();
    // Two seconds on, the rest request of 1 s is due while the pause request of 600 s still has
    // 598 s to go. Since showDue() is not called, the due one still counts as pending in the
    // centre.
    clock.advance(2);

    service->cancelPending(true);
    center->runAnswers();
    EXPECT_TRUE(service->requests().entries.contains(NoticeKind::restEnded)) << "due a second ago: kept";
    EXPECT_FALSE(service->requests().entries.contains(NoticeKind::stillPaused));
    EXPECT_EQ(center->pending(),
              (std::vector<std::string>{identifierOf(NoticeKind::restEnded), "another.app.request"}));

    // Without the wish to keep due entries, the rest request goes as well and the service holds
    // nothing.
    service->cancelPending(false);
    center->runAnswers();
    EXPECT_TRUE(service->requests().entries.empty());
    EXPECT_EQ(center->pending(), std::vector<std::string>{"another.app.request"});
}

TEST_F(ReturnNotificationsTest, WithdrawRemovesShownNotificationsOfTheKindOnly)
{
    turnOn();
    service->schedule(NoticeKind::stillPaused, 5);
    service->schedule(NoticeKind::restEnded, 5);
    center->runAnswers();
    // Both requests of 5 s are due after 6 s, and showDue() moves them from pending to delivered.
    // Moving the clock alone would not.
    clock.advance(6);
    center->showDue();
    ASSERT_EQ(center->delivered.size(), 2u);

    service->withdraw(NoticeKind::stillPaused);
    center->runAnswers();
    ASSERT_EQ(center->delivered.size(), 1u);
    EXPECT_TRUE(center->delivered[0].identifier.starts_with("velmora.session.restEnded."));

    // With no entry left, a withdrawal still clears what is shown of the kind.
    service->withdraw(NoticeKind::restEnded);
    center->runAnswers();
    EXPECT_TRUE(center->delivered.empty());
}

// A kind tells of one thing: its next notification takes the place of the one still shown instead of
// standing beside it, and the other kinds' stay.
TEST_F(ReturnNotificationsTest, TheNextNotificationOfAKindTakesTheShownOnesPlace)
{
    turnOn();
    service->schedule(NoticeKind::workEnded, 5);
    service->schedule(NoticeKind::restEnded, 5);
    center->runAnswers();
    clock.advance(6);
    center->showDue();
    ASSERT_EQ(center->delivered.size(), 2u);

    // Scheduled while the first notification of this kind is still on screen, so old and new have
    // to be told apart by identifier.
    service->schedule(NoticeKind::workEnded, 5);
    const std::string next = identifierOf(NoticeKind::workEnded);
    center->runAnswers();
    clock.advance(6);
    center->showDue();
    std::vector<std::string> shown;
    for (const auto& request : center->delivered) {
        // Cuts off the part behind the last dot, which differs on each request, and leaves the
        // prefix with the kind.
        shown.push_back(request.identifier.substr(0, request.identifier.rfind('.')));
    }
    // Exactly two are shown, and work ended now stands behind rest ended: the old one was removed
    // and the new one added at the end.
    EXPECT_EQ(shown, (std::vector<std::string>{"velmora.session.restEnded", "velmora.session.workEnded"}));
    EXPECT_EQ(center->delivered.back().identifier, next);
}

TEST_F(ReturnNotificationsTest, TurningOffAtLaunchRemovesEverythingWithoutAPrompt)
{
    // One request is brought on screen and one is left waiting, so that turning off has to clear
    // both places.
    turnOn();
    service->schedule(NoticeKind::workEnded, 5);
    service->schedule(NoticeKind::stillPaused, 600);
    center->runAnswers();
    clock.advance(6);
    center->showDue();
    service->restoreEnabledPreference(false, [] {});
    center->runAnswers();
    EXPECT_FALSE(service->isEnabled.get());
    EXPECT_EQ(service->status.get(), "通知未开启");
    EXPECT_TRUE(center->pending().empty());
    EXPECT_TRUE(center->delivered.empty());
    EXPECT_EQ(center->requestCount, 0);
}

TEST_F(ReturnNotificationsTest, ALanguageChangeRebuildsFutureRequestsAtTheirMoments)
{
    velmora::AppLocalization::appLanguageChanged().emit();
    EXPECT_TRUE(center->added.empty()) << "off: nothing";

    turnOn();
    service->schedule(NoticeKind::workEnded, 100);
    service->schedule(NoticeKind::stillPaused, 300);
    service->schedule(NoticeKind::restEnded, 1);
    center->runAnswers();
    const auto work = deadlineOf(NoticeKind::workEnded);
    const auto paused = deadlineOf(NoticeKind::stillPaused);
    const auto dueRest = identifierOf(NoticeKind::restEnded);
    // After 40 s the rest request is 39 s overdue, while work has 60 s left and the pause 260 s.
    // Rebuilding must use those remaining times: starting over with 100 and 300 would move the
    // deadlines checked below.
    clock.advance(40);

    const std::size_t before = center->added.size();
    velmora::AppLocalization::appLanguageChanged().emit();
    center->runAnswers();
    EXPECT_EQ(center->added.size(), before + 2) << "both future requests, not the due one";
    EXPECT_EQ(deadlineOf(NoticeKind::workEnded), work);
    EXPECT_EQ(deadlineOf(NoticeKind::stillPaused), paused);
    EXPECT_EQ(identifierOf(NoticeKind::restEnded), dueRest);
    // Two rebuilt requests and the due one, which keeps its identifier.
    EXPECT_EQ(center->pending().size(), 3u) << "the replaced requests are gone";
}

TEST_F(ReturnNotificationsTest, ATapOpensTheAppOnceAndADismissalDoesNothing)
{
    int opened = 0;
    service->onOpenApp = [&] { ++opened; };
    turnOn();
    service->schedule(NoticeKind::restEnded, 1);
    clock.advance(2);
    center->showDue();
    const std::string shown = center->delivered.at(0).identifier;

    // A dismissal leaves the count at 0. The tap on the notification and its action button each
    // add one.
    center->respond(shown, kit::NotificationResponse::dismissAction);
    EXPECT_EQ(opened, 0);
    center->respond(shown, kit::NotificationResponse::defaultAction);
    EXPECT_EQ(opened, 1);
    center->respond(shown, ReturnNotificationService::actionID);
    EXPECT_EQ(opened, 2);

    // Gone: an answer arriving later reaches nothing.
    std::weak_ptr<ReturnNotificationService> weak = service;
    // This drops the fixture's reference. That the weak pointer then expires shows that neither
    // the centre nor a pending callback keeps the service alive.
    service.reset();
    EXPECT_TRUE(weak.expired());
    center->respond(shown, kit::NotificationResponse::defaultAction);
    center->runAnswers();
    EXPECT_EQ(opened, 2);
}

} // namespace
