#pragma once

namespace velmora {

/// The shell's mood, from the session phase alone; never stored.
enum class ShellTier { ambient, working, rest, attention };

} // namespace velmora
