/*
 * Builds the folding section of cloud and sky sliders, which edit the model's values directly.
 * cloudSection creates the rows only while it is unfolded; cloudControls binds each model value to
 * a weatherSlider, which shows it as a percentage. A drag writes to the model through the binding,
 * and the label is formatted again on the next build.
 */
#include "velmora/tools/WorldAtmosphereControls.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <cstdio>

namespace velmora {

namespace {

// Keeps the address of the model's own value, so edits reach the model and not a copy. That value
// must outlive the binding.
kit::Binding<double> bindDouble(ModelValue<double>& value)
{
    ModelValue<double>* held = &value;
    return {[held] { return held->get(); }, [held](double now) { *held = now; }};
}

} // namespace

// Rounds to a whole percent: 0.256 reads "26%" and 1.75 reads "175%".
std::string WorldAtmosphereControls::percentText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.0f%%", value * 100);
    return text;
}

// The title and percentage are separate texts beside the slider, so both are repeated as its
// accessibility label and value. No step is set, so the value moves continuously while the text
// shows whole percents.
kit::View WorldAtmosphereControls::weatherSlider(const char* label, kit::Binding<double> value,
                                                 double minimum, double maximum)
{
    const std::string title = L10n::text(label);
    const std::string percent = percentText(value.get());
    return kit::VStack(
        kit::HAlign::leading, 5,
        {kit::HStack({kit::Text(title), kit::Spacer(),
                      kit::Text(percent).monospacedDigit().foregroundColor(DazirTheme::sea())})
             .font(kit::Font::system(11)),
         kit::Slider(value,
                     {.minimum = minimum, .maximum = maximum, .step = std::nullopt, .onEditingChanged = {}})
             .accessibilityLabel(title)
             .accessibilityValue(percent)});
}

// Each range is in the model's own units and reads as a percentage: 0.55 to 1.6 appears as 55% to
// 160%. Only altitude and evolution can be dragged down to 0%.
kit::View WorldAtmosphereControls::cloudControls() const
{
    // The reset button's closure keeps this pointer, not the controls object, which may be gone by
    // the time it is pressed.
    AppModel* m = model;
    return kit::VStack(kit::HAlign::leading, 14,
                       {weatherSlider("数量", bindDouble(m->worldCloudAmount), 0.25, 1.75),
                        weatherSlider("体积", bindDouble(m->worldCloudSize), 0.55, 1.6),
                        weatherSlider("云层高度", bindDouble(m->worldCloudAltitude), 0, 1),
                        weatherSlider("演变速度", bindDouble(m->worldCloudEvolution), 0, 2),
                        weatherSlider("天空光", bindDouble(m->worldBackgroundGlow), 0.35, 1.8),
                        kit::HStack(kit::VAlign::center, std::nullopt,
                                    {kit::Text(L10n::text("仅用于预览，不写入生活记录。"))
                                         .font(kit::Font::system(10))
                                         .foregroundColor(DazirTheme::muted()),
                                     kit::Spacer(8),
                                     kit::Button(L10n::text("恢复默认"), [m] { m->resetCloudDebug(); })
                                         .font(kit::Font::system(11))})})
        .padding(kit::EdgeInsets{14, 0, 0, 0});
}

kit::View WorldAtmosphereControls::cloudSection(kit::Binding<bool> unfolded) const
{
    kit::View label = kit::Label(L10n::text("云与天空 · 调试"), "cloud")
                          .font(kit::Font::system(12))
                          .foregroundColor(DazirTheme::paper());
    // While folded, an empty view takes the sliders' place, so they are neither built nor do they
    // read the model.
    return kit::DisclosureGroup(label, unfolded, unfolded.get() ? cloudControls() : kit::EmptyView())
        .tint(DazirTheme::sea())
        .accessibilityIdentifier("cloudDebugSection");
}

} // namespace velmora
