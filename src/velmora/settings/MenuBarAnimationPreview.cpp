/*
 * Shows the menu-bar light inside the settings and lets a button start its pulse. The body
 * substitutes a resting light and the system clock for absent parts, then builds a component that
 * redraws on the light's signal. The button calls play(), which sets the start time on that same
 * light and refreshes it, so the preview draws the light's state and keeps none of its own.
 */
#include "velmora/settings/MenuBarAnimationPreview.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirButtonStyle.hpp"

namespace velmora {
namespace {

// Without a light controller the row still shows where the light goes, resting.
struct RestingLight final : MenuBarPreviewLight {
    // Nothing here emits this signal, so following a resting light causes no redraws; it exists
    // because changed() must return a reference.
    kit::Signal<> never;
    Look look() const override { return {}; }
    std::shared_ptr<AppModel> boundModel() const override { return nullptr; }
    void setPreviewStart(std::optional<double>) override {}
    void refresh() override {}
    kit::Signal<>& changed() override { return never; }
};

} // namespace

// Each condition is checked at the click, against the model's current values. The start time is
// set before the refresh so that the refresh already sees it.
void MenuBarAnimationPreview::play(MenuBarPreviewLight& light, const kit::UptimeClock& uptime)
{
    const auto model = light.boundModel();
    if (!model)
        return;
    if (!model->menuBarReminderEnabled || !model->isSystemAwake)
        return;
    light.setPreviewStart(uptime.uptime());
    light.refresh();
}

kit::View MenuBarAnimationPreview::body() const
{
    using namespace kit;
    const auto light = this->light ? this->light : std::make_shared<RestingLight>();
    // With an empty owner, this shared pointer only points at the shared clock and never deletes
    // it.
    const auto clock = uptimeClock ? uptimeClock
                                   : std::shared_ptr<const UptimeClock>(std::shared_ptr<void>(),
                                                                        &SystemUptimeClock::shared());
    // Copied out because the component's closure captures values, not this view.
    const bool enabled = reminderEnabled;
    return Component("MenuBarAnimationPreview", [light, clock, enabled](ViewContext& ctx) {
        // Redraws with every change the light publishes, so it animates with the real status item.
        ViewHost* host = &ctx.host();
        // Kept in the component's state under a fixed key, since a local subscription would be
        // destroyed when this build function returns.
        ctx.state<std::shared_ptr<Subscription>>(
            "follow",
            std::make_shared<Subscription>(light->changed().subscribe([host] { host->invalidate(); })));
        const View image =
            light->image(L10n::text("开始一轮"), light->look())
                .padding(EdgeInsets{7, 16, 7, 16})
                .background(Shape::roundedRectangle(8, CornerStyle::continuous).fill(Color::white(0.08)))
                .accessibilityIdentifier("menuBarLightPreview");
        // The button's closure shares ownership of the light and the clock, so both are still
        // there when it is pressed.
        return HStack(VAlign::center, std::nullopt,
                      {image, Spacer(),
                       Button(L10n::text("预览呼吸灯"), [light, clock] { play(*light, *clock); })
                           .buttonStyle(DazirButtonStyle{false})
                           .disabled(!enabled)
                           .accessibilityIdentifier("previewMenuBarLight")});
    });
}

} // namespace velmora
