#pragma once

namespace velmora {

// The symbol effect a feature's glyph plays.
enum class GlyphMotion { bounce, rotate, wiggle, variableColor, breathe };

} // namespace velmora
