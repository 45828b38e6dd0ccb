#pragma once

#include "kit/foundation/Clock.hpp"
#include "kit/notify/NotificationCenter.hpp"
#include "kit/notify/PendingNotifications.hpp"

#include <deque>

namespace kit {

/// A notification centre held in memory for tests and the headless mode. Answers wait in a queue until
/// `runAnswers()` (as the main thread would run them later), so a test can overtake a request with
/// another; due requests are shown by `showDue()` against the uptime clock it is given.
class InMemoryNotificationCenter final : public NotificationCenter {
  public:
    explicit InMemoryNotificationCenter(const UptimeClock& clock) : clock_(clock) {}

    void authorization(std::function<void(NotificationAuthorization)> done) override;
    void requestAuthorization(std::function<void(bool, ErrorText)> done) override;
    void setCategory(NotificationCategory category) override;
    void add(NotificationRequest request, std::function<void(ErrorText)> done) override;
    void removePending(const std::vector<std::string>& identifiers) override;
    void pendingIdentifiers(std::function<void(std::vector<std::string>)> done) override;
    void removeDelivered(const std::vector<std::string>& identifiers) override;
    void deliveredIdentifiers(std::function<void(std::vector<std::string>)> done) override;

    /// Runs the answers queued so far, oldest first (not those they queue); returns how many ran.
    std::size_t runAnswers();
    /// Runs only the newest queued answer, leaving the older ones waiting.
    bool runNewestAnswer();
    /// Moves every request due by the clock's uptime to the shown list.
    void showDue();
    /// The user opens, acts on or dismisses a shown notification.
    void respond(const std::string& identifier, const std::string& action);

    // What the centre answers.
    NotificationAuthorization status = NotificationAuthorization::notDetermined;
    bool grantsRequest = true;
    ErrorText requestError;
    /// Taken by the next add: the request still lands, then the add reports the error.
    ErrorText addError;

    // What it holds, for inspection.
    std::optional<NotificationCategory> category;
    std::vector<NotificationRequest> added;
    std::vector<NotificationRequest> delivered;
    int requestCount = 0;
    std::vector<std::string> pending() const { return pending_.identifiers(); }
    std::optional<double> nextDue() const { return pending_.nextDue(); }

  private:
    void later(std::function<void()> answer) { answers_.push_back(std::move(answer)); }

    const UptimeClock& clock_;
    PendingNotifications pending_;
    std::deque<std::function<void()>> answers_;
};

} // namespace kit
