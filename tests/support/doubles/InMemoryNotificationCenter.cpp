/*
 * Imitates a notification service whose answers arrive when the test says so. Queries and requests
 * hand their callbacks to later(), and runAnswers() or runNewestAnswer() calls what waits in
 * answers_. Requests stay in pending_ until showDue() moves those due by the clock into delivered.
 */
#include "support/doubles/InMemoryNotificationCenter.hpp"

#include <algorithm>
#include <utility>

namespace kit {

void InMemoryNotificationCenter::authorization(std::function<void(NotificationAuthorization)> done)
{
    // The status is read when the answer runs, not when it was asked for, so a change in between
    // shows up in it.
    later([this, done = std::move(done)] { done(status); });
}

void InMemoryNotificationCenter::requestAuthorization(std::function<void(bool, ErrorText)> done)
{
    ++requestCount;
    later([this, done = std::move(done)] {
        // An error leaves status as it was and stays set for later requests, unlike addError,
        // which serves one add().
        if (requestError) {
            done(false, requestError);
            return;
        }
        status = grantsRequest ? NotificationAuthorization::authorized : NotificationAuthorization::denied;
        done(grantsRequest, std::nullopt);
    });
}

void InMemoryNotificationCenter::setCategory(NotificationCategory value)
{
    category = std::move(value);
}

void InMemoryNotificationCenter::add(NotificationRequest request, std::function<void(ErrorText)> done)
{
    added.push_back(request);
    pending_.add(std::move(request), clock_.uptime());
    // The error is taken and cleared at the time of the call, so it belongs to this request
    // however late the answer runs. The request has been recorded and made pending even when an
    // error is reported.
    later([done = std::move(done), error = std::exchange(addError, std::nullopt)] { done(error); });
}

void InMemoryNotificationCenter::removePending(const std::vector<std::string>& identifiers)
{
    pending_.remove(identifiers);
}

void InMemoryNotificationCenter::pendingIdentifiers(std::function<void(std::vector<std::string>)> done)
{
    later([this, done = std::move(done)] { done(pending_.identifiers()); });
}

void InMemoryNotificationCenter::removeDelivered(const std::vector<std::string>& identifiers)
{
    std::erase_if(delivered, [&](const NotificationRequest& shown) {
        return std::find(identifiers.begin(), identifiers.end(), shown.identifier) != identifiers.end();
    });
}

void InMemoryNotificationCenter::deliveredIdentifiers(std::function<void(std::vector<std::string>)> done)
{
    later([this, done = std::move(done)] {
        std::vector<std::string> ids;
        for (const auto& shown : delivered) {
            ids.push_back(shown.identifier);
        }
        done(ids);
    });
}

std::size_t InMemoryNotificationCenter::runAnswers()
{
    // Swapped out first, so answers queued by a running callback wait for the next call and are
    // not in the returned count.
    std::deque<std::function<void()>> now;
    now.swap(answers_);
    for (auto& answer : now) {
        answer();
    }
    return now.size();
}

// Takes the last queued answer first, which lets a test deliver answers out of order. It is
// removed before it runs, so a callback may queue more.
bool InMemoryNotificationCenter::runNewestAnswer()
{
    if (answers_.empty()) {
        return false;
    }
    auto answer = std::move(answers_.back());
    answers_.pop_back();
    answer();
    return true;
}

void InMemoryNotificationCenter::showDue()
{
    for (auto& request : pending_.takeDue(clock_.uptime())) {
        // A tagged notification replaces the shown one with the same tag; those with an empty tag
        // simply pile up.
        if (!request.tag.empty()) {
            std::erase_if(delivered,
                          [&](const NotificationRequest& shown) { return shown.tag == request.tag; });
        }
        delivered.push_back(std::move(request));
    }
}

void InMemoryNotificationCenter::respond(const std::string& identifier, const std::string& action)
{
    responses.emit(NotificationResponse{identifier, action});
}

} // namespace kit
