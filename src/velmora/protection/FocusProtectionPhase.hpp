#pragma once

namespace velmora {

/// What focus protection guards now, as the model derives it from the session: nothing (also while the
/// system sleeps), a work round (working or wrapping up), or a rest.
enum class FocusProtectionPhase { idle, working, resting };

} // namespace velmora
