#pragma once

namespace velmora {

/// The demo sensor source of the headband lab: off, a synthetic signal, or a recorded replay.
enum class SensorMode { off, synthetic, replay };

} // namespace velmora
