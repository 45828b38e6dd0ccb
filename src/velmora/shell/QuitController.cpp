#include "velmora/shell/QuitController.hpp"

#include "kit/foundation/Log.hpp"
#include "velmora/l10n/L10n.hpp"

#include <algorithm>
#include <utility>

namespace velmora {
namespace {

const kit::Log& quitLog()
{
    static const kit::Log log("org.sorelle.velmora", "application");
    return log;
}

// A save error may run over lines (a notice, then the error); the log keeps one line per message.
std::string oneLine(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

} // namespace

QuitController::QuitController(Environment environment) : environment_(std::move(environment))
{
}

QuitController::~QuitController()
{
    *alive_ = false;
}

void QuitController::requestQuit(Origin origin)
{
    if (awaitingTermination_) {
        if (origin == Origin::system && !systemAsked_) {
            systemAsked_ = true;
            // The user was asked and has not answered: the system's request answers for them.
            if (failure_) {
                const std::string error = *std::exchange(failure_, std::nullopt);
                changed.emit();
                endWithoutTheSave(error);
            }
        }
        return;
    }
    awaitingTermination_ = true;
    systemAsked_ = origin == Origin::system;
    if (!environment_.saveBeforeExit) {
        finish();
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    environment_.saveBeforeExit([this, alive](std::optional<std::string> error) {
        if (auto flag = alive.lock(); flag && *flag) {
            saved(std::move(error));
        }
    });
}

void QuitController::saved(std::optional<std::string> error)
{
    if (!error) {
        finish();
        return;
    }
    if (systemAsked_) {
        endWithoutTheSave(*error);
        return;
    }
    quitLog().notice("quit waits for the user: the final save did not complete: " + oneLine(*error));
    failure_ = std::move(error);
    changed.emit();
    if (environment_.presentFailure) {
        environment_.presentFailure();
    }
}

void QuitController::answerFailure(bool quitAnyway)
{
    if (!failure_) {
        return;
    }
    failure_.reset();
    changed.emit();
    if (quitAnyway) {
        quitLog().notice("quit goes on without the final save, as the user chose");
        finish();
        return;
    }
    if (environment_.cancelExit) {
        environment_.cancelExit();
    }
    awaitingTermination_ = false;
    systemAsked_ = false;
    environment_.reply(false);
}

// Whatever could be saved is; the record's files stay as the failed save left them, which never touches a
// byte it could not write whole.
void QuitController::endWithoutTheSave(const std::string& error)
{
    quitLog().error("quit asked by the system goes on without the final save, which did not complete: " +
                    oneLine(error) + "; the record's files on disk are kept as they were");
    finish();
}

// The telemetry file is complete before the process may end.
void QuitController::finish()
{
    auto replyTerminate = [this] {
        awaitingTermination_ = false;
        systemAsked_ = false;
        environment_.reply(true);
    };
    if (!environment_.flushTelemetry) {
        replyTerminate();
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    environment_.flushTelemetry([alive, replyTerminate] {
        if (auto flag = alive.lock(); flag && *flag) {
            replyTerminate();
        }
    });
}

std::string QuitController::failureText(const std::string& message)
{
    return L10n::resolveStatus(message, 0) +
           L10n::text("\n取消退出可以保留当前内存中的记录，并在设置中导出。");
}

} // namespace velmora
