/*
 * Holds the waiting requests in the order they were added, each with an absolute due time, and
 * sorts only the due ones as they are taken. It reads no clock itself: the `now` given when adding
 * and when taking must come from the same one.
 */
#include "kit/notify/PendingNotifications.hpp"

#include <algorithm>
#include <cmath>

namespace kit {

void PendingNotifications::add(NotificationRequest request, double now)
{
    // Dropping a waiting request of this identifier first keeps identifiers unique in the list.
    remove({request.identifier});
    // NaN and infinite delays count as zero, since such a due time would never be reached; a delay
    // of -5 is due at once too.
    const double delay = std::isfinite(request.delay) ? std::max(request.delay, 0.0) : 0.0;
    entries_.push_back({std::move(request), now + delay});
}

void PendingNotifications::remove(const std::vector<std::string>& identifiers)
{
    std::erase_if(entries_, [&](const Entry& entry) {
        return std::find(identifiers.begin(), identifiers.end(), entry.request.identifier) !=
               identifiers.end();
    });
}

std::vector<NotificationRequest> PendingNotifications::takeDue(double now)
{
    std::vector<Entry> due;
    std::vector<Entry> waiting;
    for (auto& entry : entries_) {
        (entry.dueAt <= now ? due : waiting).push_back(std::move(entry));
    }
    entries_ = std::move(waiting);
    // Stable, so requests due at the same moment keep the order they were added in.
    std::stable_sort(due.begin(), due.end(),
                     [](const Entry& a, const Entry& b) { return a.dueAt < b.dueAt; });
    std::vector<NotificationRequest> requests;
    for (auto& entry : due) {
        requests.push_back(std::move(entry.request));
    }
    return requests;
}

std::optional<double> PendingNotifications::nextDue() const
{
    if (entries_.empty()) {
        return std::nullopt;
    }
    return std::min_element(entries_.begin(), entries_.end(),
                            [](const Entry& a, const Entry& b) { return a.dueAt < b.dueAt; })
        ->dueAt;
}

std::vector<std::string> PendingNotifications::identifiers() const
{
    std::vector<std::string> ids;
    for (const auto& entry : entries_) {
        ids.push_back(entry.request.identifier);
    }
    return ids;
}

} // namespace kit
