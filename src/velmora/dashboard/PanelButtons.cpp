/*
 * Builds the button shapes shared by the round panels. The three button helpers pass their title
 * through L10n::text, so callers give the Chinese key and not a translated string, and the action
 * is moved into the button. bottomRow takes finished views and sets style, font and colour on the
 * row around them.
 */
#include "velmora/dashboard/PanelButtons.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirButtonStyle.hpp"

namespace velmora::PanelButtons {

using namespace kit;

View forward(const std::string& title, const char* symbol, bool prominent, std::function<void()> action)
{
    return Button(HStack({Text(L10n::text(title)), Spacer(), SymbolImage(symbol)}), std::move(action))
        .buttonStyle(DazirButtonStyle{prominent});
}

View styled(const std::string& title, bool prominent, std::function<void()> action)
{
    return Button(L10n::text(title), std::move(action)).buttonStyle(DazirButtonStyle{prominent});
}

View plain(const std::string& title, std::function<void()> action)
{
    return Button(L10n::text(title), std::move(action)).buttonStyle(PlainButtonStyle());
}

View bottomRow(View leading, View trailing, Color color)
{
    return HStack({std::move(leading), Spacer(), std::move(trailing)})
        .buttonStyle(PlainButtonStyle())
        .font(Font::system(12))
        .foregroundColor(color);
}

} // namespace velmora::PanelButtons
