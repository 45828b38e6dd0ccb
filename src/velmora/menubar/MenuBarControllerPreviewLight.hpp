#pragma once

#include "velmora/settings/MenuBarPreviewLight.hpp"

namespace velmora {

class MenuBarLightController;

// The settings' light preview over the tray's own light: it reads the controller's published look, starts
// the controller's preview pulse, so a preview plays on the real status item too, and draws the status
// item's image. The controller must outlive it (both live for the program's run).
class MenuBarControllerPreviewLight final : public MenuBarPreviewLight {
  public:
    explicit MenuBarControllerPreviewLight(MenuBarLightController& controller);

    Look look() const override;
    std::shared_ptr<AppModel> boundModel() const override;
    void setPreviewStart(std::optional<double> uptime) override;
    void refresh() override;
    kit::Signal<>& changed() override;
    // The status item's own drawing, at twice the point size so it stays sharp on any screen.
    kit::View image(const std::string& title, const Look& look) const override;

  private:
    MenuBarLightController& controller_;
};

} // namespace velmora
