#pragma once

#include "kit/desktop/RunningApplication.hpp"
#include "kit/foundation/Clock.hpp"
#include "kit/foundation/Published.hpp"
#include "velmora/app/FocusProtection.hpp"
#include "velmora/protection/BrowserDomainReader.hpp"
#include "velmora/protection/ProtectionPanels.hpp"
#include "velmora/protection/ProtectionPresentation.hpp"
#include "velmora/protection/ProtectionRunLoop.hpp"

#include <map>
#include <memory>
#include <set>

namespace kit {
class Workspace;
}

namespace velmora {

/// Focus protection: during work it hides blocked applications (and supported browsers showing a blocked
/// site) behind a distraction panel; during a rest it covers the chosen screens with rest panels. The
/// model tells it the phase and scope every second; an emergency exit lifts the stretch until a new
/// scope arrives. Answers of browser look-ups are acted on only when nothing relevant changed meanwhile.
class FocusProtectionController final : public FocusProtection,
                                        public std::enable_shared_from_this<FocusProtectionController> {
  public:
    struct Services {
        std::shared_ptr<kit::Workspace> workspace;
        std::shared_ptr<BrowserDomainReader> reader;
        std::shared_ptr<ProtectionPanels> panels;
        ProtectionRunLoop runLoop;
    };

    static std::shared_ptr<FocusProtectionController> make(Services services, const kit::WallClock& clock);
    ~FocusProtectionController() override;

    void configure(const FocusProtectionRules& rules) override;
    void update(FocusProtectionPhase phase, const std::optional<std::string>& scope,
                const ProtectionPresentationValues& values) override;
    void setRestPresentation(RestGuidance guidance, const std::string& choice, bool showsTimer) override;
    void returnToApplicationBeforeRest() override;
    void stop() override;
    /// The user asks, in the settings, to allow reading one browser's tabs.
    void requestBrowserPermission(const std::string& identifier);

    // What the panels' controls do.
    void emergencyExit();
    void returnToTask();
    void postponeRest();
    void saveNextStep(const std::string& text);

    /// Desktop-file IDs never blocked, lower case: the desktop's shell, panel and settings.
    static const std::set<std::string>& protectedSystemApps();

    const ProtectionPresentation& presentation() const { return presentation_; }
    ProtectionPresentation& presentation() { return presentation_; }
    bool isObserving() const { return static_cast<bool>(stopTimer_); }

    /// The Chinese source text of the one-line status.
    kit::Published<std::string> status{"分心屏蔽未开启", kit::Published<std::string>::Notify::onlyOnChange};
    kit::Published<std::map<std::string, BrowserPermissionState>> browserPermissionStates{
        {}, kit::Published<std::map<std::string, BrowserPermissionState>>::Notify::onlyOnChange};
    kit::Published<bool> isShowingOverlay{false, kit::Published<bool>::Notify::onlyOnChange};

  private:
    FocusProtectionController(Services services, const kit::WallClock& clock);

    bool bypassed() const;
    bool protectsWork() const;
    bool restCovers() const;
    void reconcile();
    void startObserving();
    void stopObserving();
    void checkFrontmost();
    void lookUpFrontTab(const kit::RunningApplication& browser);
    void applyFrontTab(const kit::RunningApplication& browser, int generation,
                       const BrowserDomainReader::Reading& reading);
    bool blocks(const std::string& identifier) const;
    void allow(const kit::RunningApplication& application);
    void intercept(const kit::RunningApplication& application, const std::string& reason);
    void raiseGeneration() { ++policyGeneration_; }
    template <class Job> std::function<void()> holdingWeakly(Job job);

    // The panel operations.
    void showPanels(const std::vector<kit::Rect>& screens);
    void closePanels();
    void bringPanelsForward();
    void refreshRestVisibility();
    void screensChanged();

    Services services_;
    ProtectionPresentation presentation_;
    FocusProtectionRules rules_;
    FocusProtectionPhase phase_ = FocusProtectionPhase::idle;
    std::optional<std::string> scope_;
    std::optional<std::string> bypassedScope_;
    std::function<void()> stopTimer_;
    kit::Subscription activation_;
    kit::Subscription screens_;
    kit::Subscription visibility_;
    std::optional<kit::RunningApplication> lastAllowedApp_;
    std::optional<kit::RunningApplication> applicationBeforeRest_;
    bool browserRequestInFlight_ = false;
    int policyGeneration_ = 0;
};

} // namespace velmora
