#include "velmora/shell/QuitController.hpp"

#include "velmora/l10n/L10n.hpp"

namespace velmora {

QuitController::QuitController(Environment environment) : environment_(std::move(environment))
{
}

QuitController::~QuitController()
{
    *alive_ = false;
}

void QuitController::requestQuit()
{
    if (awaitingTermination_) {
        return;
    }
    awaitingTermination_ = true;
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
        finish();
        return;
    }
    if (environment_.cancelExit) {
        environment_.cancelExit();
    }
    awaitingTermination_ = false;
    environment_.reply(false);
}

// The telemetry file is complete before the process may end.
void QuitController::finish()
{
    auto replyTerminate = [this] {
        awaitingTermination_ = false;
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
