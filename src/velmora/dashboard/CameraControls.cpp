/*
 * Builds a row of controls that steer the camera by writing the model's zoom, two counters and the
 * help flag. The presets and the slider share that one zoom value, so pressing a preset also moves
 * the slider. Zoom runs from 0, the far view, to 1, and the presets lie at 0, 0.55 and 0.86.
 */
#include "velmora/dashboard/CameraControls.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "velmora/viewkit/ShortcutHint.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

using namespace kit;

View CameraControls::body() const
{
    const auto model = context.model;
    const auto overview = inputs.cameraOverviewToken;
    const auto help = inputs.showCameraHelp;
    // Reads and writes go straight to the model, with no copy kept here. The captured shared
    // pointer keeps the model alive as long as the slider holds the binding.
    Binding<double> zoom{[model] { return model->zoom.get(); },
                         [model](double value) { model->zoom = value; }};
    const std::string resetTitle = L10n::text("复位视角");
    const std::string helpTitle = L10n::text("世界操作");
    return HStack(VAlign::center, 14,
                  {Button(L10n::text("全景"),
                          [model, overview] {
                              model->zoom = 0.0;
                              // The counter changes on every press, so a press is noticeable even
                              // when zoom was already 0 and setting it changes nothing.
                              overview.set(overview.get() + 1);
                          })
                       .accessibilityIdentifier("dazirFarView"),
                   Button(L10n::text("近看"), [model] { model->zoom = islandZoom; })
                       .accessibilityIdentifier("dazirIslandView"),
                   Button(L10n::text("细看"), [model] { model->zoom = waterZoom; })
                       .accessibilityIdentifier("dazirWaterView"),
                   Slider(zoom, SliderOptions{0, 1, std::nullopt, {}})
                       .frame(96, std::nullopt)
                       .help(L10n::text("持续靠近进入海面，缩小退回星球")),
                   Button(SymbolImage("arrow.counterclockwise"),
                          [model] {
                              // A separate counter from the overview's, so a reset can be told
                              // apart from the far view although both set zoom to 0.
                              model->cameraResetToken = model->cameraResetToken.get() + 1;
                              model->zoom = 0.0;
                          })
                       // The menu command's shortcut, in the keys Linux shows.
                       .help(ShortcutHint::text("复位视角 · ⌘0"))
                       .accessibilityLabel(resetTitle)
                       .accessibilityIdentifier("dazirReserView"),
                   Button(SymbolImage("questionmark.circle"), [help] { help.set(!help.get()); })
                       .help(helpTitle)
                       .accessibilityLabel(helpTitle)
                       .accessibilityIdentifier("dazirCameraHelp")})
        .font(Font::system(11))
        .foregroundColor(DazirTheme::sea())
        .buttonStyle(PlainButtonStyle())
        .padding(12, 8)
        .background(Shape::capsule().fill(DazirTheme::scrim()));
}

} // namespace velmora
