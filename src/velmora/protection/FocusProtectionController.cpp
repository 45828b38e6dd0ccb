/*
 * Decides from the phase, the rules and the application in front whether panels cover the screens.
 * configure() and update() take new input and call reconcile(), which shows a rest, watches a work
 * phase or takes everything down. While watching, activations and a timer lead to
 * checkFrontmost(), which blocks or allows the application, or sends a browser look-up to the
 * background whose answer returns through applyFrontTab(). The policy generation sets aside
 * answers to outdated questions, and the bypassed scope keeps protection off after an emergency
 * exit.
 */
#include "velmora/protection/FocusProtectionController.hpp"

#include "kit/desktop/services/DesktopEntries.hpp"
#include "kit/desktop/Workspace.hpp"
#include "velmora/l10n/L10n.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

// Seconds between timer checks, which also catch changes that bring no activation event.
constexpr double checkInterval = 1.25;

std::string lowercased(std::string text)
{
    // Taken as unsigned char because std::tolower is undefined for negative values other than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string displayName(const kit::RunningApplication& application, const char* fallback)
{
    return application.name.empty() ? fallback : application.name;
}

} // namespace

std::shared_ptr<FocusProtectionController> FocusProtectionController::make(Services services,
                                                                           const kit::WallClock& clock)
{
    std::shared_ptr<FocusProtectionController> controller(
        new FocusProtectionController(std::move(services), clock));
    // Done after construction, because weak_from_this() is still empty inside the constructor and
    // the action would never find its controller.
    if (controller->services_.panels) {
        controller->services_.panels->escapeAction =
            controller->holdingWeakly([](FocusProtectionController& self) { self.emergencyExit(); });
    }
    return controller;
}

FocusProtectionController::FocusProtectionController(Services services, const kit::WallClock& clock)
    : services_(std::move(services)), presentation_(clock.now())
{
}

FocusProtectionController::~FocusProtectionController()
{
    // The timer's job holds the controller weakly and would do nothing, but the timer itself would
    // keep firing until cancelled.
    if (stopTimer_) {
        stopTimer_();
    }
}

// Wraps a job so that a pending call neither keeps the controller alive nor touches it after its
// end. While the job runs, the locked pointer holds the controller.
template <class Job> std::function<void()> FocusProtectionController::holdingWeakly(Job job)
{
    return [weak = weak_from_this(), job = std::move(job)] {
        if (auto self = weak.lock()) {
            job(*self);
        }
    };
}

const std::set<std::string>& FocusProtectionController::protectedSystemApps()
{
    static const std::set<std::string> apps{
        // GNOME
        "org.gnome.shell.desktop", "gnome-shell.desktop", "org.gnome.settings.desktop",
        "gnome-control-center.desktop", "org.gnome.shell.extensions.desktop",
        // KDE Plasma
        "org.kde.plasmashell.desktop", "plasmashell.desktop", "systemsettings.desktop",
        "org.kde.systemsettings.desktop", "kde-systemsettings.desktop",
        // Xfce
        "xfce4-panel.desktop", "xfdesktop.desktop", "xfce-settings-manager.desktop",
        "xfce4-settings-manager.desktop"};
    return apps;
}

bool FocusProtectionController::bypassed() const
{
    // Without a current scope nothing counts as bypassed.
    return bypassedScope_ && scope_ && *bypassedScope_ == *scope_;
}

// Enabled rules with both lists empty protect nothing, so reconcile() does not start observing for
// them.
bool FocusProtectionController::protectsWork() const
{
    return phase_ == FocusProtectionPhase::working && rules_.enabled && !bypassed() &&
           (!rules_.normalizedBundleIDs().empty() || !rules_.normalizedDomains().empty());
}

bool FocusProtectionController::restCovers() const
{
    return rules_.automaticFullScreenRest || rules_.coverAllScreensDuringRest;
}

void FocusProtectionController::configure(const FocusProtectionRules& rules)
{
    if (rules == rules_) {
        return;
    }
    // Compared before rules_ is overwritten below.
    const bool coverAllChanged = rules.coverAllScreensDuringRest != rules_.coverAllScreensDuringRest;
    rules_ = rules;
    raiseGeneration();
    if (phase_ == FocusProtectionPhase::resting) {
        // Other rule changes leave a running rest's panels open. If the choice of screens changed,
        // they close here and reconcile() opens them again on the screens restScreens() now names.
        if (!restCovers() || coverAllChanged) {
            closePanels();
        }
    } else if (!rules_.enabled) {
        closePanels();
    }
    reconcile();
}

void FocusProtectionController::update(FocusProtectionPhase phase, const std::optional<std::string>& scope,
                                       const ProtectionPresentationValues& values)
{
    // Must be worked out before scope_ and phase_ take their new values.
    const bool stretchChanged = phase != phase_ || scope != scope_;
    // A bypass survives a missing scope and ends with a different one: after an exit in "a", the
    // sequence none, "a" is still bypassed, while "b" clears it.
    if (scope && bypassedScope_ != scope) {
        bypassedScope_.reset();
    }
    scope_ = scope;
    if (stretchChanged) {
        phase_ = phase;
        if (phase == FocusProtectionPhase::resting) {
            // Forgets the application of an earlier rest; showPanels() records the new one.
            applicationBeforeRest_.reset();
        }
        raiseGeneration();
        closePanels();
    }
    // Every field is written each second, so the panels see the time move; a value that is negative or
    // not finite shows as nothing left.
    auto& shown = presentation_.values;
    shown = values;
    shown.remainingSeconds =
        std::isfinite(values.remainingSeconds) && values.remainingSeconds > 0 ? values.remainingSeconds : 0;
    presentation_.changed();
    // During an observed stretch the timer and the signals do the checking, so the regular value
    // updates only refresh the presentation.
    if (stretchChanged || !isObserving()) {
        reconcile();
    }
}

void FocusProtectionController::setRestPresentation(RestGuidance guidance, const std::string& choice,
                                                    bool showsTimer)
{
    // Equal values announce no change, which spares the panels a redraw.
    if (presentation_.restGuidance == guidance && presentation_.recoveryChoice == choice &&
        presentation_.showsTimer == showsTimer) {
        return;
    }
    presentation_.restGuidance = guidance;
    presentation_.recoveryChoice = choice;
    presentation_.showsTimer = showsTimer;
    presentation_.changed();
}

// Brings panels and observers in line with the current state, with rest before work and everything
// down otherwise. It can be repeated: open rest panels stay as they are and startObserving()
// returns early when already running.
void FocusProtectionController::reconcile()
{
    if (phase_ == FocusProtectionPhase::resting && restCovers() && !bypassed()) {
        startObserving();
        // Set before showPanels(), which reads the kind for the titles and for the visibility
        // subscription.
        presentation_.kind = ProtectionPresentation::Kind::rest;
        if (!services_.panels->isOpen()) {
            showPanels(rules_.restScreens(services_.panels->orderedScreens()));
        }
        // If nothing could be shown, the explanation showPanels() put into status stays.
        if (isShowingOverlay.get()) {
            status = rules_.coverAllScreensDuringRest ? "多屏休息中 · Esc 可紧急退出"
                                                      : "全屏休息中 · Esc 可紧急退出";
        }
        return;
    }
    if (protectsWork()) {
        startObserving();
        // Written before the check, because checkFrontmost() may replace it with the result of a
        // block.
        status = rules_.normalizedDomains().empty() ? "按你的规则屏蔽分心应用"
                                                    : "屏蔽分心应用与已授权浏览器的目标域名";
        checkFrontmost();
        return;
    }
    closePanels();
    stopObserving();
    status = bypassed() ? "本阶段保护已紧急解除" : "分心屏蔽未开启";
}

void FocusProtectionController::startObserving()
{
    // The stop function doubles as the mark that observing has begun, so signals and timer are not
    // set up twice.
    if (stopTimer_) {
        return;
    }
    // The check goes through the run loop instead of running inside the workspace's signal.
    activation_ = services_.workspace->activated.subscribe([weak = weak_from_this(), this] {
        if (!weak.expired()) {
            services_.runLoop.main(
                holdingWeakly([](FocusProtectionController& self) { self.checkFrontmost(); }));
        }
    });
    screens_ = services_.panels->screensChanged.subscribe([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->screensChanged();
        }
    });
    stopTimer_ = services_.runLoop.repeat(
        checkInterval, holdingWeakly([](FocusProtectionController& self) { self.checkFrontmost(); }));
}

void FocusProtectionController::stopObserving()
{
    // Emptied before the call, so a later startObserving() sets everything up afresh.
    if (auto stopTimer = std::exchange(stopTimer_, nullptr)) {
        stopTimer();
    }
    visibility_.reset();
    activation_.reset();
    screens_.reset();
    // Without it, returnToTask() falls back to the onReturnToTask callback.
    lastAllowedApp_.reset();
}

void FocusProtectionController::screensChanged()
{
    // Screens may have come, gone or changed size, so a rest's panels are rebuilt instead of
    // moved.
    if (phase_ == FocusProtectionPhase::resting && restCovers() && !bypassed()) {
        closePanels();
        showPanels(rules_.restScreens(services_.panels->orderedScreens()));
    }
}

void FocusProtectionController::checkFrontmost()
{
    // A check already posted can arrive after the phase, the rules or the bypass has changed.
    if (phase_ != FocusProtectionPhase::working || !rules_.enabled || bypassed()) {
        return;
    }
    const auto front = services_.workspace->frontmostApplication();
    // With no known application in front, the panels stay as they are.
    if (!front || front->identifier.empty()) {
        return;
    }
    if (front->processID == services_.workspace->ownProcessID()) {
        return; // a protection panel in front must stay
    }
    // Tested before the rules, so a rule naming the desktop shell or its settings has no effect.
    // lastAllowedApp_ is left alone, so returning to the task does not lead to these.
    if (protectedSystemApps().contains(lowercased(front->identifier))) {
        closePanels();
        return;
    }
    if (blocks(front->identifier)) {
        // Kept in Chinese with the name in its slot: the panel renders it in the interface language of the
        // moment it shows, through the table's template for this sentence.
        intercept(*front, L10n::substitute("你为这一轮暂时屏蔽了 {0}。", {displayName(*front, "这个应用")}));
        return;
    }
    // Comes after the application rules: a browser blocked as a whole needs no look-up.
    if (!rules_.normalizedDomains().empty() && BrowserDomainReader::isSupported(front->identifier)) {
        lookUpFrontTab(*front);
        return;
    }
    allow(*front);
}

// A rule written by the chooser, by hand or by an older version names the application by its desktop file
// ID with or without the ".desktop" ending; the workspace names it with it.
bool FocusProtectionController::blocks(const std::string& identifier) const
{
    const std::string front = kit::DesktopEntries::canonicalFileID(identifier);
    for (const auto& blocked : rules_.normalizedBundleIDs()) {
        if (kit::DesktopEntries::canonicalFileID(blocked) == front) {
            return true;
        }
    }
    return false;
}

void FocusProtectionController::allow(const kit::RunningApplication& application)
{
    // This is the application returnToTask() brings back.
    lastAllowedApp_ = application;
    closePanels();
}

void FocusProtectionController::lookUpFrontTab(const kit::RunningApplication& browser)
{
    // One look-up at a time; the timer would otherwise queue more behind a slow one.
    if (browserRequestInFlight_) {
        return; // the running look-up decides
    }
    browserRequestInFlight_ = true;
    // Travels with the request; applyFrontTab() drops the answer if policyGeneration_ has changed
    // by then.
    const int generation = policyGeneration_;
    // The job carries copies of the reader and the main-queue function, so it does not touch the
    // controller off the main thread.
    services_.runLoop.background([weak = weak_from_this(), reader = services_.reader,
                                  main = services_.runLoop.main, browser, generation] {
        const auto reading = reader->activeHost(browser.identifier);
        main([weak, browser, generation, reading] {
            if (auto self = weak.lock()) {
                self->applyFrontTab(browser, generation, reading);
            }
        });
    });
}

void FocusProtectionController::applyFrontTab(const kit::RunningApplication& browser, int generation,
                                              const BrowserDomainReader::Reading& reading)
{
    // Cleared and recorded before the relevance test: an outdated answer must still free the next
    // look-up, and its permission is still worth keeping.
    browserRequestInFlight_ = false;
    auto states = browserPermissionStates.get();
    states[browser.identifier] = reading.permission;
    browserPermissionStates = states;

    // Asked again, because the user may have switched applications during the look-up. An outdated
    // answer neither blocks nor allows; a later check starts over.
    const auto front = services_.workspace->frontmostApplication();
    const bool stillRelevant = generation == policyGeneration_ && phase_ == FocusProtectionPhase::working &&
                               rules_.enabled && !bypassed() && front &&
                               front->processID == browser.processID;
    if (!stillRelevant) {
        return;
    }
    if (reading.host && rules_.blocks(*reading.host)) {
        intercept(browser, "这个网站在你本轮的屏蔽规则中。");
        return;
    }
    // A reading without a host also ends here, so a browser that cannot be read is let through and
    // status then says that website blocking is unavailable.
    allow(browser);
    if (reading.permission != BrowserPermissionState::authorized) {
        status = "应用屏蔽生效；" + displayName(browser, "浏览器") + "网站屏蔽在这台电脑上不可用";
    }
}

void FocusProtectionController::intercept(const kit::RunningApplication& application,
                                          const std::string& reason)
{
    // The application may have quit since it was seen in front, leaving nothing to cover.
    if (!services_.workspace->isRunning(application.processID)) {
        closePanels();
        return;
    }
    // Keeps returnToTask() from bringing back the application being blocked.
    if (lastAllowedApp_ && lastAllowedApp_->processID == application.processID) {
        lastAllowedApp_.reset();
    }
    const bool hidden = services_.workspace->hide(application.processID);
    presentation_.kind = ProtectionPresentation::Kind::distraction;
    presentation_.blockedReason = reason;
    presentation_.changed();
    // Panels already open are only raised; their text follows from the change announced above.
    if (services_.panels->isOpen()) {
        bringPanelsForward();
    } else {
        auto screens = services_.panels->orderedScreens();
        // With three screens, a hidden application needs only the first panel, on the pointer's
        // screen when known. If hiding was refused, all three are covered, since its windows may
        // still be visible.
        if (hidden && screens.size() > 1) {
            screens.resize(1);
        }
        showPanels(screens);
    }
    if (!services_.panels->anyVisible()) {
        status = "保护窗口未能显示；可暂停本轮或关闭屏蔽";
        return;
    }
    status = hidden ? "已显示专注保护；Esc 可紧急退出" : "已显示专注保护；系统未接受隐藏目标应用";
}

void FocusProtectionController::emergencyExit()
{
    // Recorded before the callback at the end, so an update() made from there with the same scope
    // finds the bypass in force.
    bypassedScope_ = scope_;
    raiseGeneration();
    closePanels();
    stopObserving();
    status = "本阶段保护已紧急解除";
    if (onEmergencyExit) {
        onEmergencyExit();
    }
}

void FocusProtectionController::stop()
{
    phase_ = FocusProtectionPhase::idle;
    // Unlike emergencyExit(), a stop forgets the bypass, so a later work phase with the same scope
    // is protected again.
    bypassedScope_.reset();
    raiseGeneration();
    closePanels();
    stopObserving();
    status = "分心屏蔽未开启";
}

void FocusProtectionController::requestBrowserPermission(const std::string& identifier)
{
    if (!BrowserDomainReader::isSupported(identifier)) {
        return;
    }
    const auto running = services_.workspace->runningApplications();
    const bool hasWindow =
        std::any_of(running.begin(), running.end(),
                    [&](const kit::RunningApplication& app) { return app.identifier == identifier; });
    // Holds a plain this; the delayed use below calls it only after the weak pointer has been
    // locked.
    const auto store = [this](const std::string& browser, BrowserPermissionState state) {
        auto states = browserPermissionStates.get();
        states[browser] = state;
        browserPermissionStates = states;
    };
    // A browser that is not running is recorded as such without asking the reader.
    if (!hasWindow) {
        store(identifier, BrowserPermissionState::notRunning);
        return;
    }
    services_.runLoop.background([weak = weak_from_this(), reader = services_.reader,
                                  main = services_.runLoop.main, identifier, store] {
        // May prompt the user and block, hence the background queue.
        const auto state = reader->permission(identifier, true);
        main([weak, identifier, state, store] {
            if (auto self = weak.lock()) {
                store(identifier, state);
                // Applies the answer at once instead of waiting up to 1.25 s for the timer.
                self->checkFrontmost();
            }
        });
    });
}

void FocusProtectionController::returnToApplicationBeforeRest()
{
    // Taken out on use, so a second call activates nothing.
    const auto application = std::exchange(applicationBeforeRest_, std::nullopt);
    if (application && services_.workspace->isRunning(application->processID)) {
        services_.workspace->activate(application->processID);
    }
}

void FocusProtectionController::returnToTask()
{
    closePanels();
    // An application that has quit since it was allowed is passed over in favour of the callback.
    if (lastAllowedApp_ && services_.workspace->isRunning(lastAllowedApp_->processID)) {
        services_.workspace->activate(lastAllowedApp_->processID);
        return;
    }
    if (onReturnToTask) {
        onReturnToTask();
    }
}

// Closes no panel and changes no phase here; that is left to the callback.
void FocusProtectionController::postponeRest()
{
    if (onPostponeRest) {
        onPostponeRest();
    }
}

void FocusProtectionController::saveNextStep(const std::string& text)
{
    if (onSaveNextStep) {
        onSaveNextStep(text);
    }
}

} // namespace velmora
