#pragma once

#include <atomic>

// Whether a planet card is shown: the live renderer reads it on its own thread to capture scenes more
// often while the card is visible.
namespace velmora::MenuPlanetCardActivity {

inline std::atomic<bool> isVisible{false};

} // namespace velmora::MenuPlanetCardActivity
