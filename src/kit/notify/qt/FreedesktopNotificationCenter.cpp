/*
 * Carries each request through three stages: waiting in `pending_` until the timer finds it due,
 * in `showing_` while the Notify call is unanswered, and in `shown_` under the id the service
 * returned. Withdrawals and replacements have to look at both later stages, because an id is known
 * only in the last. Signals from the bus are matched against `shown_` and become responses, and
 * whatever changes `pending_` rearms the timer. Calls to the service are asynchronous, so the main
 * thread never waits for it.
 */
#include "kit/notify/qt/FreedesktopNotificationCenter.hpp"

#include "kit/foundation/Clock.hpp"
#include "kit/foundation/Log.hpp"

#include <QCoreApplication>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
// The reason code the notification specification gives for a dismissal by the user.
constexpr uint closedByUser = 2;

const Log& log()
{
    static const Log instance("org.sorelle.kit", "notify");
    return instance;
}

QString errorText(const QDBusError& error)
{
    // A D-Bus error may come without a message; its name then still tells what failed.
    return error.message().isEmpty() ? error.name() : error.message();
}

} // namespace

FreedesktopNotificationCenter::FreedesktopNotificationCenter(QDBusConnection bus, const UptimeClock& clock,
                                                             QString applicationName, QString desktopEntry)
    : bus_(std::move(bus)), clock_(clock), applicationName_(std::move(applicationName)),
      desktopEntry_(std::move(desktopEntry))
{
    timer_.setSingleShot(true);
    // Qt's default coarse timer may be off by 5 percent, which is three minutes on an hour's
    // delay.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { showDue(); });
    // Any sender may emit on this path; shownBy() keeps only the service that showed the id.
    bus_.connect(QString(), path, interface, QStringLiteral("ActionInvoked"), this,
                 SLOT(actionInvoked(uint, QString, QDBusMessage)));
    // The trailing QDBusMessage in both slots brings the sender's bus name, which shownBy()
    // compares. These signatures are looked up by text at run time, so they must change together
    // with the slot declarations.
    bus_.connect(QString(), path, interface, QStringLiteral("NotificationClosed"), this,
                 SLOT(notificationClosed(uint, uint, QDBusMessage)));
    // A service that ends takes its notifications with it, and its ids mean nothing to the next one: closing
    // or replacing one of them there would reach another application's notification.
    owners_ = std::make_unique<QDBusServiceWatcher>(service, bus_, QDBusServiceWatcher::WatchForOwnerChange);
    connect(owners_.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString& oldOwner, const QString&) { forgetShownBy(oldOwner); });
}

FreedesktopNotificationCenter::~FreedesktopNotificationCenter()
{
    // The program's model may hold the centre past the end of the Qt application; the bus is gone then,
    // and the watcher is left to the process's end rather than unwatch on it.
    if (QCoreApplication::instance() == nullptr) {
        static_cast<void>(owners_.release());
        return;
    }
    bus_.disconnect(QString(), path, interface, QStringLiteral("ActionInvoked"), this,
                    SLOT(actionInvoked(uint, QString, QDBusMessage)));
    bus_.disconnect(QString(), path, interface, QStringLiteral("NotificationClosed"), this,
                    SLOT(notificationClosed(uint, uint, QDBusMessage)));
}

void FreedesktopNotificationCenter::later(std::function<void()> answer)
{
    // Queued even on the same thread, so the answer runs from the event loop after the caller has
    // returned. Qt drops it if the centre is destroyed first, which makes capturing `this` in an
    // answer sound.
    QMetaObject::invokeMethod(this, std::move(answer), Qt::QueuedConnection);
}

void FreedesktopNotificationCenter::serverInformation(std::function<void(ErrorText)> done)
{
    // The service has no permission of its own: one that answers shows our notifications.
    auto call =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetServerInformation"));
    // As a child of the centre the watcher dies with it, and `done` is then never called.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                // The watcher is still emitting its signal here, so it can't be deleted directly.
                finished->deleteLater();
                if (finished->isError()) {
                    done(errorText(finished->error()).toStdString());
                } else {
                    done(std::nullopt);
                }
            });
}

void FreedesktopNotificationCenter::authorization(std::function<void(NotificationAuthorization)> done)
{
    serverInformation([done = std::move(done)](ErrorText error) {
        done(error ? NotificationAuthorization::denied : NotificationAuthorization::authorized);
    });
}

void FreedesktopNotificationCenter::requestAuthorization(std::function<void(bool, ErrorText)> done)
{
    // No prompt appears: asking for permission is the same probe as reading it, and any error
    // counts as not granted.
    serverInformation([done = std::move(done)](ErrorText error) { done(!error, error); });
}

void FreedesktopNotificationCenter::setCategory(NotificationCategory category)
{
    // Read when a notification is shown, not when it is added, so requests already waiting get the
    // new category's labels.
    category_ = std::move(category);
}

void FreedesktopNotificationCenter::add(NotificationRequest request, std::function<void(ErrorText)> done)
{
    // Even a request without delay goes through the timer, so nothing is shown inside this call.
    // The empty error given to `done` means only that the request is in the list; a later refusal
    // by the service is just logged.
    pending_.add(std::move(request), clock_.uptime());
    rearmTimer();
    later([done = std::move(done)] { done(std::nullopt); });
}

void FreedesktopNotificationCenter::removePending(const std::vector<std::string>& identifiers)
{
    pending_.remove(identifiers);
    rearmTimer();
}

void FreedesktopNotificationCenter::pendingIdentifiers(std::function<void(std::vector<std::string>)> done)
{
    // The list is read when the answer runs, so it includes changes made after this call.
    later([this, done = std::move(done)] { done(pending_.identifiers()); });
}

void FreedesktopNotificationCenter::removeDelivered(const std::vector<std::string>& identifiers)
{
    const auto named = [&identifiers](const std::string& identifier) {
        return std::find(identifiers.begin(), identifiers.end(), identifier) != identifiers.end();
    };
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (named(it->second.identifier)) {
            close(it->first);
            // Erased without waiting for the service's NotificationClosed, which then finds no
            // entry and reports no dismissal to the application.
            it = shown_.erase(it);
        } else {
            ++it;
        }
    }
    // No id exists yet to close, so the wish is recorded for answered() to carry out. A flag once
    // set stays set, whatever later calls name.
    for (auto& showing : showing_) {
        showing.withdrawn = showing.withdrawn || named(showing.identifier);
        // The one being replaced has already left `shown_`, so the loop above can't find it. It is
        // marked here in case the service refuses the replacement and it would come back.
        showing.replacingWithdrawn =
            showing.replacingWithdrawn || (showing.replacing && named(showing.replacing->second.identifier));
    }
}

void FreedesktopNotificationCenter::deliveredIdentifiers(std::function<void(std::vector<std::string>)> done)
{
    later([this, done = std::move(done)] {
        std::vector<std::string> ids;
        for (const auto& [id, shown] : shown_) {
            ids.push_back(shown.identifier);
        }
        // On its way to the screen: withdrawing it must still reach it.
        for (const auto& showing : showing_) {
            if (!showing.withdrawn) {
                ids.push_back(showing.identifier);
            }
        }
        done(ids);
    });
}

void FreedesktopNotificationCenter::forgetShownBy(const QString& owner)
{
    // An empty old owner means the service has just appeared, so there is nothing of it to forget.
    if (owner.isEmpty()) {
        return;
    }
    std::erase_if(shown_, [&owner](const auto& entry) { return entry.second.sender == owner; });
    for (auto& showing : showing_) {
        if (showing.replacing && showing.replacing->second.sender == owner) {
            // Without this a refused replacement would put an id of the ended service back into
            // `shown_`.
            showing.replacing.reset();
        }
    }
}

void FreedesktopNotificationCenter::close(uint id)
{
    auto call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("CloseNotification"));
    call << id;
    // The reply is not awaited; our own record is already gone whatever the service answers.
    bus_.asyncCall(call);
}

void FreedesktopNotificationCenter::rearmTimer()
{
    const auto due = pending_.nextDue();
    if (!due) {
        timer_.stop();
        return;
    }
    // An overdue entry gives 0. The cap of a day keeps the milliseconds within an int, which ends
    // near 24.8 days: a request due in three days wakes the timer after one, finds nothing due and
    // is armed again.
    const double wait = std::clamp(*due - clock_.uptime(), 0.0, 24.0 * 3600.0);
    // Rounded up so the timer does not fire just before the due time: 0.0004 s left becomes 1 ms,
    // where 0 would wake it again and again with nothing due.
    timer_.start(static_cast<int>(std::ceil(wait * 1000)));
}

void FreedesktopNotificationCenter::showDue()
{
    for (const auto& request : pending_.takeDue(clock_.uptime())) {
        show(request);
    }
    // The single-shot timer has run out, so the entries still waiting need it started anew.
    rearmTimer();
}

QStringList FreedesktopNotificationCenter::actionsFor(const NotificationRequest& request) const
{
    // Pairs of key and label; "default" is a click on the notification itself.
    QStringList actions{QString::fromLatin1(NotificationResponse::defaultAction), QString()};
    if (category_ && category_->identifier == request.categoryIdentifier) {
        actions << QString::fromStdString(category_->actionIdentifier)
                << QString::fromStdString(category_->actionTitle);
        // Index 1 is the label of "default". With a matching category the list reads default,
        // openTitle, actionIdentifier, actionTitle; otherwise that label stays empty and no
        // further action is offered.
        actions[1] = QString::fromStdString(category_->openTitle);
    }
    return actions;
}

void FreedesktopNotificationCenter::show(const NotificationRequest& request)
{
    Showing showing;
    showing.identifier = request.identifier;
    showing.tag = request.tag;
    // Untagged requests skip this, or they would all replace one another.
    if (!request.tag.empty()) {
        // The one shown takes the new one's text in its place; one still on its way is closed on arrival.
        const auto predecessor = std::find_if(
            shown_.begin(), shown_.end(), [&](const auto& entry) { return entry.second.tag == request.tag; });
        if (predecessor != shown_.end()) {
            // Moved out of `shown_` but kept here until the service answers. If id 7 is shown with
            // the same tag, the call asks to replace 7, and a refusal puts 7 back.
            showing.replacing = *predecessor;
            shown_.erase(predecessor);
        }
        // Must run before the new entry joins `showing_`, or it would withdraw itself.
        for (auto& earlier : showing_) {
            earlier.withdrawn = earlier.withdrawn || earlier.tag == request.tag;
        }
    }
    // The specification reads 0 as a new notification that replaces none.
    const uint replaces = showing.replacing ? showing.replacing->first : 0;
    showing_.push_back(std::move(showing));
    // The desktop's own sound for a new message, as the default sound of a notification.
    QVariantMap hints{{QStringLiteral("sound-name"), QStringLiteral("message-new-instant")}};
    if (!desktopEntry_.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), desktopEntry_);
    auto call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    // The order and types are fixed by the Notify signature: name, replaced id, icon, title, body,
    // actions, hints, timeout. A timeout of -1 leaves the duration to the service.
    call << applicationName_ << replaces << desktopEntry_ << QString::fromStdString(request.title)
         << QString::fromStdString(request.body) << actionsFor(request) << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, identifier = request.identifier](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                answered(identifier, *finished);
            });
}

void FreedesktopNotificationCenter::answered(const std::string& identifier, QDBusPendingCallWatcher& call)
{
    const auto it = std::find_if(showing_.begin(), showing_.end(),
                                 [&](const Showing& showing) { return showing.identifier == identifier; });
    if (it == showing_.end()) {
        return;
    }
    Showing showing = std::move(*it);
    showing_.erase(it);
    QDBusPendingReply<uint> reply = call;
    if (reply.isError()) {
        log().error("the notification service did not show " + identifier + ": " +
                    errorText(reply.error()).toStdString());
        // After a refusal the old notification is still on screen: it is closed if it was
        // withdrawn meanwhile, otherwise tracked again. When its service has ended, `replacing` is
        // empty and nothing happens.
        if (showing.replacing && showing.replacingWithdrawn) {
            close(showing.replacing->first);
        } else if (showing.replacing) {
            shown_.insert(*showing.replacing);
        }
        return;
    }
    const uint id = reply.value();
    // Withdrawn, or overtaken by a later request of its tag, while the call was under way; it
    // never enters `shown_`.
    if (showing.withdrawn) {
        close(id);
        return;
    }
    // The reply's sender is the service's unique bus name, the same one its signals carry, so
    // shownBy() can compare the two.
    shown_[id] = Shown{identifier, showing.tag, reply.reply().service()};
}

const FreedesktopNotificationCenter::Shown*
FreedesktopNotificationCenter::shownBy(uint id, const QDBusMessage& message) const
{
    // The id alone is not enough, since another sender could emit the same number. The pointer
    // returned is valid only until that entry is erased.
    const auto it = shown_.find(id);
    if (it == shown_.end() || it->second.sender != message.service()) {
        return nullptr;
    }
    return &it->second;
}

void FreedesktopNotificationCenter::actionInvoked(uint id, const QString& action, const QDBusMessage& message)
{
    const Shown* shown = shownBy(id, message);
    if (shown == nullptr) {
        return;
    }
    const std::string key = action.toStdString();
    // Keys other than the default and the current category's action are ignored. The entry stays
    // in `shown_` until the service reports it closed.
    const bool ours =
        key == NotificationResponse::defaultAction || (category_ && key == category_->actionIdentifier);
    if (ours) {
        responses(NotificationResponse{shown->identifier, key});
    }
}

void FreedesktopNotificationCenter::notificationClosed(uint id, uint reason, const QDBusMessage& message)
{
    const Shown* shown = shownBy(id, message);
    if (shown == nullptr) {
        return;
    }
    // Copied because `shown` points into the entry erased on the next line.
    const std::string identifier = shown->identifier;
    shown_.erase(id);
    // Other reasons, such as expiry, drop the entry without a response. The entry is gone before
    // the handler runs, so a handler that asks for the delivered list no longer finds it.
    if (reason == closedByUser) {
        responses(NotificationResponse{identifier, NotificationResponse::dismissAction});
    }
}

} // namespace kit
