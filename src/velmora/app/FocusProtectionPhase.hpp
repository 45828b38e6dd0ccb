#pragma once

namespace velmora {

/// What focus protection guards now, derived by the model from the session and the system's presence.
enum class FocusProtectionPhase { idle, working, resting };

} // namespace velmora
