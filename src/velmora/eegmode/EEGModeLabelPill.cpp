/*
 * Builds the pill as a row of a fixed title and the word from EEGModeCopy, coloured by
 * EEGModePalette.
 */
#include "velmora/eegmode/EEGModeLabelPill.hpp"

#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/eegmode/EEGModeCopy.hpp"
#include "velmora/eegmode/EEGModePalette.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

kit::View EEGModeLabelPill(const tessavin::EEGModeStatus& status)
{
    // Modifier order matters: the text takes its natural size first, then the padding is added,
    // and only then the capsule is laid behind, so it covers the padding too.
    return kit::HStack(kit::VAlign::center, 6,
                       {kit::Text(L10n::text("EEG · 实验")).foregroundColor(DazirTheme::paper().opacity(0.9)),
                        kit::Text(EEGModeCopy::word(status)).foregroundColor(EEGModePalette::tint(status))})
        .font(kit::Font::system(11))
        .lineLimit(1)
        .fixedSize()
        .padding(kit::EdgeInsets{5, 10, 5, 10})
        .background(kit::Shape::capsule(kit::CornerStyle::continuous), DazirTheme::scrim());
}

} // namespace velmora
