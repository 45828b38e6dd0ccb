/*
 * Takes a QuitController through whole quits with its outside effects replaced by recorders, so
 * each test decides when a save or a flush finishes. A clean save leads to the telemetry flush, if
 * there is one, and only then to the reply. A failed save holds a user's quit until answerFailure
 * is called, while a quit from the system goes on at once. The callbacks keep a pointer to the
 * harness, so the tests declare it before the controller and it is destroyed after it.
 */
#include "support/doubles/LogCapture.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/shell/QuitController.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace velmora;

namespace {

// A model's final save answered by hand, a telemetry flush that records its order, and the replies.
struct QuitHarness {
    // One entry per save started. Calling it with nullopt reports success and with a string the
    // failure text; the controller takes its next step inside that call.
    std::vector<std::function<void(std::optional<std::string>)>> saves;
    std::vector<std::function<void()>> flushes;
    std::vector<bool> replies;
    std::vector<std::string> order;
    int cancels = 0;
    int failuresShown = 0;
    // Read once, inside environment(), so a test must clear it before building the controller.
    // With no flush set, the reply comes straight after the save or the user's answer.
    bool withTelemetry = true;

    QuitController::Environment environment()
    {
        QuitController::Environment e;
        e.saveBeforeExit = [this](std::function<void(std::optional<std::string>)> reply) {
            order.push_back("save");
            saves.push_back(std::move(reply));
        };
        e.cancelExit = [this] { ++cancels; };
        if (withTelemetry) {
            e.flushTelemetry = [this](std::function<void()> done) {
                order.push_back("flush");
                flushes.push_back(std::move(done));
            };
        }
        e.reply = [this](bool terminate) {
            order.push_back(terminate ? "terminate" : "keep running");
            replies.push_back(terminate);
        };
        e.presentFailure = [this] { ++failuresShown; };
        return e;
    }
};

} // namespace

TEST(QuitController, TwoRequestsMakeOneSaveAndOneReply)
{
    QuitHarness h;
    QuitController quit(h.environment());
    quit.requestQuit();
    quit.requestQuit();
    // The second request joined the save under way. The check is fatal because the test indexes
    // the vector next.
    ASSERT_EQ(h.saves.size(), 1u);
    EXPECT_TRUE(quit.isAwaitingTermination());
    h.saves[0](std::nullopt);
    // The telemetry file is complete before the reply.
    ASSERT_EQ(h.flushes.size(), 1u);
    EXPECT_TRUE(h.replies.empty());
    h.flushes[0]();
    EXPECT_EQ(h.order, (std::vector<std::string>{"save", "flush", "terminate"}));
    EXPECT_FALSE(quit.isAwaitingTermination());
}

TEST(QuitController, CancelAfterAFailedSaveResumesAndALaterQuitRunsAgain)
{
    QuitHarness h;
    QuitController quit(h.environment());
    quit.requestQuit();
    h.saves[0](std::string("磁盘已满"));
    EXPECT_EQ(quit.failureMessage(), std::optional<std::string>("磁盘已满"));
    EXPECT_EQ(h.failuresShown, 1);
    EXPECT_TRUE(h.replies.empty());
    quit.requestQuit(); // still waiting for the user: no second save
    EXPECT_EQ(h.saves.size(), 1u);

    // Answering false still settles the request: cancelExit runs once, the reply is false, and
    // telemetry is not flushed because the program goes on.
    quit.answerFailure(false);
    EXPECT_EQ(h.cancels, 1);
    EXPECT_EQ(h.replies, std::vector<bool>{false});
    EXPECT_FALSE(quit.failureMessage());
    EXPECT_FALSE(quit.isAwaitingTermination());
    EXPECT_TRUE(h.flushes.empty());

    // The cancel cleared the pending state, so this request starts a new save at index 1. Its
    // flush is at index 0, since the cancelled quit never reached one.
    quit.requestQuit();
    ASSERT_EQ(h.saves.size(), 2u);
    h.saves[1](std::nullopt);
    h.flushes.at(0)();
    EXPECT_EQ(h.replies, (std::vector<bool>{false, true}));
}

TEST(QuitController, QuitAnywayEndsWithoutAnotherSave)
{
    QuitHarness h;
    h.withTelemetry = false;
    QuitController quit(h.environment());
    quit.requestQuit();
    h.saves[0](std::string("写入失败"));
    quit.answerFailure(true);
    EXPECT_EQ(h.saves.size(), 1u);
    EXPECT_EQ(h.cancels, 0);
    EXPECT_EQ(h.replies, std::vector<bool>{true});
    quit.answerFailure(true); // nothing left to answer
    EXPECT_EQ(h.replies.size(), 1u);
}

// A quit the system asks for (a termination signal, the session ending) never waits for a person: a failed
// final save is logged and the program ends, whether the system asked first, while the user's quit was
// still saving, or while the user was being asked.
TEST(QuitController, ASystemQuitNeverWaitsForTheUser)
{
    using Origin = QuitController::Origin;
    enum class When { first, whileSaving, whileAsking };
    for (const When when : {When::first, When::whileSaving, When::whileAsking}) {
        SCOPED_TRACE(static_cast<int>(when));
        kit::LogCapture log;
        QuitHarness h;
        h.withTelemetry = false;
        QuitController quit(h.environment());
        int changes = 0;
        const auto counted = quit.changed.subscribe([&] { ++changes; });
        quit.requestQuit(when == When::first ? Origin::system : Origin::user);
        if (when == When::whileSaving) {
            // Starts no second save, but decides how the failure of the running one is handled.
            quit.requestQuit(Origin::system);
        }
        h.saves.at(0)(std::string("无法读取本地记录（session.json）。原文件已保留：坏了"));
        if (when == When::whileAsking) {
            ASSERT_EQ(h.failuresShown, 1);
            EXPECT_TRUE(h.replies.empty());
            quit.requestQuit(Origin::system);
            // The failure has been raised and then withdrawn, which makes two changes. In the
            // other two cases it is never raised and the count stays 0.
            EXPECT_EQ(changes, 2) << "the open question is taken away";
        } else {
            EXPECT_EQ(h.failuresShown, 0);
            EXPECT_EQ(changes, 0);
        }
        EXPECT_EQ(h.saves.size(), 1u);
        EXPECT_EQ(h.cancels, 0);
        EXPECT_EQ(h.replies, std::vector<bool>{true});
        EXPECT_FALSE(quit.failureMessage());
        // The log has to carry the failure text, because the question is either never shown or
        // taken away before an answer.
        const auto said = log.matching("quit asked by the system goes on without the final save");
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].message.find("原文件已保留：坏了"), std::string::npos) << said[0].message;
    }
}

TEST(QuitController, FailureTextAddsTheExportHint)
{
    // Pins the language, because the expected text below is the Chinese one.
    kit_harness::Language chinese("zh_CN.UTF-8", L10n::catalog());
    EXPECT_EQ(QuitController::failureText("磁盘已满"),
              "磁盘已满\n取消退出可以保留当前内存中的记录，并在设置中导出。");
}
