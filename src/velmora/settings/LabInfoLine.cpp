/*
 * Sets a short muted text beside a small information symbol.
 */
#include "velmora/settings/LabInfoLine.hpp"

#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

kit::View LabInfoLine::body() const
{
    using namespace kit;
    // The short text may wrap to two lines. The detail is attached twice, as the tooltip for the
    // pointer and as the accessibility label, so assistive technology can reach it without
    // hovering.
    return HStack(VAlign::firstTextBaseline, 5,
                  {Text(shortText)
                       .font(Font::system(10))
                       .foregroundColor(DazirTheme::muted())
                       .lineLimit(2)
                       .fixedSize(false, true),
                   SymbolImage("info.circle")
                       .frame(10, 10)
                       .foregroundColor(DazirTheme::sea().opacity(0.85))
                       .help(detail)
                       .accessibilityLabel(detail)});
}

} // namespace velmora
