/*
 * Adapts the tray's light controller to the settings' preview interface. State stays in the
 * controller: look, signal, preview start and refresh are forwarded, so a caller sets a start and
 * then calls `refresh` to see it. Only `image` does work of its own, building a drawing label from
 * the look it is given, not from the controller's current one.
 */
#include "velmora/menubar/MenuBarControllerPreviewLight.hpp"

#include "kit/ui/SymbolImage.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/menubar/MenuBarLightController.hpp"
#include "velmora/menubar/MenuBarLightDrawing.hpp"

namespace velmora {

namespace {

constexpr double previewScale = 2;

} // namespace

MenuBarControllerPreviewLight::MenuBarControllerPreviewLight(MenuBarLightController& controller)
    : controller_(controller)
{
}

MenuBarPreviewLight::Look MenuBarControllerPreviewLight::look() const
{
    return {controller_.isActive.get(), controller_.intensity.get(), controller_.rotation.get(),
            controller_.orbit.get()};
}

std::shared_ptr<AppModel> MenuBarControllerPreviewLight::boundModel() const
{
    AppModel* model = controller_.boundModel();
    // Null before the controller is bound, and also when no `shared_ptr` owns the model, since the
    // weak reference is then empty.
    return model ? model->weak_from_this().lock() : nullptr;
}

void MenuBarControllerPreviewLight::setPreviewStart(std::optional<double> uptime)
{
    controller_.setPreviewStart(uptime);
}

void MenuBarControllerPreviewLight::refresh()
{
    controller_.refresh();
}

kit::Signal<>& MenuBarControllerPreviewLight::changed()
{
    return controller_.changed;
}

kit::View MenuBarControllerPreviewLight::image(const std::string& title, const Look& look) const
{
    MenuBarLightDrawing::Label label;
    label.title = title;
    label.active = look.isActive;
    label.intensity = look.intensity;
    label.rotation = look.rotation;
    label.orbit = look.orbit;
    label.darkAppearance = true;
    return kit::ImageView(MenuBarLightDrawing::rasterizedImage(label, previewScale));
}

} // namespace velmora
