/*
 * Carries the session's notifications to the notification centre and keeps at most one current
 * request per kind in requests_. Scheduling records an entry first and hands the request over
 * second; the centre's later answers are compared with that entry, or with the generation counter
 * that each permission switch raises, before they change anything. Withdrawing works on the map
 * and then on the lists the centre returns, so requests the map does not know are reached too. A
 * language change runs the same scheduling path again for entries still ahead.
 */
#include "velmora/protection/ReturnNotificationService.hpp"

#include "kit/foundation/Uuid.hpp"
#include "velmora/l10n/AppLocalization.hpp"
#include "velmora/l10n/L10n.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmora {
namespace {

using Kind = ReturnNotifications::Kind;

// Untranslated source strings; schedule() passes them through L10n::text, so the language is
// settled when a request is made.
struct KindTexts {
    const char* title;
    const char* body;
};

KindTexts texts(Kind kind)
{
    switch (kind) {
    case Kind::workEnded:
        return {"这一轮到这里，休息一会儿", "留下回来第一步，让眼睛和身体离开屏幕。"};
    case Kind::restEnded:
        return {"休息结束，可以慢慢回来", "打开Sorelle，接着你留下的下一步。"};
    case Kind::stillPaused:
        break;
    }
    return {"这一轮还停在这里", "准备好时，从这里继续。不着急。"};
}

// Yields for example "velmora.session.workEnded.", to which schedule() appends a UUID; withdraw()
// matches on the same string, so both must keep the same form.
std::string kindPrefix(Kind kind)
{
    return std::string(ReturnNotificationService::prefix) +
           std::string(ReturnNotificationService::rawValue(kind)) + ".";
}

} // namespace

std::shared_ptr<ReturnNotificationService>
ReturnNotificationService::make(std::shared_ptr<kit::NotificationCenter> center, const kit::WallClock& clock)
{
    std::shared_ptr<ReturnNotificationService> service(
        new ReturnNotificationService(std::move(center), clock));
    // Subscribing waits until a shared_ptr owns the object: in the constructor weak_from_this()
    // would be empty and the handlers would never run.
    service->observe();
    return service;
}

ReturnNotificationService::ReturnNotificationService(std::shared_ptr<kit::NotificationCenter> center,
                                                     const kit::WallClock& clock)
    : center_(std::move(center)), clock_(clock)
{
}

// Wraps a job so that a stored callback does not keep the service alive; lock() holds it for the
// length of the job. Once the service is gone the job is skipped, including any done callback it
// carries.
template <class Job> auto ReturnNotificationService::holdingWeakly(Job job)
{
    return [weak = weak_from_this(), job = std::move(job)](auto&&... arguments) {
        if (auto self = weak.lock()) {
            job(*self, std::forward<decltype(arguments)>(arguments)...);
        }
    };
}

void ReturnNotificationService::observe()
{
    responses_ = center_->responses.subscribe(
        holdingWeakly([](ReturnNotificationService& self, const kit::NotificationResponse& response) {
            self.respond(response);
        }));
    language_ = AppLocalization::appLanguageChanged().subscribe(
        holdingWeakly([](ReturnNotificationService& self) { self.refreshLanguage(); }));
}

// These strings become part of identifiers and tags, so after renaming one, notifications posted
// under the old name no longer match their kind.
std::string_view ReturnNotificationService::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::workEnded:
        return "workEnded";
    case Kind::restEnded:
        return "restEnded";
    case Kind::stillPaused:
        break;
    }
    return "stillPaused";
}

void ReturnNotificationService::restoreEnabledPreference(bool enabled, std::function<void()> done)
{
    const int token = ++generation_;
    if (!enabled) {
        disable();
        done();
        return;
    }
    center_->authorization(
        holdingWeakly([token, done = std::move(done)](ReturnNotificationService& self,
                                                      kit::NotificationAuthorization answer) {
            // An overtaken answer leaves the fields to the later call, yet done() still runs so
            // the caller is not left waiting.
            if (self.generation_ == token) {
                self.authorizationStatus = answer;
                const bool allowed = answer == kit::NotificationAuthorization::authorized;
                self.isEnabled = allowed;
                self.status = allowed ? "工作与休息结束时提醒" : "系统未允许通知";
                if (allowed) {
                    self.registerCategory();
                }
            }
            done();
        }));
}

void ReturnNotificationService::enableFromUserAction(std::function<void(PermissionAnswer)> done)
{
    const int token = ++generation_;
    center_->requestAuthorization(
        holdingWeakly([token, done = std::move(done)](ReturnNotificationService& self, bool granted,
                                                      const kit::NotificationCenter::ErrorText& error) {
            // A later switch has spoken for the user: this answer must not be stored as the preference.
            if (self.generation_ != token) {
                done(PermissionAnswer::superseded);
                return;
            }
            if (error) {
                self.isEnabled = false;
                self.status = "通知暂不可用：" + *error;
                done(PermissionAnswer::denied);
                return;
            }
            self.isEnabled = granted;
            self.authorizationStatus =
                granted ? kit::NotificationAuthorization::authorized : kit::NotificationAuthorization::denied;
            self.status = granted ? "工作与休息结束时提醒" : "系统未允许通知，请在系统设置中开启";
            if (granted) {
                self.registerCategory();
            }
            done(granted ? PermissionAnswer::granted : PermissionAnswer::denied);
        }));
}

void ReturnNotificationService::disable()
{
    // Raised before cancelAll() reads it, so permission answers still on their way are overtaken
    // while the clean-up belongs to the new count.
    ++generation_;
    isEnabled = false;
    status = "通知未开启";
    cancelAll();
}

void ReturnNotificationService::registerCategory()
{
    center_->setCategory({categoryID, actionID, L10n::text("回到Sorelle"), L10n::text("打开")});
}

void ReturnNotificationService::schedule(Kind kind, double after)
{
    if (!isEnabled.get() || !std::isfinite(after)) {
        return;
    }
    // A moment already passed still yields a notification: -5 or 0.2 becomes 1 s.
    const double delay = std::max(after, 1.0);
    cancel(kind);
    const std::string identifier = kindPrefix(kind) + kit::UUID::random().uuidString();
    // Recorded before add(), because addCompleted() treats an identifier without a matching entry
    // as replaced and removes it.
    requests_.entries[kind] = {identifier, clock_.now().addingTimeInterval(delay)};
    const KindTexts words = texts(kind);
    // One kind tells of one thing: its new notification takes the place of the one still on screen.
    const std::string tag = std::string(prefix) + std::string(rawValue(kind));
    center_->add({identifier, L10n::text(words.title), L10n::text(words.body), categoryID, delay, tag},
                 holdingWeakly([kind, identifier](ReturnNotificationService& self,
                                                  const kit::NotificationCenter::ErrorText& error) {
                     self.addCompleted(kind, identifier, error);
                 }));
}

void ReturnNotificationService::addCompleted(Kind kind, const std::string& identifier,
                                             const kit::NotificationCenter::ErrorText& error)
{
    const auto entry = requests_.entries.find(kind);
    const bool current = entry != requests_.entries.end() && entry->second.identifier == identifier;
    if (!isEnabled.get() || !current) {
        // Turned off, replaced or withdrawn meanwhile: a late add must not outlive its replacement.
        center_->removePending({identifier});
        return;
    }
    if (error) {
        // A request that failed must not stay listed as outstanding, or a language change would
        // schedule it again.
        requests_.entries.erase(entry);
        status = "提醒未能安排：" + *error;
    }
}

void ReturnNotificationService::cancel(Kind kind)
{
    const auto entry = requests_.entries.find(kind);
    if (entry == requests_.entries.end()) {
        return;
    }
    // Copied because erase() destroys the entry that owns the string.
    const std::string identifier = entry->second.identifier;
    requests_.entries.erase(entry);
    center_->removePending({identifier});
}

void ReturnNotificationService::withdraw(Kind kind)
{
    cancel(kind);
    center_->deliveredIdentifiers(
        holdingWeakly([kind](ReturnNotificationService& self, const std::vector<std::string>& delivered) {
            // Looked up when the answer arrives, not when withdraw() was called: a request
            // scheduled in between has its own entry and must stay on screen if already shown.
            const auto entry = self.requests_.entries.find(kind);
            const std::string spared = entry == self.requests_.entries.end() ? "" : entry->second.identifier;
            std::vector<std::string> shown;
            for (const auto& identifier : delivered) {
                if (identifier.starts_with(kindPrefix(kind)) && identifier != spared) {
                    shown.push_back(identifier);
                }
            }
            self.center_->removeDelivered(shown);
        }));
}

void ReturnNotificationService::cancelPending(bool preservingDue)
{
    center_->removePending(requests_.cancel(preservingDue, clock_.now()));
    // Second pass for requests under the prefix that have no entry, such as those of an earlier
    // instance, whose map is gone. Entries kept as due, or added before the answer, are held and
    // so pass untouched.
    center_->pendingIdentifiers(
        holdingWeakly([](ReturnNotificationService& self, const std::vector<std::string>& pending) {
            self.center_->removePending(self.requests_.staleIdentifiers(pending, prefix));
        }));
}

void ReturnNotificationService::cancelAll()
{
    // Collected first, since cancelPending(false) empties the map.
    std::vector<std::string> identifiers;
    for (const auto& [kind, entry] : requests_.entries) {
        identifiers.push_back(entry.identifier);
    }
    const int token = generation_;
    cancelPending(false);
    center_->removeDelivered(identifiers);
    center_->deliveredIdentifiers(
        holdingWeakly([token](ReturnNotificationService& self, const std::vector<std::string>& delivered) {
            // If notifications were switched on or off since, this sweep is dropped and the screen
            // is left to the newer state.
            if (self.generation_ == token) {
                self.center_->removeDelivered(self.requests_.staleIdentifiers(delivered, prefix));
            }
        }));
}

void ReturnNotificationService::refreshLanguage()
{
    if (!isEnabled.get()) {
        return;
    }
    registerCategory();
    // schedule() replaces the entry of its kind, so walk a copy rather than the map it edits.
    const kit::Date now = clock_.now();
    std::vector<std::pair<Kind, kit::Date>> future;
    for (const auto& [kind, entry] : requests_.entries) {
        // Overdue entries are skipped; one 300 s past its deadline would otherwise be raised to 1
        // s by schedule() and notify again.
        if (entry.deadline > now) {
            future.emplace_back(kind, entry.deadline);
        }
    }
    for (const auto& [kind, deadline] : future) {
        schedule(kind, deadline.timeIntervalSince(now));
    }
}

void ReturnNotificationService::respond(const kit::NotificationResponse& response)
{
    // The chosen action is not examined: a response that is no dismissal and carries the prefix
    // opens the app.
    if (response.isDismissal() || !response.requestIdentifier.starts_with(prefix)) {
        return;
    }
    if (onOpenApp) {
        onOpenApp();
    }
}

} // namespace velmora
