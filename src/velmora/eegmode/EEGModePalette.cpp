/*
 * Holds EEG mode's own colours and maps a status to its tint, which the ring, the wave and the
 * label pill share so that they agree. Each colour is built on first use and returned by reference
 * to a static that stays valid afterwards.
 */
#include "velmora/eegmode/EEGModePalette.hpp"

#include "velmora/ui/DazirTheme.hpp"

namespace velmora::EEGModePalette {

const kit::Color& cyan()
{
    static const kit::Color colour = kit::Color::rgb(0.42, 0.84, 0.96);
    return colour;
}

const kit::Color& violet()
{
    static const kit::Color colour = kit::Color::rgb(0.68, 0.58, 0.98);
    return colour;
}

const kit::Color& amber()
{
    static const kit::Color colour = kit::Color::rgb(0.96, 0.73, 0.36);
    return colour;
}

const kit::Color& rose()
{
    static const kit::Color colour = kit::Color::rgb(0.94, 0.52, 0.60);
    return colour;
}

const kit::Color& fair()
{
    static const kit::Color colour = kit::Color::rgb(0.92, 0.84, 0.48);
    return colour;
}

const std::array<kit::Color, 4>& aurora()
{
    // Being local to the function, this is built on the first call and can use the other colour
    // functions without depending on static initialization order.
    static const std::array<kit::Color, 4> colours{DazirTheme::sea(), cyan(), violet(), DazirTheme::sea()};
    return colours;
}

kit::Color tint(const tessavin::EEGModeStatus& status)
{
    using Kind = tessavin::EEGModeState::Kind;
    switch (status.state.kind) {
    case Kind::off:
    case Kind::noBridge:
        return DazirTheme::muted();
    case Kind::ready:
    case Kind::needsBaseline:
    case Kind::calibrating:
        return DazirTheme::sea();
    case Kind::scanning:
    case Kind::connecting:
    case Kind::choosingDevice:
    case Kind::live:
        return cyan();
    case Kind::signal:
        // Waiting for data and settling pass without the user doing anything; the other issues,
        // such as contact or motion, turn amber.
        return status.state.issue == tessavin::EEGSignalIssue::waitingData ||
                       status.state.issue == tessavin::EEGSignalIssue::settling
                   ? cyan()
                   : amber();
    case Kind::unavailable:
    case Kind::recovering:
    case Kind::disconnected:
        return rose();
    case Kind::synthetic:
        return violet();
    }
    // Reached only for a value outside the listed kinds, which then looks like off.
    return DazirTheme::muted();
}

} // namespace velmora::EEGModePalette
