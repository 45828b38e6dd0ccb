/*
 * Builds a round close button and hands it to the lab panel through the view environment, leaving
 * its placement to the panel. Pressing it only clears showLab on the model.
 */
#include "velmora/shell/ShellLabOverlay.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/lab/LabPanel.hpp"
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
    // The action keeps a reference, so the model must outlive the view. The padding follows the 28
    // by 28 label, so the whole takes 28 + 2 × 8 = 44 each way.
    kit::View close = kit::Button(label, [&model] { model.showLab = false; })
                          .buttonStyle(kit::PlainButtonStyle())
                          .help(closeText)
                          .accessibilityLabel(closeText)
                          .accessibilityIdentifier("closeLab")
                          .padding(8);
    // The panel wears it on its card, where it scrolls with the card's rows instead of lying over them.
    return labPanel.environment(labCloseButton, std::function<kit::View()>([close] { return close; }));
}

} // namespace velmora
