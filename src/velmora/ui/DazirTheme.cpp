/*
 * Holds the interface's shared colours and picks its display font. Each colour is a function-local
 * static returned by reference, so callers share one object, while the font is built anew on each
 * call.
 */
#include "velmora/ui/DazirTheme.hpp"

#include "velmora/l10n/L10n.hpp"

namespace velmora {

using kit::Color;

const Color& DazirTheme::ink()
{
    static const Color c = Color::rgb(0.031, 0.061, 0.087);
    return c;
}
const Color& DazirTheme::panel()
{
    static const Color c = Color::rgb(0.069, 0.106, 0.137);
    return c;
}
const Color& DazirTheme::paper()
{
    static const Color c = Color::rgb(0.94, 0.94, 0.89);
    return c;
}
const Color& DazirTheme::muted()
{
    static const Color c = Color::rgb(0.58, 0.68, 0.71);
    return c;
}
const Color& DazirTheme::sea()
{
    static const Color c = Color::rgb(0.57, 0.82, 0.76);
    return c;
}
const Color& DazirTheme::sand()
{
    static const Color c = Color::rgb(0.86, 0.76, 0.57);
    return c;
}
const Color& DazirTheme::line()
{
    static const Color c = Color::white(0.09);
    return c;
}
const Color& DazirTheme::scrim()
{
    // Calling ink() here builds that colour first if need be, so derived colours do not depend on
    // the order in which static objects are initialised.
    static const Color c = ink().opacity(0.74);
    return c;
}
const Color& DazirTheme::secondaryOnScrim()
{
    static const Color c = paper().opacity(0.78);
    return c;
}

kit::Font DazirTheme::displayFont(double size)
{
    // The match is exact: any result other than "en" takes the CJK family.
    if (L10n::resolvedLanguage() == "en")
        return kit::Font::system(size, kit::FontWeight::regular, kit::FontDesign::serif);
    return kit::Font::named(songtiStandIn, size);
}

} // namespace velmora
