#pragma once

#include "kit/foundation/Signal.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velmora {

/// Every way of asking the program to end ("退出Sorelle", the session manager, SIGTERM, SIGINT, SIGHUP)
/// comes here. One request at a time: it waits for the model's final save, asks the user when that save
/// failed, flushes the frame telemetry, and only then replies. Requests while one is pending are only
/// told that the reply comes later. Only a quit the user asked for may ask: when the system asks (a
/// termination signal, the session ending) nobody may be there to answer, so a failed save is logged and
/// the program ends with the record's files as they were.
class QuitController {
  public:
    /// Who asked the program to end.
    enum class Origin { user, system };

    struct Environment {
        /// The model's final save, answering with its error (none on success); the model exists before
        /// the run loop starts, so every quit waits for it.
        std::function<void(std::function<void(std::optional<std::string>)>)> saveBeforeExit;
        /// The user kept the program running after a failed save: tick and saving resume.
        std::function<void()> cancelExit;
        /// Completes the frame telemetry file, then calls back; none when telemetry is off.
        std::function<void(std::function<void()>)> flushTelemetry;
        /// The answer to the request: end the process, or keep running.
        std::function<void(bool terminate)> reply;
        /// A failed save waits for the user: the window comes to the front with the quit alert.
        std::function<void()> presentFailure;
    };

    explicit QuitController(Environment environment);
    ~QuitController();
    QuitController(const QuitController&) = delete;
    QuitController& operator=(const QuitController&) = delete;

    /// Announced when the failure question appears or is answered.
    kit::Signal<> changed;

    /// A system request that comes while a user's quit is pending takes it over: the question, open or
    /// still to come, is not asked.
    void requestQuit(Origin origin = Origin::user);
    bool isAwaitingTermination() const { return awaitingTermination_; }
    /// The failed final save's message while the user is asked.
    const std::optional<std::string>& failureMessage() const { return failure_; }
    /// "仍然退出" (true) or "取消退出" (false).
    void answerFailure(bool quitAnyway);
    /// The alert's informative text for a save error.
    static std::string failureText(const std::string& message);

  private:
    void saved(std::optional<std::string> error);
    void endWithoutTheSave(const std::string& error);
    void finish();

    Environment environment_;
    bool awaitingTermination_ = false;
    bool systemAsked_ = false;
    std::optional<std::string> failure_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace velmora
