#include "velmora/shell/ShellLabOverlay.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

kit::View ShellLabOverlay(AppModel& model, kit::View labPanel)
{
    const std::string closeText = L10n::text("收起实验室");
    kit::View label = kit::SymbolImage("xmark")
                          .font(kit::Font::system(11, kit::FontWeight::medium))
                          .foregroundColor(DazirTheme::secondaryOnScrim())
                          .frame(28, 28)
                          .background(kit::Shape::circle(), DazirTheme::scrim());
    kit::View close = kit::Button(label, [&model] { model.showLab = false; })
                          .buttonStyle(kit::PlainButtonStyle())
                          .help(closeText)
                          .accessibilityLabel(closeText)
                          .accessibilityIdentifier("closeLab")
                          .padding(8);
    return labPanel.overlay(close, kit::Alignment::topTrailing());
}

} // namespace velmora
