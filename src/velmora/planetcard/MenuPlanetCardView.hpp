#pragma once

#include "kit/ui/View.hpp"

namespace velmora {

class MenuPlanetCard;

// The card's size in points, as the menu row that holds it is sized.
inline constexpr kit::Size menuPlanetCardSize{344, 220};

// The planet card as the tray popup shows it: 344 × 220 points, the 160 × 95 picture at twice its size
// with every pixel a sharp 2 × 2 block in a rounded 320 × 190 frame (or a cream placeholder telling that
// the planet is being drawn, or that it is not ready yet), and the caption "此刻的星球" below it.
kit::View MenuPlanetCardView(const MenuPlanetCard& card);

} // namespace velmora
