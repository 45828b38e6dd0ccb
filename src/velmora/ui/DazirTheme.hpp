#pragma once

#include "kit/ui/Color.hpp"
#include "kit/ui/Font.hpp"

namespace velmora {

// The palette of the dark, sea-toned interface. Each colour is made once, on
// first use, and shared for the life of the process.
class DazirTheme {
  public:
    static const kit::Color& ink();
    static const kit::Color& panel();
    static const kit::Color& paper();
    static const kit::Color& muted();
    static const kit::Color& sea();
    static const kit::Color& sand();
    static const kit::Color& line();
    static const kit::Color& scrim();
    static const kit::Color& secondaryOnScrim();

    // The display font, chosen afresh on every call from the interface language:
    // the serif system font in English, the CJK serif (standing in for Songti SC)
    // otherwise.
    static kit::Font displayFont(double size);
    // The family that takes the place of "Songti SC", which Linux does not ship.
    static constexpr const char* songtiStandIn = "Noto Serif CJK SC";
};

} // namespace velmora
