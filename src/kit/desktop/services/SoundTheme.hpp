#pragma once

#include <memory>
#include <string_view>

namespace kit {

/// Short sounds of the desktop's sound theme, played by name. This base is silence, which is also what a
/// desktop without a theme or without the sound library gives.
class SoundTheme {
  public:
    virtual ~SoundTheme() = default;

    /// Plays the theme's sound for a system sound name of the platform ("Glass"); unknown names and a
    /// missing theme play nothing.
    virtual void play(std::string_view /*name*/) {}

    /// The freedesktop sound theme through libcanberra, loaded when first needed; silence when the
    /// library cannot be loaded.
    static std::shared_ptr<SoundTheme> desktop();
};

} // namespace kit
